// The automatic report composed over a small graded project and written as a .docx: which
// sections appear in which order with which texts and formats, the result texts, the
// pictures, and what the composer refuses to get wrong.
#include "measure/scale_bar_painter.h"
#include "project/scale_results.h"
#include "report/docx_chart_xml.h"
#include "report/histogram_picture.h"
#include "report/report_composer.h"
#include "report/report_results.h"
#include "report/report_run.h"
#include "report_fixtures.h"
#include "scripted_prompter.h"

#include <QFile>
#include <QtTest>

using namespace gradix;
using namespace report_fixtures;

namespace {

const QString kOverflow = QStringLiteral("Изображение превышает размер страницы!");

// Pixels of the overlay's red (JPEG moves colours a little).
int redPixels(const QImage &image, const QRect &area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            count += qRed(p) > 200 && qGreen(p) < 70 && qBlue(p) < 70;
        }
    return count;
}

// The mean difference of the colour channels of two pictures of one size over an area.
double meanDifference(const QImage &a, const QImage &b, const QRect &area)
{
    double sum = 0.0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * area.width() * area.height());
}

// Writes the report of `input` into the workspace and reads it back.
bool writeAndRead(ReportWorkspace &ws, const ReportInput &input, Prompter &prompter, WrittenReport &report,
                  ComposedReport *composed = nullptr)
{
    const QString path = ws.path(QStringLiteral("report.docx"));
    QFile::remove(path);
    const Outcome o = WriteReport(input, path, prompter, composed);
    if (!o) {
        qWarning() << o.message();
        return false;
    }
    return report.open(path);
}

MagnificationScale microscope(double pixelSize, int unit = int(LengthUnit::Micrometre))
{
    MagnificationScale s;
    s.Name = QStringLiteral("x100");
    s.PixelSize = pixelSize;
    s.Unit = UnitFromStored(unit);
    return s;
}

} // namespace

class ReportComposerTest : public QObject {
    Q_OBJECT
private slots:
    void resultTexts()
    {
        ReportWorkspace ws;
        const StandardContainer &st = *ws.standard;
        const FieldContainer &f = *ws.fields;
        QVERIFY(ScaleHasResults(st, f, 0));
        QVERIFY(ScaleHasResults(st, f, 1));
        QVERIFY(!ScaleHasResults(st, f, 2)); // nobody graded it
        QVERIFY(!ScaleHasResults(st, f, 3)); // no such scale
        QVERIFY(!ScaleHasResults(st, f, -1));
        QCOMPARE(ScaleResultText(st, f, 0), QStringLiteral("6"));
        QCOMPARE(ScaleResultText(st, f, 1), QStringLiteral("ОС1-ОС2")); // a tie, in scale order
        QCOMPARE(ScaleResultText(st, f, 2), QString());
        QCOMPARE(OverallResultText(st, f), QStringLiteral("Результат : 6-ОС1-ОС2"));
        QCOMPARE(ReportValueTexts(st, f, 1), (QStringList{"ОС1", "ОС2", "-", "-"}));

        // Values of another standard's project mean nothing here.
        QVERIFY(!ScaleHasResults(st, f, 0, false));
        QCOMPARE(OverallResultText(st, f, false), QString());
        QCOMPARE(ReportValueTexts(st, f, 0, false), (QStringList{"-", "-", "-", "-"}));

        // A value beyond the scale's images (after images were removed) is no result and
        // shows as "-".
        ws.fields->SetCurrentField(3);
        ws.fields->SetValue(2, 7);
        QVERIFY(!ScaleHasResults(st, f, 2));
        QCOMPARE(ReportValueTexts(st, f, 2).last(), QStringLiteral("-"));
    }

