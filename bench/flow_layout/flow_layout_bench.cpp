// A full flow layout pass over N tiles of mixed sizes (sizes from the model's
// size role, as a photo wall would give them), and laying out one appended row.
// The pass must stay linear in N.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QRandomGenerator>
#include <QStandardItemModel>

#include "kit/collections/flow_view.h"

namespace {

void fillModel(QStandardItemModel& model, int count) {
    QRandomGenerator random(17);
    for (int i = 0; i < count; ++i) {
        auto* item = new QStandardItem(QString::number(i));
        item->setData(QSize(60 + int(random.bounded(140)), 40 + int(random.bounded(80))), Qt::SizeHintRole);
        model.appendRow(item);
    }
}

void BM_FlowLayoutFull(benchmark::State& state) {
    QStandardItemModel model;
    fillModel(model, int(state.range(0)));
    fluent::collections::FlowView view;
    view.resize(800, 600);
    view.setModel(&model);
    int spacing = 8;
    for (auto _ : state) {
        spacing = spacing == 8 ? 9 : 8;  // invalidates the whole layout
        view.setHorizontalSpacing(spacing);
        benchmark::DoNotOptimize(view.itemRectForTesting(0));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FlowLayoutFull)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_FlowLayoutAppend(benchmark::State& state) {
    QStandardItemModel model;
    fillModel(model, int(state.range(0)));
    fluent::collections::FlowView view;
    view.resize(800, 600);
    view.setModel(&model);
    benchmark::DoNotOptimize(view.itemRectForTesting(0));
    for (auto _ : state) {
        auto* item = new QStandardItem(QStringLiteral("new"));
        item->setData(QSize(100, 60), Qt::SizeHintRole);
        model.appendRow(item);
        benchmark::DoNotOptimize(view.itemRectForTesting(0));
    }
}
BENCHMARK(BM_FlowLayoutAppend)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
