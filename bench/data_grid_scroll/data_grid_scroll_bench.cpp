// Scrolling a data grid: one frame is a scroll step plus painting the viewport
// (cells through the kit delegate), and the accessible child list a screen
// reader would walk after it. The frame must not grow with the row count:
// compare 1 000 and 100 000 rows.

#include <benchmark/benchmark.h>

#include <QAbstractTableModel>
#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include "kit/collections/data_grid.h"

namespace {

// Cells computed on request, so the model costs nothing per row.
class GeneratedModel : public QAbstractTableModel {
public:
    explicit GeneratedModel(int rows) : m_rows(rows) {}
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 5; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole) return {};
        return QStringLiteral("r%1 c%2").arg(index.row()).arg(index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role != Qt::DisplayRole) return {};
        return orientation == Qt::Horizontal ? QStringLiteral("Column %1").arg(section) : QString::number(section + 1);
    }

private:
    int m_rows;
};

struct Grid {
    GeneratedModel model;
    fluent::collections::DataGrid grid;
    QImage frame;
    explicit Grid(int rows) : model(rows), frame(800, 600, QImage::Format_ARGB32_Premultiplied) {
        grid.resize(800, 600);
        grid.setModel(&model);
        grid.setSelectionBehavior(QAbstractItemView::SelectRows);
        grid.selectRow(0);
        grid.show();
        QCoreApplication::processEvents();
    }
    // One step down the grid, wrapping round at the end.
    void scrollStep(int step) {
        QScrollBar* bar = grid.verticalScrollBar();
        const int next = bar->value() + step;
        bar->setValue(next > bar->maximum() ? 0 : next);
    }
    void paint() {
        QPainter painter(&frame);
        grid.render(&painter);
    }
};

void BM_DataGridScrollFrame(benchmark::State& state) {
    Grid g(int(state.range(0)));
    for (auto _ : state) {
        g.scrollStep(47);
        g.paint();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DataGridScrollFrame)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->Complexity();

// The far end of the model: nothing may walk the rows above the viewport.
void BM_DataGridScrollFrameAtEnd(benchmark::State& state) {
    Grid g(int(state.range(0)));
    QScrollBar* bar = g.grid.verticalScrollBar();
    for (auto _ : state) {
        bar->setValue(bar->value() == bar->maximum() ? bar->maximum() - 47 : bar->maximum());
        g.paint();
    }
}
BENCHMARK(BM_DataGridScrollFrameAtEnd)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_DataGridAccessibleChildren(benchmark::State& state) {
    Grid g(int(state.range(0)));
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&g.grid);
    for (auto _ : state) {
        g.scrollStep(47);
        const int count = table->childCount();
        benchmark::DoNotOptimize(table->child(count - 1));
    }
    state.counters["children"] = table->childCount();
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DataGridAccessibleChildren)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond)->Complexity();

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
