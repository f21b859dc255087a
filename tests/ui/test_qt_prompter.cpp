/*
 * Checks how QtPrompter configures its message boxes and file dialogs by reading back the
 * properties of the widgets its build functions return. Qt Test runs initTestCase first, so the
 * translations are installed before button captions are compared. The message test then runs once
 * per row of its data table, while the file dialog test covers opening one file, opening several
 * and saving in a single pass. The cases share no state beyond the application object and those
 * translations.
 */
#include "app/qt_translations.h"
#include "qt_prompter.h"
#include <QAbstractButton>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace gradix;
using Shape = QtPrompter::Shape;
using FileChoice = QtPrompter::FileChoice;

// The boxes and dialogs are built and inspected, never shown.
class QtPrompterTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(installQtTranslations(*QCoreApplication::instance())); }

    void messageShapes_data()
    {
        // Shape and icon travel as int, a type Qt's meta-type system already knows, so neither
        // enum has to be registered for QFETCH.
        QTest::addColumn<int>("shape");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("error") << int(Shape::Error) << int(QMessageBox::Warning) << QStringList{"OK"};
        QTest::newRow("question") << int(Shape::Question) << int(QMessageBox::Question) << QStringList{"Да", "Нет"};
        QTest::newRow("notice") << int(Shape::Notice) << int(QMessageBox::Information) << QStringList{"OK"};
        QTest::newRow("plain") << int(Shape::Plain) << int(QMessageBox::NoIcon) << QStringList{"OK"};
    }
    void messageShapes()
    {
        QFETCH(int, shape);
        QFETCH(int, icon);
        QFETCH(QStringList, buttons);
        // The tags make this text look like HTML, which Qt's default AutoText would render as
        // bold; with PlainText the name is shown literally.
        const QString text = QStringLiteral("Файл <b>a</b>.gwb не найден");
        const auto box = QtPrompter::buildMessageBox(Shape(shape), text, QStringLiteral("Заголовок"), nullptr);
        QCOMPARE(int(box->icon()), icon);
        QCOMPARE(box->windowTitle(), QStringLiteral("Заголовок"));
        QCOMPARE(box->text(), text);
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QStringList shown;
        // Captions may carry a '&' marking the keyboard shortcut, so it is removed before
        // comparing.
        for (QAbstractButton *b : box->buttons())
            shown << b->text().remove(QLatin1Char('&'));
        // The order of buttons depends on the platform's layout, so both lists are sorted and only
        // the set of captions counts.
        shown.sort();
        buttons.sort();
        QCOMPARE(shown, buttons);
        // A question is answered «Нет» by Enter and by Esc alike.
        if (Shape(shape) == Shape::Question) {
            // QCOMPARE needs both sides of one type: defaultButton() gives a QPushButton, button()
            // a QAbstractButton.
            QCOMPARE(static_cast<QAbstractButton *>(box->defaultButton()), box->button(QMessageBox::No));
            QCOMPARE(box->escapeButton(), box->button(QMessageBox::No));
        }
    }

    void fileDialogs()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString filter = QStringLiteral("Файл проекта (*.gwb)");

        const auto open = QtPrompter::buildFileDialog(FileChoice::OpenOne, QStringLiteral("Открытие проекта"),
                                                      dir.path(), filter, QStringLiteral("gwb"), nullptr);
        QCOMPARE(open->acceptMode(), QFileDialog::AcceptOpen);
        QCOMPARE(open->fileMode(), QFileDialog::ExistingFile);
        QCOMPARE(open->windowTitle(), QStringLiteral("Открытие проекта"));
        QCOMPARE(open->directory().absolutePath(), QDir(dir.path()).absolutePath());
        QCOMPARE(open->nameFilters(), QStringList{filter});

        // Two filters joined by ";;" must come back as two entries.
        const auto several = QtPrompter::buildFileDialog(FileChoice::OpenSeveral, QStringLiteral("t"), dir.path(),
                                                         QStringLiteral("A (*.bmp);;B (*.jpg)"), QString(), nullptr);
        QCOMPARE(several->fileMode(), QFileDialog::ExistingFiles);
        QCOMPARE(several->nameFilters().size(), 2);

        // A full path without an extension: the folder part becomes the dialog's directory, and
        // the default suffix turns 2024-3-5-1 into 2024-3-5-1.gwb in the selection.
        const QString suggested = dir.filePath(QStringLiteral("2024-3-5-1"));
        const auto save = QtPrompter::buildFileDialog(FileChoice::Save, QStringLiteral("Сохранение проекта"),
                                                      suggested, filter, QStringLiteral("gwb"), nullptr);
        QCOMPARE(save->acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(save->defaultSuffix(), QStringLiteral("gwb"));
        // With this option the dialog itself does not ask before an existing file is replaced.
        QVERIFY(save->testOption(QFileDialog::DontConfirmOverwrite));
        QCOMPARE(save->directory().absolutePath(), QDir(dir.path()).absolutePath());
        QCOMPARE(save->selectedFiles().value(0), suggested + QStringLiteral(".gwb"));
    }
};

// Supplies main() with the application object, which must exist before any widget is built and
// which initTestCase dereferences.
QTEST_MAIN(QtPrompterTest)
#include "test_qt_prompter.moc"
