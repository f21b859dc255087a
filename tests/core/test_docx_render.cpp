// A real reader opens the written report: LibreOffice converts it to PDF, and the PDF
// holds the texts (Russian included), the tables and the pictures.
#include "external_program.h"
#include "report/docx_writer.h"
#include "word_layer_fixtures.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace gradix;

class DocxRenderTest : public QObject {
    Q_OBJECT
private slots:
    void libreOfficeRendersTheReport()
    {
        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (soffice.isEmpty())
            QSKIP("LibreOffice (soffice) is not installed");

        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        if (qEnvironmentVariableIsSet("GRADIX_KEEP_OUTPUT")) {
            folder.setAutoRemove(false);
            qInfo() << "output kept in" << folder.path();
        }

        fixtures::ReportDocument report;
        ScriptedPrompter prompter;
        fixtures::FakeChart chart;
        auto &app = report.app;
        WriteParagraphText(app, QStringLiteral("Зерно ГОСТ 5639 — образец №7\n"), 20, TextBold | TextShadow, ParagraphAlignCentre);
        AddParagraphs(app, 1);
        WriteParagraphText(app, QStringLiteral("Отчёт по полям :\n"), 12, TextPlain, ParagraphAlignLeft);
        InsertTextTable(app, report.object, 1,
                        {QStringLiteral("№\tФайл\tЗерно\tВключения"), QStringLiteral("1\tполе1.bmp\t5\t-"),
                         QStringLiteral("2\tполе2.bmp\t6\tОС2"), QStringLiteral("3\tполе3.bmp\t5\tОС1")});
        const QString caption = InsertScaledPicture(app, report.object, 1,
                                                    Picture::fromImage(fixtures::fieldImage(1000, 750)),
                                                    QStringLiteral("/data/Image/поле 1.bmp"), 50, true, 1.0, 500,
                                                    prompter);
        WriteParagraphText(app, caption, 12, TextItalic, ParagraphAlignCentre);
        AddParagraphs(app, 1);
        InsertControlPicture(app, report.object, chart, 2, 70);
        AddParagraphs(app, 1);
        WriteParagraphText(app, QStringLiteral("Отчёт по шкалам: \n"), 14, TextBold, ParagraphAlignLeft);
        InsertTextTable(app, report.object, 2,
                        {QStringLiteral("Шкала\tРезультат"), QStringLiteral("Зерно\t5"),
                         QStringLiteral("Включения\tОС1-ОС2")});
        WriteParagraphText(app, QStringLiteral("Результат : 5-ОС1-ОС2\n"), 14, TextBold, ParagraphAlignLeft);
        AddParagraphs(app, 1);
        WriteParagraphText(app, QStringLiteral("Лаборант Иванова\n"), 12, TextItalic, ParagraphAlignRight);

        const QString docx = folder.filePath(QStringLiteral("report.docx"));
        const Outcome written = WriteDocxFile(report.document(), docx);
        QVERIFY2(written.ok(), qPrintable(written.message()));

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), folder.filePath(QStringLiteral("home")));
        QString diagnostics;
        const QString converted = RunProgram(soffice,
                                             {QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                                              QStringLiteral("--outdir"), folder.path(), docx},
                                             environment, 120000, &diagnostics);
        QVERIFY2(!converted.isNull(), qPrintable(diagnostics));
        const QString pdf = folder.filePath(QStringLiteral("report.pdf"));
        QVERIFY2(QFile::exists(pdf), qPrintable(converted));

        const QString text = RunProgram(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}, environment,
                                        30000, &diagnostics);
        QVERIFY2(!text.isNull(), qPrintable(diagnostics));
        for (const QString &expected :
             {QStringLiteral("Зерно ГОСТ 5639 — образец №7"), QStringLiteral("Отчёт по полям :"),
              QStringLiteral("поле2.bmp"), QStringLiteral("Включения"), QStringLiteral("ОС2"),
              QStringLiteral("поле 1.bmp Увеличение x125"), QStringLiteral("Отчёт по шкалам:"),
              QStringLiteral("ОС1-ОС2"), QStringLiteral("Результат : 5-ОС1-ОС2"), QStringLiteral("Лаборант Иванова")})
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" missing from:\n") + text));

        // Two pictures: the field and the chart's fallback.
        const QString images = RunProgram(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf},
                                          environment, 30000, &diagnostics);
        QVERIFY2(!images.isNull(), qPrintable(diagnostics));
        const QStringList lines = images.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY2(lines.size() - 2 >= 2, qPrintable(images)); // two header lines, then one per image
        QVERIFY2(images.contains(QStringLiteral("1000   750")), qPrintable(images));
    }
};

QTEST_GUILESS_MAIN(DocxRenderTest)
#include "test_docx_render.moc"
