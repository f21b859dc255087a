// Writing a large report document: a 1,000-row table, 50 histogram pictures (SVG with a
// PNG fallback) and 50 small tables, composed through the report operations and written
// as a .docx file. The figure to watch is the median of the whole run.
#include "report/docx_writer.h"
#include "report/word_macro.h"

#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace gradix;

namespace {

constexpr int kTableRows = 1000;
constexpr int kPictures = 50;

Picture histogram(int seed)
{
    const int width = 320, height = 240, bars = 8;
    QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"320\" height=\"240\">"
                     "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>";
    QImage fallback(width * 2, height * 2, QImage::Format_RGB32);
    fallback.fill(Qt::white);
    QPainter painter(&fallback);
    for (int i = 0; i < bars; ++i) {
        const int h = 20 + (seed * 37 + i * 53) % 200;
        svg += "<rect x=\"" + QByteArray::number(10 + i * 38) + "\" y=\"" + QByteArray::number(height - h)
               + "\" width=\"30\" height=\"" + QByteArray::number(h) + "\" fill=\"#3060c0\"/>";
        painter.fillRect(2 * (10 + i * 38), 2 * (height - h), 60, 2 * h, QColor(0x30, 0x60, 0xc0));
    }
    painter.end();
    return Picture::fromSvg(svg + "</svg>", QSize(width, height), fallback);
}

class BenchChart : public ChartControl {
public:
    int seed = 0;
    QColor colour = Qt::lightGray;
    QColor backgroundColor() const override { return colour; }
    void setBackgroundColor(const QColor &c) override { colour = c; }
    Picture copyAsVectorPicture() override { return histogram(seed++); }
};

void composeReport(word::Application &app, word::DocumentObject &document)
{
    CreateReportDocument(app, document, 1, QStringLiteral("Автоотчёт Gradix"));
    WriteParagraphText(app, QStringLiteral("Зерно ГОСТ 5639\n"), 20, TextBold | TextShadow, ParagraphAlignCentre);
    AddParagraphs(app, 1);
    WriteParagraphText(app, QStringLiteral("Отчёт по полям :\n"), 12, TextPlain, ParagraphAlignLeft);
    QStringList lines{QStringLiteral("№\tФайл\tЗерно\tВключения\tПолосчатость")};
    for (int i = 1; i <= kTableRows; ++i)
        lines << QStringLiteral("%1\tполе%1.bmp\t%2\tОС%3\t-").arg(i).arg(i % 7 + 3).arg(i % 3 + 1);
    int tables = 0;
    InsertTextTable(app, document, ++tables, lines);

    BenchChart chart;
    for (int i = 1; i <= kPictures; ++i) {
        InsertControlPicture(app, document, chart, i, 70);
        AddParagraphs(app, 1);
        WriteParagraphText(app, QStringLiteral("Отчёт по шкалам: \n"), 14, TextBold, ParagraphAlignLeft);
        InsertTextTable(app, document, ++tables,
                        {QStringLiteral("Шкала\tРезультат"), QStringLiteral("Зерно\t5-6"),
                         QStringLiteral("Включения\tОС1")});
    }
    WriteParagraphText(app, QStringLiteral("Результат : 5-6-ОС1\n"), 14, TextBold, ParagraphAlignLeft);
}

void BM_ComposeAndWriteDocx(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("report.docx"));
    qint64 size = 0;
    for (auto _ : state) {
        word::Application app;
        word::DocumentObject document;
        composeReport(app, document);
        if (!WriteDocxFile(*document.document(), path).ok())
            state.SkipWithError("writing failed");
        size = QFileInfo(path).size();
    }
    state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_ComposeAndWriteDocx)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

void BM_ComposeOnly(benchmark::State &state)
{
    for (auto _ : state) {
        word::Application app;
        word::DocumentObject document;
        composeReport(app, document);
        benchmark::DoNotOptimize(document.document());
    }
}
BENCHMARK(BM_ComposeOnly)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

void BM_BuildPackageOnly(benchmark::State &state)
{
    word::Application app;
    word::DocumentObject document;
    composeReport(app, document);
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildDocx(*document.document()));
}
BENCHMARK(BM_BuildPackageOnly)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
