// A line chart repainted offscreen: the full frame (ranges, layout, palette,
// decimated geometry and painting) after a change, and the plain repaint that
// reuses the cached geometry (hover, focus). With decimation the cost stops
// growing with the point count once the samples fill the plot's pixel width.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <cmath>
#include <cstdlib>

#include "bench/chart_series.h"
#include "kit/charts/chart_model.h"
#include "kit/charts/chart_view.h"

using fluent::charts::ChartModel;
using fluent::charts::ChartPoint;
using fluent::charts::ChartView;

namespace {

struct Fixture {
    explicit Fixture(int64_t count) : image(676, 420, QImage::Format_ARGB32_Premultiplied) {
        model.setPoints(benchcharts::randomWalk(count, 7));
        view.resize(676, 420);
        view.setTitle(QStringLiteral("Frames"));
        view.addSeries(&model);
        image.fill(Qt::white);
    }
    ChartModel model;
    fluent::charts::LineChart view;
    QImage image;
};

void BM_RepaintAfterChange(benchmark::State& state) {
    Fixture f(state.range(0));
    for (auto _ : state) {
        f.view.invalidate(true);
        f.view.render(&f.image);
    }
    state.counters["samples"] = double(f.view.drawnItemsForTesting());
}

void BM_RepaintFromCache(benchmark::State& state) {
    Fixture f(state.range(0));
    f.view.render(&f.image);
    for (auto _ : state) f.view.render(&f.image);
    state.counters["samples"] = double(f.view.drawnItemsForTesting());
}

}  // namespace

BENCHMARK(BM_RepaintAfterChange)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RepaintFromCache)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
