// A real reader opens a report with every section: LibreOffice converts it to PDF, and the
// PDF holds the title, the table headers, the picture caption, the result line and the
// pictures (the field and one histogram per graded scale).
#include "external_program.h"
#include "report/histogram_picture.h"
#include "report/report_run.h"
#include "report_fixtures.h"
#include "scripted_prompter.h"

#include <QStandardPaths>
#include <QtTest>

using namespace gradix;
using namespace report_fixtures;

class ReportRenderTest : public QObject {
    Q_OBJECT
private slots:
    void libreOfficeRendersEverySection()
    {
        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (soffice.isEmpty())
            QSKIP("LibreOffice (soffice) is not installed");

        ReportWorkspace ws;
        if (qEnvironmentVariableIsSet("GRADIX_KEEP_OUTPUT")) {
            ws.dir.setAutoRemove(false);
            qInfo() << "output kept in" << ws.dir.path();
        }
        ReportInput input = ws.input();
        input.Settings = ReportWorkspace::allSections();
        input.CurrentMagnificationScale = MagnificationScale{QStringLiteral("x100"), 0.5, 3};
        input.FieldMicronsPerPixel = 0.5;
        input.ScaleBarVisible = true;
        input.ScaleBar.DivisionValue = 20.0;
        ScriptedPrompter prompter;
        const QString docx = ws.path(QStringLiteral("report.docx"));
        const Outcome written = WriteReport(input, docx, prompter);
        QVERIFY2(written.ok(), qPrintable(written.message()));

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), ws.path(QStringLiteral("home")));
        QString diagnostics;
        const QString converted = RunProgram(soffice,
                                             {QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                                              QStringLiteral("--outdir"), ws.dir.path(), docx},
                                             environment, 120000, &diagnostics);
        QVERIFY2(!converted.isNull(), qPrintable(diagnostics));
        const QString pdf = ws.path(QStringLiteral("report.pdf"));
        QVERIFY2(QFile::exists(pdf), qPrintable(converted));

        const QString text = RunProgram(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}, environment,
                                        30000, &diagnostics);
        QVERIFY2(!text.isNull(), qPrintable(diagnostics));
        for (const QString &expected :
             {QStringLiteral("Сталь ГОСТ 5639"), QStringLiteral("Отчёт по полям :"), QStringLiteral("Файл"),
              QStringLiteral("Включения"), QStringLiteral("поле 3.bmp"), QStringLiteral("поле 1.bmp Увеличение x100"),
              QStringLiteral("Отчёт по шкалам:"), QStringLiteral("Шкала"), QStringLiteral("Результат"),
              QStringLiteral("ОС1-ОС2"), QStringLiteral("Результат : 6-ОС1-ОС2"), QStringLiteral("Лаборант Иванова")})
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" missing from:\n") + text));

        // The field with its scale bar (which the reader may resample to its print size)
        // and the two histograms' fallbacks at print resolution.
        const QString images = RunProgram(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf},
                                          environment, 30000, &diagnostics);
        QVERIFY2(!images.isNull(), qPrintable(diagnostics));
        const QStringList lines = images.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY2(lines.size() - 2 == 3, qPrintable(images)); // two header lines, then one per image
        const QSize fallback = kHistogramPictureSize * kHistogramRasterScale;
        int histograms = 0;
        for (const QString &line : lines.mid(2)) {
            const QStringList columns = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (columns.size() > 4 && columns[3].toInt() == fallback.width() && columns[4].toInt() == fallback.height())
                ++histograms;
        }
        QVERIFY2(histograms == 2, qPrintable(images));
    }
};

QTEST_MAIN(ReportRenderTest)
#include "test_report_render.moc"
