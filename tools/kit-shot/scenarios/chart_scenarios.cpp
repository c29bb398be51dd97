// Chart scenarios: every preset with sample data, a read-out over a line chart,
// the empty and loading states.

#include <QTimer>
#include <cmath>

#include "kit/charts/chart_model.h"
#include "kit/charts/chart_view.h"
#include "tools/kit-shot/kit_shot.h"

using namespace fluent::charts;

namespace {

// The x values are the indexes 0..n-1. The model is parented to the view, which then owns it.
// labels defaults to empty, which the unlabelled line, area, scatter and sparkline series use.
ChartModel* series(ChartView* view, const QString& name, const QList<double>& ys, const QStringList& labels = {}) {
    auto* model = new ChartModel(view);
    QList<ChartPoint> points;
    for (qsizetype i = 0; i < ys.size(); ++i) points.append({double(i), ys[i]});
    model->setPoints(points);
    model->setName(name);
    model->setLabels(labels);
    view->addSeries(model);
    return model;
}

// The formula is deterministic, so the images are stable across runs. For example, count 40, phase
// 0, amplitude 6, base 52 gives 52 at i=0 and about 55.8 at i=7. The (i % 7) * 0.6 term adds a
// sawtooth from 0 to 3.6.
QList<double> wave(int count, double phase, double amplitude, double base) {
    QList<double> ys;
    for (int i = 0; i < count; ++i) ys.append(base + amplitude * std::sin(i * 0.35 + phase) + (i % 7) * 0.6);
    return ys;
}

// Twelve labels, shared by the bar scenarios and the loading scenario.
const QStringList kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Shared by chart/line and chart/line-readout. The three 40-point series sit on bases 52, 44 and
// 30 so the lines stay apart.
ChartView* lineChart() {
    auto* view = new LineChart;
    view->setTitle("Frames delivered");
    view->setSubtitle("Per second, last 40 seconds");
    series(view, "Camera 1", wave(40, 0.0, 6, 52));
    series(view, "Camera 2", wave(40, 1.3, 4, 44));
    series(view, "Preview", wave(40, 2.1, 3, 30));
    return view;
}

}  // namespace

KIT_SHOT_SCENARIO(chartLine, "chart/line", "LineChart with three series") {
    return lineChart();
}

KIT_SHOT_SCENARIO(chartLineReadout, "chart/line-readout", "LineChart with the read-out of the keyboard point") {
    ChartView* view = lineChart();
    view->setValueSuffix(" fps");
    // The read-out is set in a zero-delay timer so that it runs after show, during render's
    // event-loop pass.
    QTimer::singleShot(0, view, [view] {
        view->rebuildCache();  // the read-out needs the geometry before the first paint
        view->setCurrentPoint(0, 14);
    });
    return view;
}

KIT_SHOT_SCENARIO(chartArea, "chart/area", "AreaChart with two series") {
    auto* view = new AreaChart;
    view->setTitle("Upload bandwidth");
    view->setValueSuffix(" Mbit/s");
    series(view, "Main", wave(60, 0.4, 5, 12));
    series(view, "Backup", wave(60, 2.0, 3, 6));
    return view;
}

KIT_SHOT_SCENARIO(chartBar, "chart/bar", "BarChart with two series and month labels") {
    auto* view = new BarChart;
    view->setTitle("Recordings per month");
    series(view, "2025", {12, 18, 9, 22, 30, 27, 35, 31, 24, 19, 16, 21}, kMonths);
    // Both series have twelve values for the twelve month labels, and the last 2026 value is
    // negative.
    series(view, "2026", {15, 21, 14, 25, 28, 33, 38, 36, 29, 23, 20, -4}, kMonths);
    return view;
}