    void allBoxesCleared()
    {
        ReportWorkspace ws;
        ReportInput input = ws.input();
        input.Settings = ReportWorkspace::noSections();
        ScriptedPrompter prompter;
        WrittenReport report;
        QVERIFY(writeAndRead(ws, input, prompter, report));
        QCOMPARE(report.outline(), QStringList{QStringLiteral("P")});

        // A4 with margins 1.5 / 1.5 / 2.5 / 1.0 cm, in twentieths of a point.
        const pugi::xml_node section = report.body().child("w:sectPr");
        const pugi::xml_node margins = section.child("w:pgMar");
        QVERIFY(qAbs(attr(margins, "w:top").toDouble() - 1.5 * 28.35 * 20) <= 1);
        QVERIFY(qAbs(attr(margins, "w:bottom").toDouble() - 1.5 * 28.35 * 20) <= 1);
        QVERIFY(qAbs(attr(margins, "w:left").toDouble() - 2.5 * 28.35 * 20) <= 1);
        QVERIFY(qAbs(attr(margins, "w:right").toDouble() - 1.0 * 28.35 * 20) <= 1);
        QVERIFY(qAbs(attr(section.child("w:pgSz"), "w:w").toDouble() - 595.3 * 20) <= 2);
        QVERIFY(prompter.problems().isEmpty());
    }

    void defaultSections()
    {
        ReportWorkspace ws;
        const ReportInput input = ws.input();
        ScriptedPrompter prompter;
        WrittenReport report;
        ComposedReport composed;
        QVERIFY(writeAndRead(ws, input, prompter, report, &composed));
        QCOMPARE(report.content(), (QStringList{"P Сталь ГОСТ 5639", "PIC", "P поле 1.bmp", "PIC", "PIC",
                                                "P Результат : 6-ОС1-ОС2"}));
        // Title, one empty paragraph, the picture with its caption and one empty paragraph,
        // each histogram with one empty paragraph.
        QCOMPARE(report.outline().mid(0, 4), (QStringList{"P Сталь ГОСТ 5639", "P", "PIC", "P поле 1.bmp"}));
        QCOMPARE(composed.Pictures, 3);
        QCOMPARE(composed.Histograms, 2);
        QCOMPARE(WrittenReport::format(report.paragraph(QStringLiteral("Сталь ГОСТ 5639"))),
                 QStringLiteral("size=20 b shadow jc=center"));
        QCOMPARE(WrittenReport::format(report.paragraph(QStringLiteral("поле 1.bmp"))),
                 QStringLiteral("size=12 i jc=center"));
        QCOMPARE(WrittenReport::format(report.paragraph(QStringLiteral("Результат : 6-ОС1-ОС2"))),
                 QStringLiteral("size=14 b jc=left"));

        // The field is its own file's picture as JPEG; each histogram a chart part with the
        // scale's results as the results page shows them.
        const std::vector<WrittenPicture> pictures = report.pictures();
        QCOMPARE(int(pictures.size()), 3);
        QVERIFY(pictures[0].isJpeg());
        QCOMPARE(pictures[0].raster.size(), QSize(320, 240)); // printed at 50 %: 120 pt need 500 px
        for (int s = 0; s < 2; ++s) {
            const WrittenPicture &chart = pictures[size_t(s + 1)];
            QVERIFY(chart.isChart());
            const ScaleResults results = ComputeScaleResultsOf(*ws.fields, *ws.standard, s, true, true);
            QCOMPARE(QString::fromUtf8(chart.bytes), QString::fromUtf8(BarChartXml(HistogramChartData(results, true, true))));
            // Pasted at 70 % of its own size (pixels at 96 per inch, 9525 EMU each).
            QVERIFY(qAbs(chart.cx - qRound64(kHistogramChartSize.width() * 9525 * 0.7)) <= 9525);
        }
        QVERIFY(pictures[1].bytes.contains("величина зерна, N = 3"));
        QVERIFY(pictures[2].bytes.contains("ОС2"));
        // The report does not move the standard off its current scale.
        QCOMPARE(ws.standard->GetCurrentScaleIndex(), 0);
        QVERIFY(prompter.problems().isEmpty());
    }

