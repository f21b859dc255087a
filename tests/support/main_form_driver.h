#pragma once
// What an operator does with the main window, for tests that drive the real window
// headless: start it on a working folder, find its controls by name, click, choose rows
// and list items. Header only: the window lives in gradix_ui, which only the ui tests link.
#include "mainwindow/main_form.h"
#include "workspace_fixture.h"
#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QStyleHints>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>
#include <memory>

namespace gradix {

// A test's clicks come faster than an operator's: each is a press of its own unless a
// test sets a double-click interval to see a repeated press taken as one.
inline void SeparatePresses()
{
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(0);
}

// Shows the window in its normal state at the size every window test works with.
inline void ShowAtTestSize(QWidget &form)
{
    form.setWindowState(Qt::WindowNoState);
    form.resize(1039, 664);
    form.show();
}

inline std::unique_ptr<TMainForm> StartMainForm(const QString &folder, Prompter &prompter,
                                                const QStringList &arguments = {})
{
    SeparatePresses();
    auto form = std::make_unique<TMainForm>(folder, arguments, prompter);
    ShowAtTestSize(*form);
    // The panels are laid out once the window has its size.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return form;
}

template <typename T> T *FindControl(QObject *form, const char *name)
{
    T *control = form->findChild<T *>(QString::fromLatin1(name));
    if (!control)
        qFatal("no control %s", name);
    return control;
}

inline QStringList GridColumn(const QTableWidget *grid, int column)
{
    QStringList texts;
    for (int r = 0; r < grid->rowCount(); ++r)
        texts << (grid->item(r, column) ? grid->item(r, column)->text() : QString());
    return texts;
}

// The texts of a column of a grid that shows a model (the field, standard and scale lists).
inline QStringList GridColumn(const QTableView *grid, int column)
{
    QStringList texts;
    const QAbstractItemModel *model = grid->model();
    for (int r = 0; r < model->rowCount(); ++r)
        texts << model->index(r, column).data().toString();
    return texts;
}

// A click on an enabled button; a disabled one fails the test.
inline void ClickControl(QObject *form, const char *name)
{
    QAbstractButton *button = FindControl<QAbstractButton>(form, name);
    QVERIFY2(button->isEnabled(), name);
    button->click();
}

inline void ChooseGridRow(QObject *form, const char *grid, int row)
{
    QTableView *view = FindControl<QTableView>(form, grid);
    view->setCurrentIndex(view->model()->index(row, 1));
}

inline void ChooseListItem(QObject *form, const char *combo, int item)
{
    QComboBox *box = FindControl<QComboBox>(form, combo);
    box->setCurrentIndex(item);
    emit box->activated(item);
}

// Field pictures "<folder>/Image/field<n>.jpg" of one size, each of its own colour.
inline QStringList WriteFieldPictures(const QString &folder, int count, const QSize &size = QSize(320, 240))
{
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        paths << QStringLiteral("%1/Image/field%2.jpg").arg(folder).arg(i + 1);
        if (!WriteFixturePicture(paths.last(), size, QColor::fromHsv(i * 40, 90, 200)).isEmpty())
            qFatal("cannot write a field picture");
    }
    return paths;
}

inline QByteArray ReadWholeFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace gradix
