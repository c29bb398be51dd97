// Ranges, regions, hit testing, axes and the texts that name points and ranges.

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

#include "kit/charts/chart_scale.h"
#include "kit/charts/chart_view.h"
#include "kit/charts/chart_view_p.h"
#include "kit/core/painting.h"

namespace fluent::charts {

using namespace detail;

namespace {

// The y extremes of a series for its axis. An infinite value cannot be placed
// on an axis: the end it would take is the series' largest (or smallest)
// finite value instead. False when the series has no finite value.
bool axisExtremes(const ChartModel* model, double& lo, double& hi) {
    // Example: minimumY() reports -inf and the points are -inf, 2 and 5, so the scan below gives
    // lo = 2 while hi keeps 5. NaN values fail std::isfinite as well, so they are skipped like
    // infinities.
    lo = model->minimumY();
    hi = model->maximumY();
    if (std::isfinite(lo) && std::isfinite(hi)) return true;
    // The scan starts crossed (+inf low, -inf high) so the first finite value replaces both ends;
    // when no finite value turns up they stay crossed, and that is what the check below detects.
    double finiteLo = std::numeric_limits<double>::infinity();
    double finiteHi = -finiteLo;
    for (int row = 0, n = model->rowCount(); row < n; ++row) {
        const double y = model->point(row).y;
        if (!std::isfinite(y)) continue;
        finiteLo = std::min(finiteLo, y);
        finiteHi = std::max(finiteHi, y);
    }
    if (finiteLo > finiteHi) return false;
    // Only the infinite end is replaced; a finite end from the model is kept even when the scan
    // found a different value.
    if (!std::isfinite(lo)) lo = finiteLo;
    if (!std::isfinite(hi)) hi = finiteHi;
    return true;
}

// Negative widths are raised to zero before eliding, so a box that is too narrow gets an empty or
// ellipsis-only string.
QString elided(const QFont& font, const QString& text, double width) {
    return QFontMetricsF(font).elidedText(text, Qt::ElideRight, std::max(0.0, width));
}

}  // namespace

// Returns the explicit range when auto ranging is off; otherwise returns the union of every
// non-empty series' x extent, widened by half a band for band renderers and then passed through
// paddedRange. With no usable series the range stays 0..1.
std::pair<double, double> ChartView::computeXRange() const {
    if (!d->autoRange) return d->explicitXRange;
    double min = 0;
    double max = 1;
    int count = 0;
    // The first usable series replaces the 0..1 defaults outright, so the union never includes 0
    // or 1 unless the data does.
    bool first = true;
    for (const SeriesEntry& entry : d->series) {
        const ChartModel* model = entry.model;
        if (!model || model->rowCount() == 0) continue;
        if (first) {
            min = model->minimumX();
            max = model->maximumX();
            first = false;
        } else {
            min = std::min(min, model->minimumX());
            max = std::max(max, model->maximumX());
        }
        // The band count comes from the longest series, not from the number of series.
        count = std::max(count, model->rowCount());
    }
    // Example: x from 0 to 4 over 5 rows gives pad = 4/8 - 0/8 = 0.5, so the range becomes
    // -0.5..4.5 and the outer bands are as wide as the inner ones. The pad divides each end
    // separately, so max - min is never formed and cannot overflow when the ends are huge values
    // of opposite sign.
    if (d->renderer->usesBands() && count > 1) {
        // Half a band on each side.
        const double pad = max / (2.0 * (count - 1)) - min / (2.0 * (count - 1));
        // Each end moves only if the result stays finite, so a range at the edge of double keeps
        // that end unpadded.
        if (std::isfinite(min - pad)) min -= pad;
        if (std::isfinite(max + pad)) max += pad;
    }
    return paddedRange(min, max);
}

// Unions the finite y extents of all series, forces zero into the range for renderers that include
// it, pads the result, and rounds it to a nice range except for radial and sparkline layouts.
// Series with no finite y are ignored; with none left the range stays 0..1.
std::pair<double, double> ChartView::computeYRange() const {
    if (!d->autoYRange) return d->explicitYRange;
    double min = 0;
    double max = 1;
    bool first = true;
    for (const SeriesEntry& entry : d->series) {
        const ChartModel* model = entry.model;
        double lo = 0;
        double hi = 0;
        // A series whose y values are all infinite or NaN is skipped rather than stretching the
        // axis to infinity.
        if (!model || model->rowCount() == 0 || !axisExtremes(model, lo, hi)) continue;
        min = first ? lo : std::min(min, lo);
        max = first ? hi : std::max(max, hi);
        first = false;
    }
    if (d->renderer->includesZero()) {
        // The negated comparisons also catch NaN. Example: data from 3 to 8 gives min 0 and max 8,
        // while data from -5 to -2 gives -5 to 0.
        if (!(max > 0)) max = 0;
        if (!(min < 0)) min = 0;
    }
    std::tie(min, max) = paddedRange(min, max);
    const int family = d->renderer->layoutFamily();
    // Radial and sparkline layouts keep the padded range as computed, because they draw no value
    // gridlines for rounded values to line up with.
    if (family != kRadialFamily && family != kSparklineFamily) std::tie(min, max) = niceRange(min, max);
    return {min, max};
}

// Collects what the shared layout function needs (size, header texts, layout family, legend,
// series and row counts) and stores its result in the private state. paintAxes, paintLegend,
// paintHeader and hitTest read these rectangles, so this must run before them; rebuildCache calls
// it after the ranges are computed.
void ChartView::layoutRegions() {
    LayoutInput in;
    in.width = width();
    in.height = height();
    in.hasTitle = !d->title.isEmpty();
    in.hasSubtitle = !d->subtitle.isEmpty();
    in.family = d->renderer->layoutFamily();
    in.legendVisible = d->legendVisible;
    in.seriesCount = seriesCount();
    const ChartModel* first = seriesModel(0);
    // Row count of the first series only; a missing first model counts as zero rows.
    in.firstSeriesRows = first ? first->rowCount() : 0;
    const LayoutRegions regions = chartLayout(in);
    d->headerHeight = regions.headerHeight;
    d->plotRect = regions.plot;
    d->legendRect = regions.legend;
}

// Only a radial chart with a visible legend has a height that follows its width.
bool ChartView::hasHeightForWidth() const {
    return d->renderer->layoutFamily() == kRadialFamily && d->legendVisible;
}

int ChartView::heightForWidth(int width) const {
    // Every other layout reports its size hint's height whatever the width.
    if (!hasHeightForWidth()) return sizeHint().height();
    const ChartModel* first = seriesModel(0);
    return radialHeightForWidth(width, !d->title.isEmpty(), !d->subtitle.isEmpty(), first ? first->rowCount() : 0,
                                sizeHint().height());
}

ChartView::Hit ChartView::hitTest(const QPointF& position) const {
    Hit hit;
    // While loading, or for a point outside the plot, the default Hit is returned unchanged.
    if (d->loading || !d->plotRect.contains(position)) return hit;
    // Continuous charts pick the nearest x however far; others need 12 px.
    double best = d->renderer->isContinuous() ? std::numeric_limits<double>::max() : 144.0;
    // 144 is 12 squared, so candidate distances are compared as squared pixels. Each series'
    // renderer gets the best distance so far and reports a row only when it finds something
    // nearer.
    for (int i = 0; i < d->geometry.size(); ++i) {
        HitCandidate candidate{i, -1, -1, best};
        d->renderer->hitTest(position, d->geometry[i], candidate);
        // The strict comparison keeps the earlier series on a tie.
        if (candidate.row >= 0 && candidate.distance < best) {
            best = candidate.distance;
            hit = {i, candidate.row, candidate.endRow};
        }
    }
    return hit;
}

// The name of a geometry segment always comes from the first series, even when the segment belongs
// to another series.
QString ChartView::rangeLabel(const GeometrySegment& segment) const {
    if (d->series.isEmpty()) return {};
    const ChartModel* model = d->series.first().model;
    if (!model) return {};
    // A segment of at most one row is named by its row label, or by its formatted x value when the
    // label is empty.
    if (segment.endRow - segment.firstRow <= 1) {
        const QString label = model->label(segment.firstRow);
        return label.isEmpty() ? d->formatNumber(model->point(segment.firstRow).x) : label;
    }
    // Row numbers are shown 1-based and inclusive: a segment with firstRow 3 and endRow 7 reads
    // "Rows 4–7". Merged segments of non-band renderers read "Other".
    if (d->renderer->usesBands()) return tr("Rows %1–%2").arg(segment.firstRow + 1).arg(segment.endRow);
    return tr("Other");
}

// end is exclusive. An out-of-range first row, or a missing model, gives an empty string.
QString ChartView::describeRange(int series, int first, int end) const {
    const ChartModel* model = seriesModel(series);
    if (!model || first < 0 || first >= model->rowCount()) return {};
    // A single point reads "name · label: value" plus the value suffix; the name and separator are
    // dropped when the series has no name.
    if (end - first < 2) {
        const ChartPoint p = model->point(first);
        QString text;
        if (!model->name().isEmpty()) text = model->name() + QStringLiteral(" · ");
        const QString label = model->label(first);
        text += label.isEmpty() ? d->formatNumber(p.x) : label;
        return text + QStringLiteral(": ") + d->formatNumber(p.y) + d->valueSuffix;
    }
    // Radial merges show how many points they hold and their share as a percentage: rangeShare
    // 0.125 gives 12.5 before number formatting.
    if (d->renderer->layoutFamily() == kRadialFamily)
        return tr("Other (%1 points): %2%").arg(end - first).arg(d->formatNumber(model->rangeShare(first, end) * 100));
    // Any other multi-row range shows the x of its first and last row and the mean of its values.
    return tr("%1–%2: mean %3%4")
        .arg(d->formatNumber(model->point(first).x), d->formatNumber(model->point(end - 1).x),
             d->formatNumber(model->rangeMean(first, end)), d->valueSuffix);
}

// Bundles everything a renderer needs to build or paint one series: plot rect, ranges, pixel
// ratio, point budget, palette and theme colours. rebuildCache and paintEvent both call it, so it
// must be built from the same cached values for geometry and paint to agree.
RenderContext detail::ChartViewPrivate::renderContext(int seriesIndex) const {
    RenderContext c;
    c.plotRect = plotRect;
    c.xMin = xRange.first;
    c.xMax = xRange.second;
    c.yMin = yRange.first;
    c.yMax = yRange.second;
    // The ratio cached by rebuildCache is preferred; the live widget ratio is used only before the
    // first rebuild, while the cache is still 0.
    c.devicePixelRatio = cachedDevicePixelRatio > 0 ? cachedDevicePixelRatio : q->devicePixelRatioF();
    const int count = int(series.size());
    // The point budget is two samples per device pixel, capped by an equal share of
    // maximumPointCount per series and never below 16. Example: a 400 px plot at ratio 1.5 allows
    // 1200, and 4096 split over 3 series allows 1365, so 1200 is used.
    c.maxPoints =
        std::max(16, std::min(int(plotRect.width() * c.devicePixelRatio * 2), maximumPointCount / std::max(1, count)));
    c.series = seriesIndex;
    c.seriesCount = std::max(1, count);
    c.palette = palette;
    const ThemeColors& colors = q->themeColors();
    c.surfaceColor = colors.bgLayer;
    c.highContrast = q->effectiveTheme() == Theme::HighContrast;
    // In high contrast the track uses the divider stroke; otherwise it takes fixed greys for dark
    // and light themes.
    c.trackColor = c.highContrast ? colors.strokeDivider
                                  : (q->isDarkTheme() ? QColor(0x3B, 0x3B, 0x3B) : QColor(0xEC, 0xEC, 0xEC));
    return c;
}

// Draws value gridlines with their labels, then either band labels, evenly spaced x labels, or,
// for horizontal bars, category names and per-bar values. Radial and sparkline layouts and an
// empty plot get no axes.
void detail::ChartViewPrivate::paintAxes(QPainter& painter) const {
    const QRectF plot = plotRect;
    const int family = renderer->layoutFamily();
    if (plot.isEmpty() || family == kRadialFamily || family == kSparklineFamily) return;
    const ThemeColors& colors = q->themeColors();
    const QFont font = typographyFont(q->typography(Typography::FontRole::Caption));
    painter.setFont(font);
    const bool highContrast = q->effectiveTheme() == Theme::HighContrast;
    const bool dark = q->isDarkTheme();
    const ChartModel* first = series.isEmpty() ? nullptr : series.first().model.data();

    if (family != kHorizontalBarFamily) {
        // Antialiasing is turned off for the 1 px gridlines so they stay crisp, and turned back on
        // before any text is drawn.
        painter.setRenderHint(QPainter::Antialiasing, false);
        // Five lines at quarter steps from the bottom up; the bottom line (i = 0) is the baseline
        // and gets the stronger colour.
        for (int i = 0; i <= 4; ++i) {
            const double y = plot.bottom() - plot.height() * i / 4;
            QColor line = highContrast ? colors.strokeDivider
                          : i == 0     ? (dark ? QColor(0x68, 0x68, 0x68) : QColor(0xD1, 0xD1, 0xD1))
                                       : (dark ? QColor(0x3B, 0x3B, 0x3B) : QColor(0xEC, 0xEC, 0xEC));
            painter.setPen(QPen(line, 1, Qt::SolidLine));
            painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
            painter.setPen(colors.textSecondary);
            // Interpolates the y range: i = 0 gives yRange.first at the bottom and i = 4 gives
            // yRange.second at the top.
            const double value = (1 - i / 4.0) * yRange.first + (i / 4.0) * yRange.second;
            // Labels go in a 44 px column starting 8 px from the widget's left edge, right-aligned
            // toward the plot.
            painter.drawText(QRectF(8, y - 10, 44, 20), Qt::AlignRight | Qt::AlignVCenter, formatNumber(value));
        }
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(colors.textSecondary);
        // Band labels need built geometry; with none, only the gridlines are drawn.
        if (renderer->usesBands()) {
            if (geometry.isEmpty()) return;
            const QList<GeometrySegment>& segments = geometry.first().segments;
            const QList<GeometrySegment>& lastSegments = geometry.last().segments;
            // Roughly one label per 64 px. Example: 30 bands in a 500 px plot give 7 slots and a
            // stride of ceil(30/7) = 5, so bands 0, 5, 10 … 25 are labelled.
            const int slotCount = std::max(1, int(plot.width() / 64));
            const int stride = std::max(1, int(std::ceil(double(segments.size()) / slotCount)));
            for (qsizetype k = 0; k < segments.size(); k += stride) {
                double cx = segments[k].path.boundingRect().center().x();
                // With several series the label sits midway between the first and last series'
                // bars for the same band, which centres it under the group.
                if (geometry.size() > 1 && k < lastSegments.size())
                    cx = (cx + lastSegments[k].path.boundingRect().center().x()) / 2;
                painter.drawText(QRectF(cx - 30, plot.bottom() + 10, 60, 20), Qt::AlignCenter,
                                 elided(font, q->rangeLabel(segments[k]), 60));
            }
            return;
        }
        // Six intervals on plots of 480 px or more; otherwise one per 80 px, kept between 1 and 3.
        // A 300 px plot gets 3 intervals and 4 labels.
        const int count = plot.width() >= 480 ? 6 : std::max(1, std::min(int(plot.width() / 80), 3));
        for (int i = 0; i <= count; ++i) {
            const double t = double(i) / count;
            const double v = (1 - t) * xRange.first + t * xRange.second;
            QString text = formatNumber(v);
            // When the first series has data, a row label replaces the number; the row index is
            // capped at the last row, and an empty label keeps the number.
            if (first && first->rowCount() > 0) {
                const QString label = first->label(std::min(first->lowerBound(v), first->rowCount() - 1));
                if (!label.isEmpty()) text = label;
            }
            painter.drawText(QRectF(plot.left() + plot.width() * t - 32, plot.bottom() + 10, 64, 20), Qt::AlignCenter,
                             elided(font, text, 64));
        }
        return;
    }

    // Horizontal bars: category names on the left, values on the right.
    painter.setPen(colors.textSecondary);
    // Horizontal bars take their category names from the first series' segments only.
    if (geometry.isEmpty()) return;
    for (const GeometrySegment& segment : geometry.first().segments) {
        const double cy = segment.track.center().y();
        QString text = q->rangeLabel(segment);
        // Merged segments here show a bare inclusive 1-based row range such as "4–7" instead of
        // the text rangeLabel returns.
        if (segment.endRow - segment.firstRow > 1)
            text = QStringLiteral("%1–%2").arg(segment.firstRow + 1).arg(segment.endRow);
        painter.drawText(QRectF(24, cy - 10, 80, 20), Qt::AlignLeft | Qt::AlignVCenter, elided(font, text, 80));
    }
    // Values are drawn for every series' segments, right-aligned in a 56 px column just past the
    // plot's right edge.
    for (const SeriesGeometry& g : geometry) {
        for (const GeometrySegment& segment : g.segments) {
            const double cy = segment.track.center().y();
            painter.drawText(QRectF(plot.right() + 12, cy - 10, 56, 20), Qt::AlignRight | Qt::AlignVCenter,
                             elided(font, formatNumber(segment.value) + valueSuffix, 56));
        }
    }
}

}  // namespace fluent::charts