    void defaultSectionsWithoutGradedScales()
    {
        ReportWorkspace ws;
        for (int s = 0; s < 3; ++s)
            ws.fields->ClearScaleValues(s);
        ScriptedPrompter prompter;
        WrittenReport report;
        QVERIFY(writeAndRead(ws, ws.input(), prompter, report));
        // Title, picture and caption, and a result line that holds only its line break.
        QCOMPARE(report.outline(), (QStringList{"P Сталь ГОСТ 5639", "P", "PIC", "P поле 1.bmp", "P", "P", "P"}));
        QCOMPARE(int(report.pictures().size()), 1);
    }

    void projectOfAnotherStandard()
    {
        ReportWorkspace ws;
        ReportInput input = ws.input();
        input.Settings = ReportWorkspace::allSections();
        input.ProjectMatchesStandard = false;
        ScriptedPrompter prompter;
        WrittenReport report;
        QVERIFY(writeAndRead(ws, input, prompter, report));
        const auto tables = report.tables();
        QCOMPARE(int(tables.size()), 2);
        QCOMPARE(tables[0][0], (QStringList{"№", "Файл"}));
        QCOMPARE(int(tables[1].size()), 1); // the header row alone
        QCOMPARE(int(report.pictures().size()), 1); // the field only, no histogram
        QVERIFY(report.content().contains(QStringLiteral("P Отчёт по шкалам: ")));
        QVERIFY(!report.content().join(QLatin1Char('\n')).contains(QStringLiteral("Результат :")));
    }

    void everySection()
    {
        ReportWorkspace ws;
        ReportInput input = ws.input();
        input.Settings = ReportWorkspace::allSections();
        input.SelectedScale = 1;
        ws.standard->SetCurrentScale(1);
        ScriptedPrompter prompter;
        WrittenReport report;
        QVERIFY(writeAndRead(ws, input, prompter, report));
        QCOMPARE(report.content(),
                 (QStringList{"P Сталь ГОСТ 5639", "P Отчёт по полям :",
                              "T №;Файл;Зерно;Включения|1;поле 1.bmp;5;ОС1|2;поле 2.bmp;6;ОС2|3;поле 3.bmp;6;-|"
                              "4;поле 4.bmp;-;-",
                              "PIC", "P поле 1.bmp", "PIC", "PIC", "P Отчёт по шкалам: ",
                              "T Шкала;Результат;N;Среднее ± СКО;Размах|Зерно;6;3;1.7 ± 0.6 (≈ 6);5 – 6|"
                              "Включения;ОС1-ОС2;2;1.5 ± 0.7 (≈ ОС2);ОС1 – ОС2",
                              "P Результат : 6-ОС1-ОС2", "P Лаборант Иванова"}));
        QCOMPARE(WrittenReport::format(report.paragraph(QStringLiteral("Отчёт по полям :"))),
                 QStringLiteral("size=12 jc=left"));
        QCOMPARE(WrittenReport::format(report.paragraph(QStringLiteral("Отчёт по шкалам: "))),
                 QStringLiteral("size=14 b jc=left"));
        QCOMPARE(WrittenReport::format(report.paragraph(QStringLiteral("Лаборант Иванова"))),
                 QStringLiteral("size=12 i jc=right"));
        // One empty paragraph before the signature; its line break ends the document.
        const QStringList outline = report.outline();
        QCOMPARE(outline.mid(outline.size() - 4),
                 (QStringList{"P Результат : 6-ОС1-ОС2", "P", "P Лаборант Иванова", "P"}));
        QCOMPARE(ws.standard->GetCurrentScaleIndex(), 1);
    }

    void fieldTableWithoutGradedScales()
    {
        ReportWorkspace ws;
        for (int s = 0; s < 3; ++s)
            ws.fields->ClearScaleValues(s);
        ReportInput input = ws.input();
        input.Settings = ReportWorkspace::noSections();
        input.Settings.ImageList = true;
        ScriptedPrompter prompter;
        WrittenReport report;
        QVERIFY(writeAndRead(ws, input, prompter, report));
        QCOMPARE(report.content(), (QStringList{"P Отчёт по полям :",
                                                "T №;Файл|1;поле 1.bmp|2;поле 2.bmp|3;поле 3.bmp|4;поле 4.bmp"}));
    }

