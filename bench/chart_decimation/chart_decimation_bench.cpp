// The chart model's min/max decimation for a line as wide as a window: its
// cost follows the number of buckets asked for, not the number of points.
// Building the summary levels, which happens once per change of the points,
// is measured apart.

#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/chart_series.h"
#include "kit/charts/chart_model.h"

using fluent::charts::ChartModel;
using fluent::charts::ChartPoint;

namespace {

// A 1000-pixel plot asks for two samples a pixel.
constexpr int kMaxPoints = 2000;

void BM_SampleIndices(benchmark::State& state) {
    ChartModel model;
    model.setPoints(benchcharts::randomWalk(state.range(0), 42));
    for (auto _ : state) {
        const QList<int> rows = model.sampleIndices(0, model.rowCount(), kMaxPoints);
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["samples"] = double(model.sampleIndices(0, model.rowCount(), kMaxPoints).size());
}

void BM_SetPoints(benchmark::State& state) {
    const QList<ChartPoint> points = benchcharts::randomWalk(state.range(0), 42);
    ChartModel model;
    for (auto _ : state) model.setPoints(points);
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

}  // namespace

BENCHMARK(BM_SampleIndices)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SetPoints)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
