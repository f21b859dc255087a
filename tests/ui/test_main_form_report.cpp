// "Автотчет" in the main window: the proposed title, the settings dialog, the report
// written to Reports/ and handed to the viewer, and the workspace left as it was.
#include "dialog_script.h"
#include "docx_reader.h"
#include "tool_process.h"
#include "dialogs/setup_report.h"
#include "main_form_driver.h"
#include "mainwindow/main_form.h"
#include "mainwindow/reference_strip.h"
#include "report/report_task.h"
#include "scripted_prompter.h"
#include "step_gate.h"
#include "workspace_fixture.h"
#include "written_report.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace gradix;
using namespace written_report;

namespace {

const FixtureScale kGrain{"Балл", "величина зерна", 1.0f, LengthUnit::Micrometre, 100, {"Б1", "Б2", "Б3"}, QSize(64, 48), {}};
const FixtureScale kInclusions{"Включения", "оксиды", 0.5f, LengthUnit::Micrometre, 200, {"О1", "О2", "О3", "О4"}, QSize(64, 48), {}};

class FakeViewer : public ReportViewer {
public:
    QString application = QStringLiteral("writer.desktop");
    QStringList *opened;
    explicit FakeViewer(QStringList *log) : opened(log) {}
    QString FindApplication() override { return application; }
    Outcome Open(const QString &path) override
    {
        *opened << path;
        return Outcome::success();
    }
};

void CheckAll(TSetupReport &d)
{
    for (QCheckBox *box : {d.CheckTit(), d.CheckImageList(), d.CheckImage(), d.CheckGist(), d.CheckTab(),
                           d.CheckRez(), d.CheckViz()}) {
        if (!box->isChecked())
            box->click();
    }
    d.EditViz()->setText(QStringLiteral("Лаборант Иванова"));
}

// A working folder with the standard "Сталь" ("ГОСТ 5639": "Балл" x100 and "Включения"
// x200), three field pictures graded Б1, Б1, Б2 in "Балл" and О4, —, — in "Включения",
// the magnification scale "x100" (0.5 мкм) chosen, field 2 selected and "Балл" current.
class ReportWindow {
public:
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    QStringList opened;
    DialogScript<TSetupReport> dialog;
    std::unique_ptr<TMainForm> form;

    ReportWindow()
    {
        if (!WriteFixtureStandard(dir.path(), "Сталь", "ГОСТ 5639", {kGrain, kInclusions}).isEmpty())
            qFatal("no fixture standard");
        QStringList fields;
        for (int i = 0; i < 3; ++i) {
            fields << QStringLiteral("%1/Image/field%2.jpg").arg(dir.path()).arg(i + 1);
            if (!WriteFixturePicture(fields.last(), QSize(320, 240), QColor::fromHsv(i * 60, 90, 200)).isEmpty())
                qFatal("no field picture");
        }
        if (!WriteOneMagnificationScale(dir.path()).isEmpty())
            qFatal("no magnification scales");

        form = StartMainForm(dir.path(), prompter);
        form->SetReportViewer(std::make_unique<FakeViewer>(&opened));
        form->SetShowSetupReport(dialog.show());

        prompter.expectOpenFiles(fields);
        FindControl<QToolButton>(form.get(), "AddButton")->click();
        for (int reference : {0, 0, 1}) {
            ChooseListItem(form.get(), "ImageList", reference);
            FindControl<QPushButton>(form.get(), "SetBall")->click();
        }
        grid("ScalList")->setCurrentIndex(grid("ScalList")->model()->index(1, 1));
        grid("ListIm")->setCurrentIndex(grid("ListIm")->model()->index(0, 1));
        ChooseListItem(form.get(), "ImageList", 3);
        FindControl<QPushButton>(form.get(), "SetBall")->click();
        grid("ScalList")->setCurrentIndex(grid("ScalList")->model()->index(0, 1));
        grid("ListIm")->setCurrentIndex(grid("ListIm")->model()->index(1, 1));
        ChooseListItem(form.get(), "MastList", 1);
    }

