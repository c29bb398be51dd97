// Geometry of every renderer, built through the view's cache rebuild.

#include "kit/charts/chart_renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "tests/kit/charts/chart_test_support.h"

using fluent::charts::ChartModel;
using fluent::charts::ChartPoint;
using fluent::charts::ChartView;
using namespace fluent::charts::detail;
using namespace charttest;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The traits as the view shows them, for five rows at x 0..4 with y 12..17:
// bands pad x by half a band, zero-including types stretch y down to 0, the
// cartesian families round y to a nice step (radial and sparkline keep it), and
// the family decides where the plot sits.
TEST(ChartRenderers, TraitsOfEveryTypeAsTheViewShowsThem) {
    // plotLeft is the expected pixel left of the plot rect in the default built view, and -1 asks
    // for a square plot instead; continuous, marker and ratio are compared against the renderer
    // itself.
    struct Row {
        ChartView::ChartType type;
        std::pair<double, double> x, y;
        int plotLeft;  // -1: a square plot (radial)
        // Seen only in painting and hit testing:
        bool continuous;
        int marker;
        double ratio;
    };
    const Row rows[] = {
        {ChartView::Line, {0, 4}, {12, 18}, 64, true, 0, 0},
        {ChartView::Area, {0, 4}, {0, 20}, 64, true, 0, 0},
        {ChartView::Bar, {-0.5, 4.5}, {0, 20}, 64, false, 1, 0},
        {ChartView::HorizontalBar, {-0.5, 4.5}, {0, 20}, 120, false, 1, 0},
        {ChartView::Pie, {0, 4}, {12, 17}, -1, false, 0, 0},
        {ChartView::Donut, {0, 4}, {12, 17}, -1, false, 0, 0.72},
        {ChartView::Scatter, {0, 4}, {12, 18}, 64, false, 2, 0},
        {ChartView::Sparkline, {0, 4}, {12, 17}, 4, true, 0, 0},
    };
    // Each row builds its own model and view, so no cached ranges carry over between types.
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.type));
        auto model = modelOf(pointsOf({12, 14, 13, 17, 15}));
        auto view = builtView(row.type, {model.get()});
        EXPECT_EQ(view->computeXRange(), row.x);
        EXPECT_EQ(view->computeYRange(), row.y);
        const QRectF plot = view->plotRect();
        if (row.plotLeft < 0)
            EXPECT_EQ(plot.width(), plot.height());
        else
            EXPECT_EQ(plot.left(), row.plotLeft);
        // createRenderer takes the ChartType as an int over eight types, so 8 and -1 give no
        // renderer.
        const auto r = createRenderer(int(row.type));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->isContinuous(), row.continuous);
        EXPECT_EQ(r->legendMarker(), row.marker);
        EXPECT_EQ(r->innerRadiusRatio(), row.ratio);
    }
    EXPECT_FALSE(createRenderer(8));
    EXPECT_FALSE(createRenderer(-1));
}

TEST(ChartRenderers, GeometryCountsOfEveryTypeForOneSeries) {
    struct Counts {
        int lines, markers, samples, segments;
    };
    // Six rows with a gap at row 2: polylines in two runs, one bar or slice per valued row.
    const Counts expected[] = {
        {3, 0, 5, 0},  // Line
        {3, 0, 5, 0},  // Area
        {0, 0, 0, 5},  // Bar
        {0, 0, 0, 5},  // HorizontalBar
        {0, 0, 0, 5},  // Pie
        {0, 0, 0, 5},  // Donut
        {0, 0, 5, 0},  // Scatter
        {3, 0, 5, 0},  // Sparkline
    };
    // The gap at row 2 leaves five valued rows, so each type has five samples or five segments.
    auto model = modelOf(pointsOf({1, 2, kNaN, 4, 5, 6}));
    for (int type = 0; type < 8; ++type) {
        auto view = builtView(ChartView::ChartType(type), {model.get()});
        const SeriesGeometry& g = view->geometryForTesting(0);
        EXPECT_EQ(g.lines.size(), expected[type].lines) << type;
        EXPECT_EQ(g.markers.size(), expected[type].markers) << type;
        EXPECT_EQ(g.samples.size(), expected[type].samples) << type;
        EXPECT_EQ(g.segments.size(), expected[type].segments) << type;
        // drawnItemsForTesting counts samples plus segments, never lines or markers.
        EXPECT_EQ(view->drawnItemsForTesting(), expected[type].samples + expected[type].segments) << type;
    }
}

