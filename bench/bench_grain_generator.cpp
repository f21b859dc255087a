// The synthetic grain pictures of the demo folder: a 1600 × 1200 field picture should
// take well under a second.
#include "demo/grain_generator.h"

#include <benchmark/benchmark.h>

namespace {

void drawGrains(benchmark::State &state)
{
    gradix::GrainStructureOptions o;
    o.width = int(state.range(0));
    o.height = int(state.range(1));
    o.grainSize = double(state.range(2));
    o.scratches = 3;
    for (auto _ : state) {
        QImage image = gradix::GenerateGrainStructure(o);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations() * o.width * o.height);
}

} // namespace

BENCHMARK(drawGrains)->Args({640, 480, 45})->Args({1600, 1200, 128})->Args({1600, 1200, 23})
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
