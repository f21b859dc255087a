// «По размеру окна»: the whole field in the field view until the next zoom choice, its
// length per screen pixel in the status bar with the warning that it no longer matches
// the reference, measurements at the field's own size, and the zoom list and the
// project's zoom as they were.
#include "main_form_driver.h"
#include "mainwindow/main_form.h"
#include "measure/screen_scales.h"
#include "project/field_container.h"
#include "scripted_prompter.h"
#include "workspace_fixture.h"
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <memory>

using namespace gradix;

namespace {

const FixtureScale kGrainScale{"Балл", "Величина зерна", 1.0f, LengthUnit::Micrometre, 100, {"Б1", "Б2"}, QSize(32, 24), {}};

// A working folder with one standard and the magnification scale "x100", 0.5 мкм a pixel.
void WriteWorkingFolder(const QString &folder)
{
    QCOMPARE(WriteFixtureStandard(folder, "Зерно", "Величина зерна", {kGrainScale}), QString());
    QCOMPARE(WriteOneMagnificationScale(folder), QString());
}

QSize ViewSize(TMainForm &form)
{
    return FindControl<QWidget>(&form, "Image")->size();
}

QSize FitBox(TMainForm &form)
{
    return FindControl<QScrollArea>(&form, "ScrollImage")->maximumViewportSize();
}

// The picture fills the box along one side and stays within it along the other, in the
// field's proportions.
void VerifyFitted(TMainForm &form, const QSize &field)
{
    const QSize view = ViewSize(form);
    const QSize box = FitBox(form);
    QVERIFY2(view.width() <= box.width() && view.height() <= box.height(),
             qPrintable(QStringLiteral("%1×%2 in %3×%4").arg(view.width()).arg(view.height()).arg(box.width()).arg(box.height())));
    QVERIFY(view.width() == box.width() || view.height() == box.height());
    const double aspect = double(field.width()) / field.height();
    QVERIFY(qAbs(double(view.width()) / view.height() - aspect) < 0.02);
}

QLabel *Label(TMainForm &form, const char *name)
{
    return FindControl<QLabel>(&form, name);
}

} // namespace