    QTableView *grid(const char *name) { return FindControl<QTableView>(form.get(), name); }
    // The report is composed in the background: wait for it as an operator would.
    void clickReport()
    {
        FindControl<QToolButton>(form.get(), "ToolButtonReport")->click();
        form->WaitForReport();
    }
    QStringList reports() const
    {
        return QDir(dir.path() + "/Reports").entryList(QDir::Files);
    }
};

} // namespace

class MainFormReportTest : public QObject {
    Q_OBJECT
private slots:
    // The specimen block: printed under the title, the four texts kept in the working
    // folder for the next run, the date proposed as today each time.
    void specimenBlockIsKeptBetweenRuns()
    {
        ReportWindow w;
        QString proposedDate;
        w.dialog.accept([&proposedDate](TSetupReport &d) {
            proposedDate = d.EditDate()->text();
            d.EditSpecimen()->setText(QStringLiteral("12Х18Н10Т"));
            d.EditOperator()->setText(QStringLiteral("Петров"));
            d.EditLaboratory()->setText(QStringLiteral("ЦЗЛ"));
            d.EditDate()->setText(QStringLiteral("05.03.2026"));
        });
        w.clickReport();
        QCOMPARE(proposedDate, QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
        QCOMPARE(w.reports().size(), 1);
        WrittenReport report;
        QVERIFY(report.open(w.dir.path() + "/Reports/" + w.reports().front()));
        QCOMPARE(report.content().mid(0, 5), (QStringList{"P Сталь ГОСТ 5639", "P Образец: 12Х18Н10Т", "P Оператор: Петров",
                                                          "P Лаборатория: ЦЗЛ", "P Дата: 05.03.2026"}));
        const QString kept = w.dir.path() + "/Config/Report.json";
        QVERIFY(QFile::exists(kept));

        // A dialog that lost its texts (as a new run's does) gets them back from the file.
        TSetupReport &dialog = w.form->SetupReport();
        for (QLineEdit *edit : {dialog.EditSpecimen(), dialog.EditOperator(), dialog.EditLaboratory(), dialog.EditDate()})
            edit->clear();
        QStringList shown;
        w.dialog.cancel([&shown](TSetupReport &d) {
            shown << d.EditSpecimen()->text() << d.EditHeat()->text() << d.EditOperator()->text()
                  << d.EditLaboratory()->text() << d.EditDate()->text();
        });
        w.clickReport();
        QCOMPARE(shown, (QStringList{"12Х18Н10Т", "", "Петров", "ЦЗЛ", QDate::currentDate().toString("dd.MM.yyyy")}));

        // A damaged file is reported and leaves the edits as they are.
        QFile damaged(kept);
        QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write("{\"specimen\": 7}");
        damaged.close();
        w.prompter.expectError(QStringLiteral("Файл сведений об образце «Report.json» повреждён"));
        shown.clear();
        w.dialog.cancel([&shown](TSetupReport &d) { shown << d.EditSpecimen()->text(); });
        w.clickReport();
        QVERIFY2(w.prompter.problems().isEmpty(), qPrintable(w.prompter.problems().join('\n')));
        QCOMPARE(shown, QStringList{"12Х18Н10Т"});
        QCOMPARE(w.reports().size(), 1);
        w.form->close();
    }

    // "Сохранить как PDF" is offered where LibreOffice is installed and puts the PDF beside
    // the .docx in Reports/.
    void pdfBesideTheReport()
    {
        ReportWindow w;
        const bool installed = !QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty();
        QCOMPARE(!w.form->SetupReport().CheckPdf()->isHidden(), installed);
        if (!installed)
            QSKIP("LibreOffice (soffice) is not installed: the option is absent, as checked");
        w.dialog.accept([](TSetupReport &d) { d.CheckPdf()->click(); });
        w.clickReport();
        QVERIFY2(w.prompter.problems().isEmpty(), qPrintable(w.prompter.problems().join('\n')));
        const QStringList written = w.reports();
        QCOMPARE(written.size(), 2);
        QVERIFY(written[0].endsWith(QLatin1String(".docx")));
        QCOMPARE(written[1], written[0].chopped(5) + QStringLiteral(".pdf"));
        QFile pdf(w.dir.path() + "/Reports/" + written[1]);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.read(5) == "%PDF-");
        w.form->close();
    }

