// The automatic report of a large project: 1,000 fields graded in all 50 scales of a
// standard (ten reference images each), every section switched on, composed and written
// as a .docx file. Budget: one second for the whole run (no reader started). The figure
// to watch is the median of BM_ReportEverySection.
#include "formats/image_io.h"
#include "project/field_container.h"
#include "prompter.h"
#include "report/docx_writer.h"
#include "report/report_run.h"
#include "report/word_document.h"
#include "standards/standard_container.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

using namespace gradix;

namespace {

constexpr int kFields = 1000;
constexpr int kScales = 50;
constexpr int kImagesPerScale = 10;

class SilentPrompter : public Prompter {
public:
    void error(const QString &, const QString &) override {}
    bool question(const QString &, const QString &) override { return false; }
    void notice(const QString &, const QString &) override {}
    void plain(const QString &, const QString &) override {}
    QString openFile(const QString &, const QString &, const QString &) override { return {}; }
    QStringList openFiles(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFile(const QString &, const QString &, const QString &, const QString &) override { return {}; }
    QColor chooseColor(const QColor &) override { return {}; }
};

QImage fieldPicture()
{
    QImage image(1600, 1200, QImage::Format_RGB32);
    image.fill(QColor(170, 165, 150));
    QPainter painter(&image);
    painter.setPen(QPen(QColor(60, 60, 60), 2));
    for (int i = 0; i < 400; ++i)
        painter.drawLine((i * 97) % 1600, (i * 61) % 1200, (i * 131 + 80) % 1600, (i * 53 + 40) % 1200);
    return image;
}

struct LargeProject {
    QTemporaryDir dir;
    std::unique_ptr<StandardContainer> standard = std::make_unique<StandardContainer>();
    std::unique_ptr<FieldContainer> fields = std::make_unique<FieldContainer>();
    bool ok = true;

    LargeProject()
    {
        standard->SetFolder(dir.filePath(QStringLiteral("Stencil")) + QLatin1Char('/'));
        QDir().mkpath(dir.filePath(QStringLiteral("Stencil")));
        ok = standard->NewStandard(QStringLiteral("Сталь"), QStringLiteral("ГОСТ 5639")).ok();
        for (int s = 0; s < kScales && ok; ++s) {
            ok = standard->AddScale(QStringLiteral("Шкала %1").arg(s + 1), QStringLiteral("показатель %1").arg(s + 1),
                                    1.0f, 3, 100)
                     .ok();
            for (int j = 0; j < kImagesPerScale && ok; ++j)
                ok = standard->AppendImage(QStringLiteral("Балл %1").arg(j + 1));
        }
        standard->SetCurrentScale(0);
        const QString picture = dir.filePath(QStringLiteral("поле.jpg"));
        ok = ok && SaveImageFile(fieldPicture(), picture).ok();
        for (int i = 0; i < kFields && ok; ++i) {
            ok = fields->AddField(picture);
            for (int s = 0; s < kScales; ++s)
                fields->SetValue(s, uint8_t(1 + (i * 7 + s * 3) % kImagesPerScale));
        }
        fields->SetCurrentField(0);
    }

    ReportInput input(bool scaleBar) const
    {
        ReportInput in;
        in.Settings.ImageList = in.Settings.ScaleTable = in.Settings.Signature = true;
        in.Settings.TitleText = QStringLiteral("Сталь ГОСТ 5639");
        in.Settings.SignatureText = QStringLiteral("Лаборант");
        in.Standard = standard.get();
        in.Fields = fields.get();
        in.FieldRows = FieldListRowsOf(*fields);
        in.SelectedFieldRow = 0;
        in.CurrentMagnificationScale = MagnificationScale{QStringLiteral("x100"), 0.5, 3};
        in.FieldMicronsPerPixel = 0.5;
        in.FieldBitmap = LoadImageFile(fields->GetCurrentFieldPath());
        in.ScaleBarVisible = scaleBar;
        return in;
    }
};

void runReport(benchmark::State &state, bool scaleBar)
{
    LargeProject project;
    if (!project.ok) {
        state.SkipWithError("the project could not be built");
        return;
    }
    const ReportInput input = project.input(scaleBar);
    const QString path = project.dir.filePath(QStringLiteral("report.docx"));
    SilentPrompter prompter;
    for (auto _ : state) {
        ComposedReport composed;
        if (!WriteReport(input, path, prompter, &composed).ok() || composed.Histograms != kScales)
            state.SkipWithError("the report was not written");
    }
    state.counters["bytes"] = double(QFileInfo(path).size());
}

void BM_ReportEverySection(benchmark::State &state)
{
    runReport(state, false);
}
BENCHMARK(BM_ReportEverySection)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

void BM_ReportEverySectionWithScaleBar(benchmark::State &state)
{
    runReport(state, true);
}
BENCHMARK(BM_ReportEverySectionWithScaleBar)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

// The parts of the run: composing the document in memory, and building the package.
void BM_ComposeOnly(benchmark::State &state)
{
    LargeProject project;
    const ReportInput input = project.input(false);
    SilentPrompter prompter;
    for (auto _ : state) {
        word::Application app;
        word::DocumentObject document;
        benchmark::DoNotOptimize(ComposeReport(app, document, input, prompter));
    }
}
BENCHMARK(BM_ComposeOnly)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_BuildPackageOnly(benchmark::State &state)
{
    LargeProject project;
    const ReportInput input = project.input(false);
    SilentPrompter prompter;
    word::Application app;
    word::DocumentObject document;
    ComposeReport(app, document, input, prompter);
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildDocx(*document.document()));
}
BENCHMARK(BM_BuildPackageOnly)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    // The histograms and the scale bar draw text: fonts need a GUI application.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
