#include "kit/charts/chart_scale.h"

#include <gtest/gtest.h>

#include <limits>

#include "kit/charts/chart_renderer.h"

using namespace fluent::charts::detail;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(ChartScale, PaddingAndNiceRoundingTable) {
    struct Case {
        double min, max, expectedMin, expectedMax;
    };
    // Each row: raw range -> padded (when empty) -> rounded to a 1-2-5 step.
    const Case cases[] = {
        {7, 7, 6, 8},              // pad 1, step 0.5 keeps (6, 8)
        {0, 47, 0, 60},            // step 20
        {0, 1, 0, 1},              // step 0.5
        {-3.2, 17.9, -10, 20},     // step 10
        {0.013, 0.087, 0, 0.1},    // step 0.02
        {100, 100, 95, 105},       // pad 5 % of 100
        {0, 0, -1, 1},             // pad 1, step 0.5
        {1000, 1030, 1000, 1030},  // step 10
        {-kInf, 5, -kInf, 5},      // not finite: left alone
    };
    for (const Case& c : cases) {
        auto [lo, hi] = paddedRange(c.min, c.max);
        std::tie(lo, hi) = niceRange(lo, hi);
        EXPECT_DOUBLE_EQ(lo, c.expectedMin) << c.min << " .. " << c.max;
        EXPECT_DOUBLE_EQ(hi, c.expectedMax) << c.min << " .. " << c.max;
    }
}

TEST(ChartScale, NormalizedPositionStaysFiniteOnHugeRanges) {
    EXPECT_DOUBLE_EQ(normalizedPosition(5, 0, 10), 0.5);
    EXPECT_DOUBLE_EQ(normalizedPosition(0, 0, 0), 0.5);
    EXPECT_NEAR(normalizedPosition(0, -1e308, 1e308), 0.5, 1e-12);
    EXPECT_NEAR(normalizedPosition(1e308, -1e308, 1e308), 1.0, 1e-12);
}

TEST(ChartScale, HeightForWidthTable) {
    struct Case {
        int width;
        bool title, subtitle;
        int rows, expected;
    };
    const Case cases[] = {
        {300, true, false, 5, 560},    // 116 + 28 + 236 + 5 x 36
        {300, true, true, 20, 832},    // rows count at most 12
        {100, false, false, 2, 420},   // never below 420
        {200, false, false, 8, 556},   // side 152
        {519, false, false, 12, 784},  // last width with the legend below
        {520, true, true, 12, 420},    // legend to the right: the size hint
    };
    for (const Case& c : cases)
        EXPECT_EQ(radialHeightForWidth(c.width, c.title, c.subtitle, c.rows, 420), c.expected) << c.width;
}

TEST(ChartScale, RegionsOfEachFamily) {
    LayoutInput in;
    in.width = 676;
    in.height = 420;
    in.seriesCount = 3;
    in.firstSeriesRows = 5;

    // Cartesian: one legend row under the header, the plot below it.
    LayoutRegions r = chartLayout(in);
    EXPECT_EQ(r.legend, QRectF(24, 40, 628, 20));
    EXPECT_EQ(r.plot, QRectF(64, 94, 588, 284));
    in.hasTitle = true;
    in.hasSubtitle = true;
    r = chartLayout(in);
    EXPECT_EQ(r.headerHeight, 72);
    EXPECT_EQ(r.legend.top(), 88);
    in.hasTitle = in.hasSubtitle = false;

    // Five series in a narrow chart: two legend rows at most.
    in.width = 348;
    in.seriesCount = 5;
    r = chartLayout(in);
    EXPECT_EQ(r.legend, QRectF(24, 40, 300, 44));

    // Horizontal bars: no series legend, room for names and values at the sides.
    in.width = 676;
    in.family = kHorizontalBarFamily;
    r = chartLayout(in);
    EXPECT_TRUE(r.legend.isNull());
    EXPECT_EQ(r.plot, QRectF(120, 40, 476, 356));

    // Radial: legend to the right from 520 px, below under it.
    in.family = kRadialFamily;
    in.width = 600;
    r = chartLayout(in);
    EXPECT_EQ(r.plot.left(), 40);
    EXPECT_GT(r.legend.left(), r.plot.right());
    in.width = 400;
    r = chartLayout(in);
    EXPECT_GT(r.legend.top(), r.plot.bottom());
    EXPECT_DOUBLE_EQ(r.plot.center().x(), 200);
    in.legendVisible = false;
    r = chartLayout(in);
    EXPECT_TRUE(r.legend.isNull());

    // Sparkline: everything but a 4 px margin.
    in.family = kSparklineFamily;
    in.width = 220;
    in.height = 56;
    EXPECT_EQ(chartLayout(in).plot, QRectF(4, 4, 212, 48));
}

}  // namespace