TEST(ChartRenderers, PolylineRunsBreakAtGapsAndLoneRowsBecomeDots) {
    struct Case {
        QList<double> ys;
        int lines, markers, samples;
    };
    const Case cases[] = {
        {{1, 2, 3, kNaN, 5, 6}, 3, 0, 5},        // two polylines
        {{1, 2, kNaN, 4, kNaN, 6, 7}, 2, 1, 5},  // the lone 4 is a dot
        {{1, kInf, 3}, 0, 2, 2},                 // an infinite value is a break too
        {{kNaN, kNaN}, 0, 0, 0},
    };
    // Samples count the finite rows: 5, 5, 2 and 0 for the four cases.
    for (const Case& c : cases) {
        auto model = modelOf(pointsOf(c.ys));
        auto view = builtView(ChartView::Line, {model.get()});
        const SeriesGeometry& g = view->geometryForTesting(0);
        EXPECT_EQ(g.lines.size(), c.lines);
        EXPECT_EQ(g.markers.size(), c.markers);
        EXPECT_EQ(g.samples.size(), c.samples);
    }
}

TEST(ChartRenderers, OneRowIsADotInTheMiddleOfPaddedRanges) {
    // A single point at (3, 5) gets both ranges padded by 1 each way, [2, 4] and [4, 6], which
    // puts its marker at the plot centre.
    auto model = modelOf({{3, 5}});
    auto view = builtView(ChartView::Line, {model.get()});
    EXPECT_EQ(view->xRange(), std::pair(2.0, 4.0));
    EXPECT_EQ(view->yRange(), std::pair(4.0, 6.0));
    const SeriesGeometry& g = view->geometryForTesting(0);
    ASSERT_EQ(g.markers.size(), 1);
    EXPECT_EQ(g.lines.size(), 0);
    EXPECT_EQ(g.markers[0], view->plotRect().center());
}

TEST(ChartRenderers, ScatterKeepsSamplesOnly) {
    auto model = modelOf(pointsOf({1, 4, 2, kNaN, 3}));
    auto view = builtView(ChartView::Scatter, {model.get()});
    const SeriesGeometry& g = view->geometryForTesting(0);
    // Scatter keeps one sample per finite row, so the NaN at row 3 leaves 4, with no lines or
    // markers.
    EXPECT_EQ(g.samples.size(), 4);
    EXPECT_TRUE(g.lines.isEmpty());
    EXPECT_TRUE(g.markers.isEmpty());
}

// A million rows of a slow sine, lifted by 5 every 997th row, must decimate to between 100 samples
// and two per pixel of plot width.
TEST(ChartRenderers, LineGeometryIsBoundedByThePlotNotThePointCount) {
    QList<ChartPoint> points;
    for (int i = 0; i < 1000000; ++i) points.append({double(i), std::sin(i * 0.001) + (i % 997 == 0 ? 5 : 0)});
    auto model = modelOf(points);
    auto view = builtView(ChartView::Line, {model.get()});
    const int maxPoints = int(view->plotRect().width() * 2);
    const SeriesGeometry& g = view->geometryForTesting(0);
    EXPECT_GT(g.samples.size(), 100);
    EXPECT_LE(g.samples.size(), maxPoints);
    EXPECT_EQ(view->drawnItemsForTesting(), g.samples.size());
}

