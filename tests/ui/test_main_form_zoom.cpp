// The field's zoom against the magnification scale: a field too large at the chosen zoom
// is drawn at its own size with the scale set aside for it, and the operator's choice
// comes back with a field that fits.
#include "main_form_driver.h"
#include "mainwindow/main_form.h"
#include "measure/magnification_scales.h"
#include "scripted_prompter.h"
#include "workspace_fixture.h"
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

Q_DECLARE_METATYPE(gradix::LengthUnit)

using namespace gradix;

namespace {

const FixtureScale kGrainScale{"Балл", "Величина зерна", 1.0f, LengthUnit::Micrometre, 100, {"Б1", "Б2", "Б3"}, QSize(64, 48), {}};

} // namespace

class MainFormZoomTest : public QObject {
    Q_OBJECT
private slots:
    void oversizedFieldIsDrawnAtItsOwnSize()
    {
        QTemporaryDir dir;
        const QStringList paths = WriteFieldPictures(dir.path(), 1, QSize(2000, 1500));
        QCOMPARE(WriteOneMagnificationScale(dir.path(), 1), QString());

        ScriptedPrompter prompter;
        auto form = StartMainForm(dir.path(), prompter);
        QComboBox *mastList = FindControl<QComboBox>(form.get(), "MastList");
        QCOMPARE(mastList->currentIndex(), 1);
        prompter.expectOpenFiles(paths);
        ClickControl(form.get(), "AddButton");
        // No grading scale to match: the field is drawn at the zoom alone.
        QCOMPARE(FindControl<QWidget>(form.get(), "Image")->size(), QSize(2000, 1500));
        ChooseListItem(form.get(), "ComboDiop", 2);
        QCOMPARE(FindControl<QWidget>(form.get(), "Image")->size(), QSize(1000, 750));
        QCOMPARE(mastList->currentIndex(), 1);

        prompter.expectNotice(QStringLiteral("Изображение превышает допустимый размер! Масштаб будет сброшен!"),
                              QStringLiteral("Предупреждение"));
        ChooseListItem(form.get(), "ComboDiop", 6);
        QCOMPARE(mastList->currentIndex(), 0);
        QCOMPARE(FindControl<QWidget>(form.get(), "Image")->size(), QSize(2000, 1500));
        // Wider than the view: scrolled to its middle.
        QScrollArea *view = FindControl<QScrollArea>(form.get(), "ScrollImage");
        QCOMPARE(view->horizontalScrollBar()->value(), (2000 - view->viewport()->width()) / 2);
        // A redraw without centring keeps where the operator scrolled to. The picture is
        // still too large at this zoom, so every redraw warns again.
        prompter.expectNotice(QStringLiteral("Изображение превышает допустимый размер!"));
        prompter.expectNotice(QStringLiteral("Изображение превышает допустимый размер!"));
        view->horizontalScrollBar()->setValue(123);
        view->verticalScrollBar()->setValue(45);
        form->DrawField(false);
        QCOMPARE(view->horizontalScrollBar()->value(), 123);
        QCOMPARE(view->verticalScrollBar()->value(), 45);
        form->DrawField(true);
        QCOMPARE(view->verticalScrollBar()->value(), (1500 - view->viewport()->height()) / 2);
        QVERIFY2(prompter.problems().isEmpty(), qPrintable(prompter.problems().join('\n')));
        form->close();
    }

    // The reset of an oversized field holds for that field only: the operator's
    // magnification scale comes back with a field that fits and is what data.mst keeps.
    void oversizeResetKeepsTheOperatorsChoice()
    {
        QTemporaryDir dir;
        const QStringList big = WriteFieldPictures(dir.path() + "/big", 1, QSize(2000, 1500));
        const QStringList small = WriteFieldPictures(dir.path() + "/small", 1, QSize(200, 150));
        QCOMPARE(WriteOneMagnificationScale(dir.path(), 1), QString());

        ScriptedPrompter prompter;
        auto form = StartMainForm(dir.path(), prompter);
        QComboBox *mastList = FindControl<QComboBox>(form.get(), "MastList");
        QLabel *info = FindControl<QLabel>(form.get(), "ImInfo");
        prompter.expectOpenFiles(small + big);
        ClickControl(form.get(), "AddButton");
        ChooseListItem(form.get(), "ComboDiop", 6); // x(2/1): the small field fits
        QCOMPARE(mastList->currentIndex(), 1);

        struct Step {
            int field;
            bool warned;
            int item;
            QSize size;
        };
        const Step steps[] = {
            {1, true, 0, QSize(2000, 1500)}, // 4000 × 3000 would be too large: reset for it
            {0, false, 1, QSize(400, 300)},  // the next field fits: the choice is back
            {1, true, 0, QSize(2000, 1500)},
        };
        for (const Step &step : steps) {
            if (step.warned)
                prompter.expectNotice(QStringLiteral("Изображение превышает допустимый размер! Масштаб будет сброшен!"),
                                      QStringLiteral("Предупреждение"));
            ChooseGridRow(form.get(), "ListIm", step.field);
            QCOMPARE(mastList->currentIndex(), step.item);
            QCOMPARE(form->Space().ChosenMagnificationItem(), 1);
            QCOMPARE(FindControl<QWidget>(form.get(), "Image")->size(), step.size);
            QCOMPARE(info->text().contains(QStringLiteral("снят для этого поля")), step.warned);
            QCOMPARE(form->CurrentScaleState().reason.contains(QStringLiteral("в натуральную величину")), step.warned);
        }
        QVERIFY2(prompter.problems().isEmpty(), qPrintable(prompter.problems().join('\n')));
        form->close();
        // Closed while the reset was in force: the operator's choice is written.
        MagnificationScaleTable kept;
        QVERIFY(kept.Load(dir.path() + "/Data/data.mst").ok());
        QCOMPARE(kept.SelectedIndex, 1);
    }

