// The window's ways out: «Экспорт CSV» on the «Данные» page writes what the core export
// makes of the project on screen (refused at once for an unbound project), and the About
// box shows this workstation's working folder and version.
#include "main_form_driver.h"
#include "dialogs/about_dialog.h"
#include "gradix_version.h"
#include "report/results_csv.h"
#include "results/results_panel.h"
#include "scripted_prompter.h"

#include <QDate>
#include <QLabel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace gradix;

namespace {

const FixtureScale kGrainScale{"Балл", "Величина зерна", 1.0f, LengthUnit::Micrometre, 100, {"Б1", "Б2", "Б3"}, QSize(64, 48), {}};

} // namespace

class MainFormExportTest : public QObject {
    Q_OBJECT
private slots:
    void exportWritesTheGradedProject()
    {
        QTemporaryDir dir;
        QCOMPARE(WriteFixtureStandard(dir.path(), "Зерно", "Величина зерна", {kGrainScale}), QString());
        const QStringList fields = WriteFieldPictures(dir.path(), 3);
        ScriptedPrompter prompter;
        auto form = StartMainForm(dir.path(), prompter);
        QCOMPARE(form->Space().AddFieldFiles(fields), 3);
        for (int reference : {0, 2}) {
            form->Space().ChooseReference(reference);
            QVERIFY(form->Space().Assign());
        }
        FindControl<QTabWidget>(form.get(), "AnalizMode")->setCurrentIndex(2);

        const QString csv = dir.filePath(QStringLiteral("GWBase/итог.csv"));
        prompter.expectSaveFile(csv, QStringLiteral("Экспорт результатов"));
        ClickControl(form.get(), "ExportCsvButton");
        const ScriptedPrompter::Call &asked = prompter.calls().back();
        QCOMPARE(asked.path, dir.filePath(QStringLiteral("Reports/Результаты %1.csv")
                                              .arg(QDate::currentDate().toString(Qt::ISODate))));
        QCOMPARE(asked.filter, QStringLiteral("Таблица CSV (*.csv)"));
        QVERIFY(QFileInfo(asked.path).dir().exists());

        QByteArray expected;
        QVERIFY(ExportResultsCsv(form->Space().Fields(), form->Space().Standard(), CsvEncoding::Utf8WithBom, expected));
        QFile written(csv);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray bytes = written.readAll();
        QCOMPARE(bytes, expected);
        // The grades of the window are in it: fields 1 and 2 graded Б1 and Б3, field 3 not.
        QVERIFY(bytes.contains(QStringLiteral("1;%1;Б1\r\n2;%2;Б3\r\n3;%3;\r\n")
                                   .arg(fields[0], fields[1], fields[2])
                                   .toUtf8()));
        QVERIFY2(prompter.problems().isEmpty(), qPrintable(prompter.problems().join('\n')));
        form->close();
    }

    void unboundProjectIsRefusedBeforeTheFileDialog()
    {
        QTemporaryDir dir;
        QCOMPARE(WriteFixtureStandard(dir.path(), "Зерно", "Величина зерна", {kGrainScale}), QString());
        ScriptedPrompter prompter;
        auto form = StartMainForm(dir.path(), prompter);
        QCOMPARE(form->Space().AddFieldFiles(WriteFieldPictures(dir.path(), 2)), 2);
        prompter.expectError(QStringLiteral("не привязан к стандарту"), QStringLiteral("Ошибка"));
        ClickControl(form.get(), "ExportCsvButton");
        QVERIFY2(prompter.problems().isEmpty(), qPrintable(prompter.problems().join('\n')));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("Reports"))));
        form->close();
    }

    void aboutBoxShowsTheWorkingFolder()
    {
        QTemporaryDir dir;
        ScriptedPrompter prompter;
        auto form = StartMainForm(dir.path(), prompter);
        QCOMPARE(form->windowTitle(), QStringLiteral("KORVANE Vistarel Gradix ") + QLatin1String(kShortVersion));
        QStringList seen;
        form->SetShowAbout([&seen](TAboutDlg &about) {
            for (const char *name : {"WorkingFolder", "ProgramVersion"})
                seen << about.findChild<QLabel *>(QLatin1String(name))->accessibleName();
            return true;
        });
        ClickControl(form.get(), "About");
        QCOMPARE(seen, (QStringList{QStringLiteral("Рабочая папка: ") + dir.path(),
                                    QStringLiteral("Версия ") + QLatin1String(kVersion)}));
        form->close();
    }
};

QTEST_MAIN(MainFormExportTest)
#include "test_main_form_export.moc"