// For 20 equal rows, slices 0..10 take one row each, and slice 11 gathers rows 11..19 (endRow 20
// is exclusive). That slice holds 9/20 of the total and takes colour index 11.
TEST(ChartRenderers, PieGathersRowsFromTheTwelfthSliceOn) {
    QList<double> ys(20, 1.0);
    auto model = modelOf(pointsOf(ys));
    auto view = builtView(ChartView::Pie, {model.get()});
    const QList<GeometrySegment>& slices = view->geometryForTesting(0).segments;
    ASSERT_EQ(slices.size(), 12);
    EXPECT_EQ(slices.last().firstRow, 11);
    EXPECT_EQ(slices.last().endRow, 20);
    EXPECT_DOUBLE_EQ(slices.last().value, 9.0 / 20);
    EXPECT_EQ(slices.last().colorIndex, 11);

    // One row: a full circle without a gap.
    auto one = modelOf({{0, 4}});
    auto single = builtView(ChartView::Pie, {one.get()});
    ASSERT_EQ(single->geometryForTesting(0).segments.size(), 1);
    const QPainterPath& disc = single->geometryForTesting(0).segments[0].path;
    const QPointF c = single->plotRect().center();
    // Points 2 px inside the radius, every 15 degrees, must all fall in the disc, so no angular
    // gap is left.
    const double r = std::min(single->plotRect().width(), single->plotRect().height()) / 2 - 2;
    for (int deg = 0; deg < 360; deg += 15)
        EXPECT_TRUE(disc.contains(
            c + QPointF(r * std::cos(deg * std::numbers::pi / 180), r * std::sin(deg * std::numbers::pi / 180))))
            << deg;
}

TEST(ChartRenderers, DonutSlicesAreRingsAndNonPositiveRowsHaveNoSlice) {
    auto model = modelOf(pointsOf({3, -2, 0, 1}));
    auto view = builtView(ChartView::Donut, {model.get()});
    const QList<GeometrySegment>& slices = view->geometryForTesting(0).segments;
    // -2 and 0 get no slice, leaving rows 0 and 3; row 0 holds 3 of the positive total 4, hence
    // 0.75.
    ASSERT_EQ(slices.size(), 2);
    EXPECT_EQ(slices[0].firstRow, 0);
    EXPECT_EQ(slices[1].firstRow, 3);
    EXPECT_DOUBLE_EQ(slices[0].value, 0.75);
    const QPointF c = view->plotRect().center();
    const double side = std::min(view->plotRect().width(), view->plotRect().height());
    // Slice 0 covers the right of 12 o'clock: inside the ring it is hit, in the hole not.
    EXPECT_TRUE(slices[0].path.contains(c + QPointF(side * 0.43, 0)));
    EXPECT_FALSE(slices[0].path.contains(c + QPointF(side * 0.3, 0)));
    EXPECT_FALSE(slices[0].path.contains(c));
}

// ys cycles through 0..19, so each 20-row bucket averages (0 + 19) / 2 = 9.5.
TEST(ChartRenderers, BarsAverageBucketsOfRows) {
    QList<double> ys;
    for (int i = 0; i < 1000; ++i) ys.append(i % 20);
    auto model = modelOf(pointsOf(ys));
    // A 488 px view has a 400 px plot: 50 bars of 20 rows.
    auto view = builtView(ChartView::Bar, {model.get()}, QSize(488, 420));
    ASSERT_EQ(view->plotRect().width(), 400);
    const QList<GeometrySegment>& bars = view->geometryForTesting(0).segments;
    ASSERT_EQ(bars.size(), 50);
    for (const GeometrySegment& bar : bars) {
        EXPECT_EQ(bar.endRow - bar.firstRow, 20);
        EXPECT_DOUBLE_EQ(bar.value, 9.5);
    }
}

TEST(ChartRenderers, NegativeBarsGrowDownFromZero) {
    auto model = modelOf(pointsOf({-5, 10}));
    auto view = builtView(ChartView::Bar, {model.get()});
    const QList<GeometrySegment>& bars = view->geometryForTesting(0).segments;
    ASSERT_EQ(bars.size(), 2);
    const auto [yMin, yMax] = view->yRange();
    // zero is the pixel y of value 0, mapped through yRange into the plot from its bottom upwards.
    const double zero = view->plotRect().bottom() - normalizedPosition(0, yMin, yMax) * view->plotRect().height();
    const QRectF down = bars[0].path.boundingRect();
    const QRectF up = bars[1].path.boundingRect();
    EXPECT_NEAR(down.top(), zero, 0.01);
    EXPECT_GT(down.bottom(), zero);
    // The positive bar sits on zero and the negative one hangs from it.
    EXPECT_NEAR(up.bottom(), zero, 0.01);
    // Rounded at the free end only: the base corners are square.
    EXPECT_TRUE(bars[0].path.contains(down.topLeft() + QPointF(0.2, 0.2)));
    EXPECT_FALSE(bars[0].path.contains(down.bottomLeft() + QPointF(0.2, -0.2)));
}