    void captionTellsTheMagnification_data()
    {
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<QString>("caption");
        QTest::newRow("magnification scale chosen") << true << QStringLiteral("поле 1.bmp Увеличение x100");
        QTest::newRow("none chosen") << false << QStringLiteral("поле 1.bmp");
    }

    void captionTellsTheMagnification()
    {
        QFETCH(bool, chosen);
        QFETCH(QString, caption);
        ReportWorkspace ws;
        ReportInput input = ws.input();
        input.Settings = ReportWorkspace::noSections();
        input.Settings.Image = true;
        if (chosen) {
            input.CurrentMagnificationScale = microscope(0.5);
            input.FieldMicronsPerPixel = 0.5;
        }
        ScriptedPrompter prompter;
        WrittenReport report;
        ComposedReport composed;
        QVERIFY(writeAndRead(ws, input, prompter, report, &composed));
        QCOMPARE(report.content(), (QStringList{"PIC", "P " + caption}));
        QCOMPARE(composed.FieldMicronsPerPixel, chosen ? 0.5 : 0.0);
        const WrittenPicture picture = report.pictures().front();
        // 320 pixels at x100 and 0.5 µm per pixel print 100 · 320 · 0.5 µm = 16 mm wide;
        // without a pixel size, at half the picture's own size.
        const double points = chosen ? 100 * 320 * 0.5 * 2.835 * 0.001 : 320 * 0.75 * 0.5;
        const double printed = picture.cx / 12700.0;
        QVERIFY2(qAbs(printed - points) < 0.01, qPrintable(QString::number(printed)));
    }