    // The line tool draws the field at zoom × fit; with a small reference picture that can
    // exceed the limit where the pointer tool fits. The magnification scale is set aside
    // while the line tool is down and is back with the pointer tool.
    void lineToolDoesNotLoseTheMagnification()
    {
        QTemporaryDir dir;
        QCOMPARE(WriteFixtureStandard(dir.path(), "Зерно", "Величина зерна", {kGrainScale}), QString());
        const QStringList fields = WriteFieldPictures(dir.path(), 1, QSize(320, 240));
        QCOMPARE(WriteOneMagnificationScale(dir.path(), 1), QString());

        ScriptedPrompter prompter;
        auto form = StartMainForm(dir.path(), prompter);
        prompter.expectOpenFiles(fields);
        ClickControl(form.get(), "AddButton");
        ChooseListItem(form.get(), "ComboDiop", 6); // x(2/1)
        const double fit = form->ReferenceFit();
        // The 64 × 48 references are fitted up several times into their panel.
        QVERIFY2(320 * 240 * 4 * fit * fit > 10'000'000.0 && 320 * 240 * fit * fit <= 10'000'000.0,
                 qPrintable(QString::number(fit)));
        QComboBox *mastList = FindControl<QComboBox>(form.get(), "MastList");
        QCOMPARE(mastList->currentIndex(), 1);

        prompter.expectNotice(QStringLiteral("Изображение превышает допустимый размер! Масштаб будет сброшен!"),
                              QStringLiteral("Предупреждение"));
        ClickControl(form.get(), "ToolButtonLine");
        QCOMPARE(mastList->currentIndex(), 0);
        QCOMPARE(FindControl<QWidget>(form.get(), "Image")->size(), QSize(320, 240));
        ClickControl(form.get(), "ToolButtonPointer");
        QCOMPARE(mastList->currentIndex(), 1);
        QCOMPARE(form->Space().ChosenMagnificationItem(), 1);
        QVERIFY2(prompter.problems().isEmpty(), qPrintable(prompter.problems().join('\n')));
        form->close();
    }

    // A grading scale "in пикс" (how every new scale starts) or a magnification scale of an
    // unknown unit states no length: the field is not rescaled by it (it once shrank to
    // 1 × 1), and the field view's label says why.
    void scalesWithoutALength_data()
    {
        QTest::addColumn<LengthUnit>("gradingUnit");
        QTest::addColumn<int>("magnificationUnit");
        QTest::addColumn<double>("ratio");      // field to reference length per pixel
        QTest::addColumn<bool>("fitted");       // drawn at the reference's fit
        QTest::addColumn<QString>("said");
        QTest::newRow("both calibrated") << LengthUnit::Micrometre << 3 << 0.5 << true << QString();
        QTest::newRow("grading scale in пикс") << LengthUnit::Pixel << 3 << 1.0 << true
                                               << QStringLiteral("Шкала «Балл» откалибрована в пикселях");
        QTest::newRow("magnification of unknown unit") << LengthUnit::Micrometre << 12 << 1.0 << false
                                                       << QStringLiteral("Масштаб «x100» не применяется: его единица длины неизвестна");
    }

    void scalesWithoutALength()
    {
        QFETCH(LengthUnit, gradingUnit);
        QFETCH(int, magnificationUnit);
        QFETCH(double, ratio);
        QFETCH(bool, fitted);
        QFETCH(QString, said);
        QTemporaryDir dir;
        FixtureScale grain = kGrainScale;
        grain.unit = gradingUnit;
        QCOMPARE(WriteFixtureStandard(dir.path(), "Зерно", "Величина зерна", {grain}), QString());
        const QStringList fields = WriteFieldPictures(dir.path(), 1, QSize(320, 240));
        QCOMPARE(WriteOneMagnificationScale(dir.path(), 1, UnitFromStored(magnificationUnit)), QString());
        const QByteArray stored = ReadWholeFile(dir.path() + "/Data/data.mst");

        ScriptedPrompter prompter;
        if (magnificationUnit >= LengthUnitCount)
            prompter.expectNotice(QStringLiteral("«x100» (единица 12)"), QStringLiteral("Масштабы"));
        auto form = StartMainForm(dir.path(), prompter);
        prompter.expectOpenFiles(fields);
        ClickControl(form.get(), "AddButton");
        const double scale = ratio * (fitted ? double(form->ReferenceFit()) : 1.0);
        const QSize drawn = FindControl<QWidget>(form.get(), "Image")->size();
        QVERIFY2(qAbs(drawn.width() - 320 * scale) <= 1 && qAbs(drawn.height() - 240 * scale) <= 1,
                 qPrintable(QStringLiteral("%1 × %2").arg(drawn.width()).arg(drawn.height())));
        const QString info = FindControl<QLabel>(form.get(), "ImInfo")->text();
        QVERIFY2(said.isEmpty() ? info == QStringLiteral("Изображение") : info.contains(said), qPrintable(info));
        QCOMPARE(form->CurrentScaleState().matched, said.isEmpty());
        QVERIFY2(prompter.problems().isEmpty(), qPrintable(prompter.problems().join('\n')));
        form->close();
        // A scale of an unknown unit is kept as it was.
        QCOMPARE(ReadWholeFile(dir.path() + "/Data/data.mst"), stored);
    }
};

int main(int argc, char **argv)
{
    // The results are written with the system's decimal separator: a comma here.
    qputenv("LC_ALL", "ru_RU.UTF-8");
    qputenv("LANG", "ru_RU.UTF-8");
    QApplication app(argc, argv);
    MainFormZoomTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_main_form_zoom.moc"