KIT_SHOT_SCENARIO(chartBarReadout, "chart/bar-readout", "BarChart with the keyboard bar outlined and read out") {
    auto* view = new BarChart;
    view->setTitle("Recordings per month");
    series(view, "2025", {12, 18, 9, 22, 30, 27, 35, 31, 24, 19, 16, 21}, kMonths);
    series(view, "2026", {15, 21, 14, 25, 28, 33, 38, 36, 29, 23, 20, -4}, kMonths);
    // Same deferred setup as the line read-out: the cache is rebuilt first, then the current point
    // is set.
    QTimer::singleShot(0, view, [view] {
        view->rebuildCache();
        view->setCurrentPoint(1, 6);
    });
    return view;
}

KIT_SHOT_SCENARIO(chartHorizontalBar, "chart/horizontal-bar", "HorizontalBarChart of named rows") {
    auto* view = new HorizontalBarChart;
    view->setTitle("Dropped frames by source");
    view->setValueSuffix("%");
    // Five values paired with five row names.
    series(view, "Dropped", {4.2, 1.1, 7.8, 0.4, 2.6}, {"Camera 1", "Camera 2", "Screen", "Window", "Browser"});
    return view;
}

KIT_SHOT_SCENARIO(chartPie, "chart/pie", "PieChart with its share table") {
    auto* view = new PieChart;
    view->setTitle("Output time by scene");
    series(view, "Scenes", {42, 23, 15, 11, 9}, {"Interview", "Gameplay", "Break", "Intro", "Credits"});
    return view;
}

KIT_SHOT_SCENARIO(chartDonut, "chart/donut", "DonutChart with centre text") {
    auto* view = new DonutChart;
    view->setTitle("Storage");
    view->setSubtitle("Recordings folder");
    view->setCenterText("41%");
    view->setCenterCaption("of 1 TB used");
    series(view, "Storage", {180, 120, 64, 48}, {"Segments", "Exports", "Thumbnails", "Logs"});
    return view;
}

KIT_SHOT_SCENARIO(chartScatter, "chart/scatter", "ScatterChart with two series") {
    auto* view = new ScatterChart;
    view->setTitle("Latency against bitrate");
    QList<double> a;
    QList<double> b;
    for (int i = 0; i < 30; ++i) {
        // The formulas are deterministic and the x values are the indexes 0..29, so the point
        // clouds are the same on every run.
        a.append(20 + i * 1.5 + std::sin(i * 1.7) * 8);
        b.append(35 + i * 0.8 + std::cos(i * 1.3) * 10);
    }
    series(view, "Wired", a);
    series(view, "Wireless", b);
    return view;
}

KIT_SHOT_SCENARIO(chartSparkline, "chart/sparkline", "Sparkline of one series") {
    auto* view = new Sparkline;
    series(view, "Load", wave(48, 0.2, 5, 20));
    return view;
}

KIT_SHOT_SCENARIO(chartEmpty, "chart/empty", "LineChart without series") {
    auto* view = new LineChart;
    view->setTitle("Frames delivered");
    return view;
}

KIT_SHOT_SCENARIO(chartLoading, "chart/loading", "BarChart while loading") {
    auto* view = new BarChart;
    view->setTitle("Recordings per month");
    // Loading is switched on before the data is added. The data is four values against the twelve
    // month labels.
    view->setLoading(true);
    series(view, "2025", {12, 18, 9, 22}, kMonths);
    return view;
}

KIT_SHOT_SCENARIO(chartDonutWide, "chart/donut-wide", "DonutChart wide enough for its share table on the right") {
    auto* view = new DonutChart;
    // The fixed size overrides the view's own size hint, so render's frame grows to 672x392 before
    // scaling.
    view->setFixedSize(640, 360);
    view->setTitle("Output time by scene");
    view->setCenterText("6 h");
    view->setCenterCaption("this week");
    series(view, "Scenes", {42, 23, 15, 11, 9, 6, 4, 3, 2, 2, 1, 1, 1, 1},
           {"Interview", "Gameplay", "Break", "Intro", "Credits", "Q&A", "Sponsor", "Ads", "Replay", "Setup", "Outro"});
    return view;
}