    void scaleBarShownOrHidden()
    {
        ReportWorkspace ws;
        ReportInput input = ws.input();
        input.Settings = ReportWorkspace::noSections();
        input.Settings.Image = true;
        input.CurrentMagnificationScale = microscope(0.5);
        input.FieldMicronsPerPixel = 0.5;
        input.ScaleBar.Kind = 1;
        input.ScaleBar.DivisionValue = 20.0; // 20 µm = 40 field pixels
        input.ScaleBar.DivisionUnit = LengthUnit::Micrometre;
        // What the window shows differs from the file: the overlay is drawn on the shown
        // picture, the picture without it is read afresh from the file.
        input.FieldBitmap = fieldPicture(320, 240, 200);

        input.ScaleBarVisible = true;
        ScriptedPrompter prompter;
        WrittenReport shown;
        QVERIFY(writeAndRead(ws, input, prompter, shown));
        // Printed 45.36 pt wide at x100 and 0.5 µm a pixel: 189 pixels at 300 per inch.
        const WrittenPicture withBar = shown.pictures().front();
        const QSize printPixels = PrintPixels(QSize(320, 240), QSizeF(withBar.cx / 12700.0, withBar.cy / 12700.0));
        QCOMPARE(printPixels, QSize(189, 142));
        QVERIFY(withBar.isJpeg());
        QCOMPARE(withBar.raster.size(), printPixels);
        QCOMPARE(shown.content().last(), QStringLiteral("P поле 1.bmp Увеличение x100"));
        const QImage shownScaled = input.FieldBitmap.scaled(printPixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // The overlay's label (10 pt, as large as a third of this small picture) and red band
        // sit at the bottom; above them is the shown picture.
        QVERIFY(redPixels(withBar.raster, QRect(0, 70, 189, 72)) > 300);
        QCOMPARE(redPixels(withBar.raster, QRect(0, 0, 189, 70)), 0);
        QVERIFY(meanDifference(withBar.raster, shownScaled, QRect(0, 0, 189, 55)) < 3.0);

        input.ScaleBarVisible = false;
        WrittenReport hidden;
        QVERIFY(writeAndRead(ws, input, prompter, hidden));
        const WrittenPicture plain = hidden.pictures().front();
        QVERIFY(plain.isJpeg());
        QCOMPARE(plain.raster.size(), printPixels);
        QCOMPARE(redPixels(plain.raster, plain.raster.rect()), 0);
        const QImage fileScaled = LoadImageFile(ws.fieldPaths.front())
                                      .scaled(printPixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QVERIFY(meanDifference(plain.raster, fileScaled, plain.raster.rect()) < 3.0);
        QVERIFY(meanDifference(plain.raster, shownScaled, plain.raster.rect()) > 10.0);
    }

    void fieldPictureLeftOut_data()
    {
        QTest::addColumn<bool>("fileGone");
        QTest::addColumn<bool>("shown");
        QTest::newRow("file vanished") << true << true;
        QTest::newRow("no field shown") << false << false;
    }

    void fieldPictureLeftOut()
    {
        QFETCH(bool, fileGone);
        QFETCH(bool, shown);
        ReportWorkspace ws;
        ReportInput input = ws.input();
        if (fileGone)
            QVERIFY(QFile::remove(ws.fieldPaths.front()));
        if (!shown)
            input.FieldBitmap = QImage();
        ScriptedPrompter prompter;
        WrittenReport report;
        QVERIFY(writeAndRead(ws, input, prompter, report));
        QCOMPARE(report.content(), (QStringList{"P Сталь ГОСТ 5639", "PIC", "PIC", "P Результат : 6-ОС1-ОС2"}));
        QVERIFY(!report.content().contains(QStringLiteral("P поле 1.bmp")));
        QVERIFY(prompter.problems().isEmpty());
    }

    void pictureWiderThanThePage()
    {
        // x500 on a 1000-pixel field at 1 µm per pixel prints 1417.5 points, more than the
        // 496 points between the margins: halved twice to x125.
        ReportWorkspace ws;
        const QString wide = ws.path(QStringLiteral("Image/широкое.bmp"));
        QVERIFY(SaveImageFile(fieldPicture(1000, 750), wide).ok());
        ws.fields->AddField(wide);
        ws.standard->SetCurrentScale(0);
        QVERIFY(ws.standard->EditScale(QStringLiteral("Зерно"), QStringLiteral("величина зерна"), 1.0f, LengthUnit::Micrometre, 500).ok());
        ReportInput input = ws.input();
        input.Settings = ReportWorkspace::noSections();
        input.Settings.Image = true;
        input.CurrentMagnificationScale = microscope(1.0);
        input.FieldMicronsPerPixel = 1.0;
        ScriptedPrompter prompter;
        prompter.expectNotice(QStringLiteral("Изображение превышает размер страницы! Увеличение будет изменено до "
                                             "максимального допустимого!"),
                              QStringLiteral("Предупреждение"));
        WrittenReport report;
        QVERIFY(writeAndRead(ws, input, prompter, report));
        QCOMPARE(report.content().last(), QStringLiteral("P широкое.bmp Увеличение x125"));
        const double printed = report.pictures().front().cx / 12700.0;
        QVERIFY2(printed <= 496.0 && printed > 340.0, qPrintable(QString::number(printed)));
        QVERIFY2(prompter.problems().isEmpty(), qPrintable(prompter.problems().join('\n')));
    }

    void awkwardTexts()
    {
        ReportWorkspace ws;
        const QString odd = ws.path(QStringLiteral("Image/a&b <c> \"d\" 'e'.bmp"));
        QVERIFY(SaveImageFile(fieldPicture(64, 48), odd).ok());
        ws.fields->AddField(odd);
        ws.fields->SetValue(0, 3);
        ReportInput input = ws.input();
        input.Settings = ReportWorkspace::allSections();
        input.Settings.TitleText = QString(255, QChar(0x0416)); // "ЖЖЖ…", the dialog's longest title
        input.Settings.TitleText.replace(0, 12, QStringLiteral("\"A&B\" <1> & "));
        input.Settings.SignatureText = QStringLiteral("<подпись> & \"печать\"");
        ScriptedPrompter prompter;
        WrittenReport report;
        QVERIFY(writeAndRead(ws, input, prompter, report));
        QVERIFY(report.paragraph(input.Settings.TitleText));
        QCOMPARE(report.paragraph(input.Settings.TitleText).select_nodes(".//w:t").size(), size_t(1));
        QVERIFY(report.paragraph(input.Settings.SignatureText));
        QCOMPARE(report.tables().front()[5], (QStringList{"5", "a&b <c> \"d\" 'e'.bmp", "7", "-"}));
        // The escaped text is in the XML as entities, not as markup.
        const QByteArray xml = report.reader().entry(QStringLiteral("word/document.xml"));
        QVERIFY(xml.contains("&lt;подпись&gt; &amp; "));
    }

    void tabsAndLineBreaksStayInTheirCell()
    {
        ReportWorkspace ws;
        ReportInput input = ws.input();
        input.Settings = ReportWorkspace::noSections();
        input.Settings.ImageList = true;
        input.FieldRows[1].FileName = QStringLiteral("a\tb\nc.bmp");
        ScriptedPrompter prompter;
        WrittenReport report;
        QVERIFY(writeAndRead(ws, input, prompter, report));
        const auto table = report.tables().front();
        QCOMPARE(table[2], (QStringList{"2", "a b c.bmp", "6", "ОС2"}));
        for (const QStringList &row : table)
            QCOMPARE(row.size(), 4);
    }

    // The package of a report with every section and the scale bar: each picture part is of
    // the kind it claims (JPEG field, chart parts, nothing else), every part is there once,
    // content types cover every part, and the document's properties are filled.
    void packageOfAFullReport()
    {
        ReportWorkspace ws;
        ReportInput input = ws.input();
        input.Settings = ReportWorkspace::allSections();
        input.Settings.Specimen = QStringLiteral("12Х18Н10Т");
        input.Settings.Operator = QStringLiteral("Петров");
        input.CurrentMagnificationScale = microscope(0.5);
        input.FieldMicronsPerPixel = 0.5;
        input.ScaleBarVisible = true;
        input.CreatedAt = QDateTime(QDate(2026, 3, 5), QTime(14, 5, 33), Qt::UTC);
        ScriptedPrompter prompter;
        WrittenReport report;
        QVERIFY(writeAndRead(ws, input, prompter, report));
        const DocxReader &reader = report.reader();

        QStringList names = reader.entryNames();
        QCOMPARE(names.removeDuplicates(), 0);
        QStringList media;
        for (const QString &name : names)
            if (name.startsWith(QLatin1String("word/media/")) || name.startsWith(QLatin1String("word/charts/")))
                media << name;
        QCOMPARE(media, (QStringList{"word/media/image1.jpeg", "word/charts/chart1.xml", "word/charts/chart2.xml"}));
        QVERIFY(reader.entry(media[0]).startsWith("\xFF\xD8\xFF"));
        for (const QString &chart : media.mid(1)) {
            pugi::xml_document xml;
            QVERIFY(reader.parse(chart, xml));
            QVERIFY(xml.child("c:chartSpace").child("c:chart").child("c:plotArea").child("c:barChart"));
        }
        QVERIFY(reader.entry(media[1]) != reader.entry(media[2]));

        pugi::xml_document types;
        QVERIFY(reader.parse(QStringLiteral("[Content_Types].xml"), types));
        QCOMPARE(attr(types.select_node("//Default[@Extension='jpeg']").node(), "ContentType"), QStringLiteral("image/jpeg"));
        QVERIFY(!types.select_node("//Default[@Extension='png']"));
        QVERIFY(!types.select_node("//Default[@Extension='svg']"));
        for (const QString &part : {QStringLiteral("/word/charts/chart1.xml"), QStringLiteral("/word/charts/chart2.xml"),
                                    QStringLiteral("/docProps/core.xml"), QStringLiteral("/docProps/app.xml")}) {
            const std::string query = "//Override[@PartName='" + part.toStdString() + "']";
            QVERIFY2(types.select_node(query.c_str()), qPrintable(part));
        }

        pugi::xml_document packageRelationships;
        QVERIFY(reader.parse(QStringLiteral("_rels/.rels"), packageRelationships));
        QStringList targets;
        for (const pugi::xpath_node &r : packageRelationships.select_nodes("//Relationship"))
            targets << attr(r.node(), "Target");
        QCOMPARE(targets, (QStringList{"word/document.xml", "docProps/core.xml", "docProps/app.xml"}));

        pugi::xml_document core;
        QVERIFY(reader.parse(QStringLiteral("docProps/core.xml"), core));
        const pugi::xml_node properties = core.child("cp:coreProperties");
        QCOMPARE(QString::fromUtf8(properties.child_value("dc:title")), QStringLiteral("Сталь ГОСТ 5639"));
        QCOMPARE(QString::fromUtf8(properties.child_value("dc:creator")), QStringLiteral("Gradix"));
        QCOMPARE(QString::fromUtf8(properties.child_value("dc:subject")), QStringLiteral("12Х18Н10Т"));
        QCOMPARE(QString::fromUtf8(properties.child_value("dcterms:created")), QStringLiteral("2026-03-05T14:05:33Z"));
        QCOMPARE(attr(properties.child("dcterms:created"), "xsi:type"), QStringLiteral("dcterms:W3CDTF"));
        pugi::xml_document app;
        QVERIFY(reader.parse(QStringLiteral("docProps/app.xml"), app));
        QCOMPARE(QString::fromUtf8(app.child("Properties").child_value("Application")), QStringLiteral("Gradix"));

        // The block under the title: the filled lines only, small, after the title.
        const QStringList content = report.content();
        QCOMPARE(content.mid(0, 3), (QStringList{"P Сталь ГОСТ 5639", "P Образец: 12Х18Н10Т", "P Оператор: Петров"}));
        QCOMPARE(WrittenReport::format(report.paragraph(QStringLiteral("Образец: 12Х18Н10Т"))),
                 QStringLiteral("size=11 jc=left"));
    }

    void detailLines()
    {
        ReportSettings settings;
        QCOMPARE(ReportDetailLines(settings), QStringList());
        settings.Specimen = QStringLiteral("  обр.\n7 ");
        settings.Heat = QStringLiteral("П-15");
        settings.Operator = QStringLiteral("   ");
        settings.Laboratory = QStringLiteral("ЦЗЛ");
        settings.Date = QStringLiteral("05.03.2026");
        QCOMPARE(ReportDetailLines(settings),
                 (QStringList{"Образец: обр. 7", "Плавка / партия: П-15", "Лаборатория: ЦЗЛ", "Дата: 05.03.2026"}));
    }

    void histogramsFollowTheResultsPage()
    {
        ReportWorkspace ws;
        ReportInput input = ws.input();
        input.Settings = ReportWorkspace::noSections();
        input.Settings.Histograms = true;
        input.Percent = false;
        input.Markers = false;
        ScriptedPrompter prompter;
        WrittenReport report;
        QVERIFY(writeAndRead(ws, input, prompter, report));
        const auto pictures = report.pictures();
        QCOMPARE(int(pictures.size()), 2);
        QVERIFY(pictures[0].isChart());
        const ScaleResults counts = ComputeScaleResultsOf(*ws.fields, *ws.standard, 0, false, true);
        QCOMPARE(QString::fromUtf8(pictures[0].bytes), QString::fromUtf8(BarChartXml(HistogramChartData(counts, false, false))));
        QVERIFY(pictures[0].bytes.contains("Число полей"));
        QVERIFY(!pictures[0].bytes.contains("c:dLbls"));
    }
};

QTEST_MAIN(ReportComposerTest)
#include "test_report_composer.moc"