    void reportWithEverySection()
    {
        ReportWindow w;
        QString proposed;
        w.dialog.accept([&proposed](TSetupReport &d) {
            proposed = d.EditTit()->text();
            CheckAll(d);
        });
        const QStringList valuesBefore = GridColumn(w.grid("ListIm"), 2);
        w.clickReport();

        QCOMPARE(proposed, QStringLiteral("Сталь ГОСТ 5639"));
        QVERIFY(w.dialog.done());
        QCOMPARE(w.reports().size(), 1);
        const QString path = w.dir.path() + "/Reports/" + w.reports().front();
        QVERIFY(w.reports().front().startsWith(QStringLiteral("Автоотчёт Gradix ")));
        QCOMPARE(w.opened, QStringList{path});

        WrittenReport report;
        QVERIFY(report.open(path));
        QCOMPARE(report.content(),
                 (QStringList{"P Сталь ГОСТ 5639", "P Дата: " + QDate::currentDate().toString("dd.MM.yyyy"),
                              "P Отчёт по полям :",
                              "T №;Файл;Балл;Включения|1;field1.jpg;Б1;О4|2;field2.jpg;Б1;-|3;field3.jpg;Б2;-",
                              "PIC", "P field2.jpg Увеличение x100", "PIC", "PIC", "P Отчёт по шкалам: ",
                              "T Шкала;Результат;N;Среднее ± СКО;Размах|Балл;Б1;3;1.3 ± 0.6 (≈ Б1);Б1 – Б2|"
                              "Включения;О4;1;4.0 (≈ О4);О4", "P Результат : Б1-О4",
                              "P Лаборант Иванова"}));

        // The workspace is as it was: the current scale, its strip and value column.
        QCOMPARE(w.form->Space().Standard().GetCurrentScaleIndex(), 0);
        QCOMPARE(w.grid("ScalList")->currentIndex().row(), 0);
        QCOMPARE(w.form->ImageButtonCount(), 3);
        QCOMPARE(GridColumn(w.grid("ListIm"), 2), valuesBefore);
        QCOMPARE(w.grid("ListIm")->currentIndex().row(), 1);
        QVERIFY2(w.prompter.problems().isEmpty(), qPrintable(w.prompter.problems().join('\n')));
        w.form->close();
    }

    // The window and gradix-tool build the report from the same workspace: the project
    // saved from the window gives the tool the same document body, the specimen block
    // included (the tool takes the texts the window kept in Config/Report.json).
    void windowAndToolWriteTheSameDocument()
    {
        ReportWindow w;
        w.dialog.accept([](TSetupReport &d) {
            CheckAll(d);
            d.EditTit()->setText(QStringLiteral("Образец 7"));
            d.EditSpecimen()->setText(QStringLiteral("12Х18Н10Т"));
            d.EditHeat()->setText(QStringLiteral("П-7"));
            d.EditLaboratory()->setText(QStringLiteral("ЦЗЛ"));
            d.EditDate()->setText(QStringLiteral("05.03.2026"));
        });
        w.clickReport();
        QCOMPARE(w.reports().size(), 1);
        const QString fromWindow = w.dir.path() + "/Reports/" + w.reports().front();
        const QString project = w.dir.path() + "/GWBase/образец.gwb";
        QVERIFY(w.form->Space().SaveProject(project).ok());
        w.form->close(); // the chosen magnification scale is written with the scales at exit

        const QString fromTool = w.dir.path() + "/tool.docx";
        const ToolProcessRun run = RunGradixTool(
            {QStringLiteral("report"), project, QStringLiteral("--workdir"), w.dir.path(), QStringLiteral("--out"),
             fromTool, QStringLiteral("--title"), QStringLiteral("Образец 7"), QStringLiteral("--sections"),
             QStringLiteral("tit,list,image,hist,tab,rez,viz"), QStringLiteral("--signature"),
             QStringLiteral("Лаборант Иванова"), QStringLiteral("--date"), QStringLiteral("05.03.2026")});
        QVERIFY2(run.exitCode == 0, run.err.constData());

        const auto body = [](const QString &path) {
            DocxReader reader;
            if (!reader.openFile(path))
                return QString();
            // Nothing but the moment of writing may differ.
            return QString::fromUtf8(reader.entry(QStringLiteral("word/document.xml")))
                .remove(QRegularExpression(QStringLiteral("\\d{4}-\\d\\d-\\d\\d[ T]\\d\\d[:-]\\d\\d[:-]\\d\\d")));
        };
        const QString windowBody = body(fromWindow);
        QVERIFY(windowBody.contains(QStringLiteral("Образец 7")));
        QVERIFY(windowBody.contains(QStringLiteral("Плавка / партия: П-7")));
        QVERIFY(windowBody.contains(QStringLiteral("Дата: 05.03.2026")));
        QVERIFY(windowBody.contains(QStringLiteral("Увеличение x100")));
        QCOMPARE(body(fromTool), windowBody);
    }

