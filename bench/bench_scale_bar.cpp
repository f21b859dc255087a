// The scale-bar overlay on the largest picture the field view draws (a 4000 × 3000 field
// at its own size), with a line every pixel: the grid must stay within 50 ms, well inside
// the 100 ms from a click to the new picture. A plain fill of the same picture is timed
// alongside as the machine's own yardstick.
#include "measure/scale_bar_painter.h"

#include <QGuiApplication>
#include <QImage>
#include <benchmark/benchmark.h>

namespace {

constexpr int Width = 4000;
constexpr int Height = 3000;

QImage Field()
{
    QImage image(Width, Height, QImage::Format_RGB32);
    image.fill(qRgb(128, 128, 128));
    return image;
}

void DrawOverlay(benchmark::State &state, int kind, float division)
{
    QImage picture = Field();
    for (auto _ : state) {
        gradix::DrawScaleBar(kind, division, 1.0f, QColor(0, 0, 0), picture,
                             QStringLiteral("1.00"), QStringLiteral("мкм"));
        benchmark::DoNotOptimize(picture.constBits());
        benchmark::ClobberMemory();
    }
    state.counters["budget_ms"] = 50;
}

void BM_GridStep1(benchmark::State &state) { DrawOverlay(state, 3, 1.0f); }
void BM_GridStep3(benchmark::State &state) { DrawOverlay(state, 3, 3.0f); }
void BM_CrosshairStep1(benchmark::State &state) { DrawOverlay(state, 2, 1.0f); }
void BM_SegmentStep1000(benchmark::State &state) { DrawOverlay(state, 1, 1000.0f); }

void BM_FillWholePicture(benchmark::State &state)
{
    QImage picture = Field();
    for (auto _ : state) {
        picture.fill(qRgb(0, 0, 0));
        benchmark::DoNotOptimize(picture.constBits());
        benchmark::ClobberMemory();
    }
}

constexpr int Repeats = 15;

} // namespace

BENCHMARK(BM_FillWholePicture)->Unit(benchmark::kMillisecond)->Repetitions(Repeats)->ReportAggregatesOnly(true);
BENCHMARK(BM_GridStep1)->Unit(benchmark::kMillisecond)->Repetitions(Repeats)->ReportAggregatesOnly(true);
BENCHMARK(BM_GridStep3)->Unit(benchmark::kMillisecond)->Repetitions(Repeats)->ReportAggregatesOnly(true);
BENCHMARK(BM_CrosshairStep1)->Unit(benchmark::kMillisecond)->Repetitions(Repeats)->ReportAggregatesOnly(true);
BENCHMARK(BM_SegmentStep1000)->Unit(benchmark::kMillisecond)->Repetitions(Repeats)->ReportAggregatesOnly(true);

int main(int argc, char **argv)
{
    // The segment's label needs the font database of a GUI application.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