class MainFormFitTest : public QObject {
    Q_OBJECT
private slots:
    // The action toggles fitting; the status bar shows the fitted length per pixel and the
    // warning; resizing keeps the field fitted; choosing a zoom (the list's own item too,
    // Ctrl+plus) leaves it; the project keeps the list's zoom.
    void fitsUntilTheNextZoomChoice()
    {
        QTemporaryDir dir;
        WriteWorkingFolder(dir.path());
        const QSize field(320, 240);
        const QStringList fields = WriteFieldPictures(dir.path(), 2, field);
        ScriptedPrompter prompter;
        auto form = StartMainForm(dir.path(), prompter);
        prompter.expectOpenFiles(fields);
        ClickControl(form.get(), "AddButton");
        ChooseListItem(form.get(), "MastList", 1);
        ChooseListItem(form.get(), "ComboDiop", 2);
        QComboBox *zoom = FindControl<QComboBox>(form.get(), "ComboDiop");
        QLabel *warning = Label(*form, "StatusWarning");
        QVERIFY(warning->isHidden()); // matched to the reference at x(1/2)
        const QSize listed = ViewSize(*form);

        QAction *fit = FindControl<QAction>(form.get(), "FitToWindowAction");
        QToolButton *button = FindControl<QToolButton>(form.get(), "FitToWindow");
        QCOMPARE(button->defaultAction(), fit);
        QVERIFY(button->toolTip().contains(QStringLiteral("Ctrl+0")));
        button->click();
        QVERIFY(form->FitToWindow());
        QVERIFY(fit->isChecked());
        VerifyFitted(*form, field);
        QVERIFY(ViewSize(*form) != listed);
        // The list and its zoom stay; the status bar tells the fit and its length per pixel.
        QCOMPARE(zoom->count(), 7);
        QCOMPARE(zoom->currentIndex(), 2);
        QVERIFY(Label(*form, "StatusZoom")->text().startsWith(QStringLiteral("По размеру окна (")));
        const double scale = std::max(double(ViewSize(*form).width()) / field.width(),
                                      double(ViewSize(*form).height()) / field.height());
        // Shown from the single-precision length of a screen pixel.
        const double fieldLength = double(float(0.5e-6 / scale));
        QVERIFY2(Label(*form, "StatusScales")->text().startsWith(QStringLiteral("Поле: ") + LengthPerPixelText(fieldLength)),
                 qPrintable(Label(*form, "StatusScales")->text()));
        QVERIFY(!warning->isHidden());
        QVERIFY2(warning->text().contains(QStringLiteral("По размеру окна")), qPrintable(warning->text()));

        // The next field, and a smaller window, are fitted too.
        FindControl<QTableView>(form.get(), "ListIm")->setFocus();
        ChooseGridRow(form.get(), "ListIm", 1);
        VerifyFitted(*form, field);
        const QSize before = ViewSize(*form);
        form->resize(form->width() - 200, form->height() - 60);
        QTRY_VERIFY(ViewSize(*form) != before);
        VerifyFitted(*form, field);

        // Choosing the item the list already shows leaves the fit: the field is matched
        // to the reference again.
        const QSize fitted = ViewSize(*form);
        ChooseListItem(form.get(), "ComboDiop", 2);
        QVERIFY(!form->FitToWindow());
        QVERIFY(!fit->isChecked());
        QVERIFY(ViewSize(*form) != fitted);
        QVERIFY(warning->isHidden());
        QVERIFY(Label(*form, "StatusZoom")->text().contains(QStringLiteral("x(1/2)")));

        // Ctrl+0 fits again; Ctrl+plus leaves the fit one item up the list.
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_0, Qt::ControlModifier);
        QVERIFY(form->FitToWindow());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Plus, Qt::ControlModifier);
        QVERIFY(!form->FitToWindow());
        QCOMPARE(zoom->currentIndex(), 3);
        ChooseListItem(form.get(), "ComboDiop", 2);

        // Fitting is not kept in the project: it holds the list's zoom.
        fit->trigger();
        QVERIFY(form->FitToWindow());
        form->close();
        FieldContainer written;
        QVERIFY(written.LoadFromFile(dir.path() + "/Data/data.gwb").ok());
        QCOMPARE(written.Header().ZoomIndex, 2);
        QVERIFY2(prompter.problems().isEmpty(), qPrintable(prompter.problems().join('\n')));
    }

    // A line drawn over a fitted field measures the field at its own size: across the
    // picture's limiting side it is that side of the field in its magnification scale, or
    // in field pixels without one.
    void measuresAtTheFieldsOwnSize_data()
    {
        QTest::addColumn<int>("magnification");
        QTest::addColumn<double>("pixelLength"); // what one field pixel measures
        QTest::addColumn<QString>("unit");
        QTest::newRow("with a magnification scale") << 1 << 0.5 << QStringLiteral("мкм");
        QTest::newRow("without one") << 0 << 1.0 << QStringLiteral("пикс");
    }
    void measuresAtTheFieldsOwnSize()
    {
        QFETCH(int, magnification);
        QFETCH(double, pixelLength);
        QFETCH(QString, unit);
        QTemporaryDir dir;
        WriteWorkingFolder(dir.path());
        const QSize field(640, 480);
        const QStringList fields = WriteFieldPictures(dir.path(), 1, field);
        ScriptedPrompter prompter;
        auto form = StartMainForm(dir.path(), prompter);
        prompter.expectOpenFiles(fields);
        ClickControl(form.get(), "AddButton");
        // Matched to the tiny reference's fit, at x(1/1) the field would be beyond the
        // pixel limit; fitted, it never is.
        FindControl<QAction>(form.get(), "FitToWindowAction")->trigger();
        ChooseListItem(form.get(), "MastList", magnification);
        ClickControl(form.get(), "ToolButtonLine");
        QCoreApplication::processEvents();
        VerifyFitted(*form, field);

        const QSize view = ViewSize(*form);
        const bool widthLimits = double(view.width()) / field.width() >= double(view.height()) / field.height();
        const QPoint end = widthLimits ? QPoint(view.width(), 0) : QPoint(0, view.height());
        const double length = (widthLimits ? field.width() : field.height()) * pixelLength;
        prompter.expectPlain(QStringLiteral("Измеренная длина %1 %2").arg(length, 5, 'f', 1).arg(unit));
        form->ImageMouseDown(Qt::LeftButton, Qt::NoModifier, QPoint(0, 0));
        form->ImageMouseMove(Qt::NoModifier, end);
        form->ImageMouseUp(Qt::LeftButton, Qt::NoModifier, end);
        QVERIFY2(prompter.problems().isEmpty(), qPrintable(prompter.problems().join('\n')));
        form->close();
    }

    // A magnification scale set aside because the matched field would be too large comes
    // back while the field is fitted (it never is too large then), and is set aside again
    // when the zoom that caused it is chosen.
    void fittingBringsBackAScaleSetAside()
    {
        QTemporaryDir dir;
        WriteWorkingFolder(dir.path());
        const QStringList fields = WriteFieldPictures(dir.path(), 1, QSize(640, 480));
        ScriptedPrompter prompter;
        auto form = StartMainForm(dir.path(), prompter);
        prompter.expectOpenFiles(fields);
        ClickControl(form.get(), "AddButton");
        QComboBox *scales = FindControl<QComboBox>(form.get(), "MastList");
        // Matched to the 32 × 24 reference fitted into its panel, the field would be
        // thousands of pixels wide.
        prompter.expectNotice(QStringLiteral("Изображение превышает допустимый размер!"));
        ChooseListItem(form.get(), "MastList", 1);
        QCOMPARE(scales->currentIndex(), 0);

        FindControl<QAction>(form.get(), "FitToWindowAction")->trigger();
        QCOMPARE(scales->currentIndex(), 1);
        QVERIFY(Label(*form, "StatusScales")->text().contains(QStringLiteral("мкм/пикс · Эталон")));

        prompter.expectNotice(QStringLiteral("Изображение превышает допустимый размер!"));
        ChooseListItem(form.get(), "ComboDiop", 3);
        QVERIFY(!form->FitToWindow());
        QCOMPARE(scales->currentIndex(), 0);
        QVERIFY2(prompter.problems().isEmpty(), qPrintable(prompter.problems().join('\n')));
        form->close();
        // The operator's choice is what the scales file keeps.
        QCOMPARE(QByteArray(ReadWholeFile(dir.path() + "/Data/data.mst").mid(4, 4)), QByteArray("\x01\0\0\0", 4));
    }

    // The field picture is decoded at the fitted size: a field shown small at x(1/8) is
    // decoded again, sharp enough for the larger fitted view.
    void decodesAtTheFittedSize()
    {
        QTemporaryDir dir;
        WriteWorkingFolder(dir.path());
        const QSize field(2400, 1800);
        const QStringList fields = WriteFieldPictures(dir.path(), 2, field);
        ScriptedPrompter prompter;
        auto form = StartMainForm(dir.path(), prompter);
        ChooseListItem(form.get(), "ComboDiop", 0);
        prompter.expectOpenFiles(fields);
        ClickControl(form.get(), "AddButton");
        form->FieldPictures().WaitForIdle();
        QCoreApplication::processEvents();
        QVERIFY(form->FieldBitmap().width() < field.width() / 4); // held at about x(1/8)

        FindControl<QAction>(form.get(), "FitToWindowAction")->trigger();
        const QSize view = ViewSize(*form);
        QVERIFY(view.width() > field.width() / 8 + 50);
        QTRY_VERIFY(form->FieldBitmap().width() >= view.width() && form->FieldBitmap().height() >= view.height());
        QVERIFY(form->FieldBitmap().width() < field.width()); // not the whole picture
        // The next field comes from memory at the fitted size as well.
        form->FieldPictures().WaitForIdle();
        QCoreApplication::processEvents();
        ChooseGridRow(form.get(), "ListIm", 1);
        QVERIFY(form->FieldBitmap().width() >= view.width() && form->FieldBitmap().width() < field.width());
        QVERIFY2(prompter.problems().isEmpty(), qPrintable(prompter.problems().join('\n')));
        form->close();
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    MainFormFitTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_main_form_fit.moc"