// With two series, each bar's track spans the full plot width, and every bar takes its series
// index as colour index.
TEST(ChartRenderers, HorizontalBarsSitOnFullWidthTracks) {
    auto a = modelOf(pointsOf({4, 8, 2}), "a");
    auto b = modelOf(pointsOf({1, 2, 3}), "b");
    auto view = builtView(ChartView::HorizontalBar, {a.get(), b.get()});
    for (int s = 0; s < 2; ++s) {
        const QList<GeometrySegment>& bars = view->geometryForTesting(s).segments;
        ASSERT_EQ(bars.size(), 3);
        for (const GeometrySegment& bar : bars) {
            EXPECT_EQ(bar.track.left(), view->plotRect().left());
            EXPECT_EQ(bar.track.width(), view->plotRect().width());
            EXPECT_EQ(bar.colorIndex, s);
        }
    }
    // The longest value reaches furthest right.
    EXPECT_GT(view->geometryForTesting(0).segments[1].path.boundingRect().right(),
              view->geometryForTesting(0).segments[0].path.boundingRect().right());
}

TEST(ChartRenderers, HitTestingBarsAndLines) {
    auto model = modelOf(pointsOf({4, 8, 2, 6}));
    auto bars = builtView(ChartView::Bar, {model.get()});
    const QList<GeometrySegment>& segments = bars->geometryForTesting(0).segments;
    const ChartView::Hit inside = bars->hitTest(segments[1].path.boundingRect().center());
    EXPECT_EQ(inside.series, 0);
    EXPECT_EQ(inside.row, 1);
    EXPECT_EQ(inside.endRow, 2);
    // endRow is exclusive, so bar 1 reports rows [1, 2); a point between bars 1 and 2, 2 px above
    // the plot bottom, hits nothing.
    const double between = (segments[1].path.boundingRect().right() + segments[2].path.boundingRect().left()) / 2;
    EXPECT_FALSE(bars->hitTest(QPointF(between, bars->plotRect().bottom() - 2)).isValid());

    // A line picks the sample nearest in x, however far away vertically.
    auto line = builtView(ChartView::Line, {model.get()});
    const QList<GeometrySample>& samples = line->geometryForTesting(0).samples;
    // The point is 3 px right of sample 2 and at the very top of the plot, and still hits row 2.
    const ChartView::Hit hit = line->hitTest(QPointF(samples[2].position.x() + 3, line->plotRect().top() + 1));
    EXPECT_EQ(hit.row, 2);
    EXPECT_FALSE(line->hitTest(QPointF(1, 1)).isValid());  // outside the plot
}

TEST(ChartRenderers, AnInfiniteValueNeverSpoilsASliceABarOrTheAxis) {
    auto model = modelOf(pointsOf({1, kInf, 3, -kInf, 4}));
    auto pie = builtView(ChartView::Pie, {model.get()});
    const QList<GeometrySegment>& slices = pie->geometryForTesting(0).segments;
    // Only the finite rows 1, 3 and 4 get slices, and their shares add up to 1.
    ASSERT_EQ(slices.size(), 3);
    EXPECT_DOUBLE_EQ(slices[0].value + slices[1].value + slices[2].value, 1.0);

    auto bars = builtView(ChartView::Bar, {model.get()});
    EXPECT_EQ(bars->geometryForTesting(0).segments.size(), 3);  // rows 1 and 3 have no mean of their own

    auto line = builtView(ChartView::Line, {model.get()});
    EXPECT_EQ(line->yRange(), std::pair(1.0, 4.0));  // the finite values
    // Each finite row sits alone between infinite breaks, so all three become dots.
    EXPECT_EQ(line->geometryForTesting(0).markers.size(), 3);
}

}  // namespace
