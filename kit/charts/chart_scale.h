#pragma once

// The chart's pure geometry: range padding and nice rounding, the header,
// legend and plot regions and the height-for-width rule of radial charts.

#include <QRectF>
#include <utility>

namespace fluent::charts::detail {

// Widens an empty range (min == max) by max(1, 5 % of |min|) on each side;
// each end moves only when the result stays finite.
std::pair<double, double> paddedRange(double min, double max);

// Rounds a range outwards to a multiple of a 1-2-5 step chosen for about four
// grid intervals; the range is kept when rounding would not stay finite.
std::pair<double, double> niceRange(double min, double max);

struct LayoutInput {
    double width = 0;
    double height = 0;
    bool hasTitle = false;
    bool hasSubtitle = false;
    int family = 0;
    bool legendVisible = true;
    int seriesCount = 0;
    int firstSeriesRows = 0;  // rows of the first series' model, 0 without one
};

struct LayoutRegions {
    double headerHeight = 24;
    QRectF plot;
    QRectF legend;  // null when there is none
};

LayoutRegions chartLayout(const LayoutInput& input);

// The height a radial chart with its legend below needs at width w; for wider
// charts (legend to the right) the size hint's height.
int radialHeightForWidth(int w, bool hasTitle, bool hasSubtitle, int firstSeriesRows, int sizeHintHeight);

}  // namespace fluent::charts::detail