    // The window stays usable while the report is composed: events are handled, a second
    // report is refused, and a grade changed meanwhile does not reach the report, which
    // shows the project as it was when "Отчёт" was pressed.
    void composedInTheBackground()
    {
        ReportWindow w;
        StepGate gate;
        gate.at = 1;
        w.form->Reports().SetStepHook(gate.hook());
        w.dialog.accept([](TSetupReport &d) {
            CheckAll(d);
            d.EditDate()->clear();
        });
        FindControl<QToolButton>(w.form.get(), "ToolButtonReport")->click();
        QVERIFY(w.dialog.done());
        QVERIFY(gate.reached.tryAcquire(1, 30000));
        QVERIFY(w.form->ReportRunning());

        bool handled = false;
        QTimer::singleShot(0, w.form.get(), [&handled] { handled = true; });
        QTRY_VERIFY(handled);
        auto *progress = w.form->findChild<QProgressDialog *>(QStringLiteral("ReportProgress"));
        QVERIFY(progress);
        QVERIFY(!progress->isModal());
        QCOMPARE(progress->accessibleName(), QStringLiteral("Составление отчёта"));

        w.prompter.expectNotice(QStringLiteral("Отчёт ещё составляется"), QStringLiteral("Автоотчёт"));
        FindControl<QToolButton>(w.form.get(), "ToolButtonReport")->click();
        ChooseListItem(w.form.get(), "ImageList", 2);
        FindControl<QPushButton>(w.form.get(), "SetBall")->click(); // field 2 becomes Б3
        QCOMPARE(w.form->Space().Fields().GetValue(1, 0), 3);

        gate.go.release();
        QTRY_VERIFY(!w.form->ReportRunning());
        QVERIFY(!w.form->findChild<QProgressDialog *>(QStringLiteral("ReportProgress"))
                || w.form->findChild<QProgressDialog *>(QStringLiteral("ReportProgress"))->isHidden());
        QCOMPARE(w.reports().size(), 1);
        QCOMPARE(w.opened.size(), 1);
        WrittenReport report;
        QVERIFY(report.open(w.opened.front()));
        QCOMPARE(report.content().mid(2, 1),
                 QStringList{"T №;Файл;Балл;Включения|1;field1.jpg;Б1;О4|2;field2.jpg;Б1;-|3;field3.jpg;Б2;-"});
        QVERIFY2(w.prompter.problems().isEmpty(), qPrintable(w.prompter.problems().join('\n')));
        w.form->close();
    }

