/*
 * Computes the numeric ranges and pixel regions that a chart lays out before drawing. A degenerate
 * range is padded, and a real range is rounded outwards to grid steps. The widget's size, header
 * flags, layout family and legend settings become a header height plus plot and legend rectangles.
 * Every function here is pure: it takes values and returns values, with no shared state.
 */
#include "kit/charts/chart_scale.h"

#include <algorithm>
#include <cmath>

#include "kit/charts/chart_renderer.h"

namespace fluent::charts::detail {

// A range that already has width passes through unchanged, even an inverted one. Example: min =
// max = 200 gives pad = max(1, 10) = 10 and {190, 210}; min = max = 0 gives {-1, 1}.
std::pair<double, double> paddedRange(double min, double max) {
    if (min != max) return {min, max};
    const double pad = std::max(1.0, std::fabs(min) * 0.05);
    if (std::isfinite(min - pad)) min -= pad;
    if (std::isfinite(max + pad)) max += pad;
    return {min, max};
}

std::pair<double, double> niceRange(double min, double max) {
    const double g = max - min;
    if (!std::isfinite(g) || g <= 0) return {min, max};
    // h is the power of ten at or below a quarter of the span, so m = g / (4h) lies in [1, 10).
    // Example: span 0..87 gives g * 0.25 = 21.75, h = 10, m = 2.175, multiplier 5, step 50 and
    // range {0, 100}.
    const double h = std::pow(10.0, std::floor(std::log10(g * 0.25)));
    if (!std::isfinite(h) || h <= 0) return {min, max};
    const double m = g / (4 * h);
    const double multiplier = m <= 1 ? 1 : m <= 2 ? 2 : m <= 5 ? 5 : 10;
    const double step = multiplier * h;
    const double lo = std::floor(min / step) * step;
    const double hi = std::ceil(max / step) * step;
    // An end that overflows, or a result that is not a proper range, falls back to the input.
    if (std::isfinite(lo) && std::isfinite(hi) && lo < hi) return {lo, hi};
    return {min, max};
}

LayoutRegions chartLayout(const LayoutInput& in) {
    LayoutRegions out;
    const double W = in.width;
    const double H = in.height;
    // 24 for the base header, 28 more for a title, and 20 for a subtitle under a title or 16 for a
    // subtitle alone.
    out.headerHeight = 24 + (in.hasTitle ? 28 : 0) + (in.hasSubtitle ? (in.hasTitle ? 20 : 16) : 0);
    const QRectF inner = QRectF(0, 0, W, H).adjusted(4, 4, -4, -4);
    // Sparklines take the whole 4 px inset rectangle and get no legend; the header height is still
    // filled in.
    if (in.family == kSparklineFamily) {
        out.plot = inner;
        return out;
    }
    double top = out.headerHeight + 16;
    const double availableWidth = W - 48;
    QRectF plot;
    if (in.family == kRadialFamily) {
        // A radial legend lists at most 12 rows. g is the height left below the header, keeping 24
        // px at the bottom and never less than 32.
        const int rows = std::min(in.firstSeriesRows, 12);
        const double g = std::max(H - top - 24, 32.0);
        if (!in.legendVisible || rows == 0) {
            const double side = std::max(std::min(availableWidth, g), 24.0);
            plot = QRectF((W - side) / 2, (g - side) / 2 + top, side, side);
        } else if (W >= 520) {
            const double side = std::max(std::min({236.0, g, W * 0.43}), 32.0);
            plot = QRectF(40, (g - side) / 2 + top, side, side);
            const double tableHeight = rows * 36 + 32;
            out.legend = QRectF(plot.right() + 36, std::max((g - tableHeight) / 2, 0.0) + top,
                                std::max(W - plot.right() - 60, 32.0), std::min(tableHeight, g));
        } else {
            // Narrow radial charts stack vertically: the legend takes up to 48 % of g (32 px per
            // row plus 32), and the square gets what is left after a 20 px gap.
            const double u = std::min(g * 0.48, rows * 32.0 + 32);
            const double side = std::max(std::min({236.0, availableWidth, g - u - 20}), 24.0);
            plot = QRectF((W - side) / 2, top, side, side);
            out.legend = QRectF(24, top + side + 20, availableWidth, u);
        }
    } else {
        // Cartesian legends flow in 130 px cells and are capped at two rows of 24 px. Example:
        // width 676 leaves 628, which fits 4 per row, so 6 series give a 44 px legend.
        if (in.legendVisible && in.seriesCount > 0 && in.family != kHorizontalBarFamily) {
            const int perRow = std::max(1, int(availableWidth) / 130);
            const int legendRows = (in.seriesCount + perRow - 1) / perRow;
            out.legend = QRectF(24, top, availableWidth, std::min(legendRows, 2) * 24 - 4);
            top = out.legend.bottom() + 16;
        }
        if (in.family == kHorizontalBarFamily)
            plot = QRectF(120, top, std::max(W - 200, 24.0), std::max(H - top - 24, 24.0));
        else
            plot = QRectF(64, top + 18, std::max(W - 88, 24.0), std::max(H - top - 60, 24.0));
    }
    // Clipping to the inset keeps the plot inside the widget even when the minimum sizes above
    // exceed it.
    out.plot = plot.intersected(inner);
    return out;
}

// Example: w = 400 with a title and 5 rows gives max(420, 116 + 28 + min(352, 236) + 180) = 560.
int radialHeightForWidth(int w, bool hasTitle, bool hasSubtitle, int firstSeriesRows, int sizeHintHeight) {
    if (w > 519) return sizeHintHeight;
    return std::max(420, 116 + (hasTitle ? 28 : 0) + (hasSubtitle ? 20 : 0) + std::min(std::max(w - 48, 24), 236) +
                             std::min(firstSeriesRows, 12) * 36);
}

}  // namespace fluent::charts::detail