    // "Отмена" in the progress window stops the report: nothing is written or opened.
    void progressCancelled()
    {
        ReportWindow w;
        StepGate gate;
        gate.at = 1;
        w.form->Reports().SetStepHook(gate.hook());
        w.dialog.accept([](TSetupReport &d) { CheckAll(d); });
        FindControl<QToolButton>(w.form.get(), "ToolButtonReport")->click();
        QVERIFY(gate.reached.tryAcquire(1, 30000));
        auto *progress = w.form->findChild<QProgressDialog *>(QStringLiteral("ReportProgress"));
        QVERIFY(progress);
        QPushButton *cancel = progress->findChild<QPushButton *>();
        QVERIFY(cancel);
        QCOMPARE(cancel->text(), QStringLiteral("Отмена"));
        cancel->click();
        gate.go.release();
        w.form->WaitForReport();
        QVERIFY(!w.form->ReportRunning());
        QVERIFY(w.reports().isEmpty());
        QVERIFY(w.opened.isEmpty());
        QVERIFY2(w.prompter.problems().isEmpty(), qPrintable(w.prompter.problems().join('\n')));
        w.form->close();
    }

    void cancelWritesNothing()
    {
        ReportWindow w;
        w.dialog.cancel([](TSetupReport &d) { CheckAll(d); });
        w.clickReport();
        QVERIFY(w.dialog.done());
        QVERIFY(!QFileInfo::exists(w.dir.path() + "/Reports"));
        QVERIFY(w.opened.isEmpty());
        QVERIFY2(w.prompter.problems().isEmpty(), qPrintable(w.prompter.problems().join('\n')));
        w.form->close();
    }

    void choicesKeptTitleProposedAnew()
    {
        ReportWindow w;
        w.dialog.accept([](TSetupReport &d) {
            d.CheckGist()->click(); // off
            d.EditTit()->setText(QStringLiteral("Мой заголовок"));
        });
        bool gistStillOff = false;
        QString titleOffered;
        w.dialog.accept([&](TSetupReport &d) {
            gistStillOff = !d.CheckGist()->isChecked();
            titleOffered = d.EditTit()->text();
        });
        w.clickReport();
        w.clickReport();
        QVERIFY(w.dialog.done());
        QVERIFY(gistStillOff);
        QCOMPARE(titleOffered, QStringLiteral("Сталь ГОСТ 5639"));
        QCOMPARE(w.reports().size(), 2);
        WrittenReport first;
        QVERIFY(first.open(w.opened.front()));
        QCOMPARE(first.content(), (QStringList{"P Мой заголовок", "P Дата: " + QDate::currentDate().toString("dd.MM.yyyy"),
                                               "PIC", "P field2.jpg Увеличение x100", "P Результат : Б1-О4"}));
        w.form->close();
    }

    void scaleBarAndNoApplication()
    {
        ReportWindow w;
        w.form->Space().SetScaleBarVisible(true);
        auto viewer = std::make_unique<FakeViewer>(&w.opened);
        viewer->application.clear();
        w.form->SetReportViewer(std::move(viewer));
        QList<QUrl> folders;
        w.form->SetFolderOpener([&folders](const QUrl &url) { folders << url; return true; });
        w.prompter.expectError(QStringLiteral("Microsoft Word may not be installed"));
        // The operator learns where the report went and opens its folder.
        w.prompter.expectQuestion({}, QStringLiteral("Автоотчёт"), true);
        w.dialog.accept();
        w.clickReport();
        QVERIFY2(w.prompter.problems().isEmpty(), qPrintable(w.prompter.problems().join('\n')));
        QVERIFY(w.opened.isEmpty());
        QCOMPARE(w.reports().size(), 1);
        const QString path = w.dir.path() + "/Reports/" + w.reports().front();
        QVERIFY(w.prompter.calls().back().text.contains(QDir::toNativeSeparators(path)));
        QVERIFY(w.prompter.calls().back().text.startsWith(QStringLiteral("Отчёт сохранён")));
        QCOMPARE(folders, QList<QUrl>{QUrl::fromLocalFile(w.dir.path() + "/Reports")});
        WrittenReport report;
        QVERIFY(report.open(path));
        const auto pictures = report.pictures();
        QCOMPARE(int(pictures.size()), 3);
        QVERIFY(pictures.front().isJpeg()); // the field with its scale bar
        QVERIFY(pictures[1].isChart() && pictures[2].isChart());
        w.form->close();
    }
};

QTEST_MAIN(MainFormReportTest)
#include "test_main_form_report.moc"
