// The cache rebuild and everything the chart paints, in paint order.

#include <QFontMetricsF>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <tuple>

#include "kit/charts/chart_palette.h"
#include "kit/charts/chart_view.h"
#include "kit/charts/chart_view_p.h"
#include "kit/core/painting.h"

namespace fluent::charts {

using namespace detail;

namespace {

QString elided(const QFont& font, const QString& text, double width) {
    return QFontMetricsF(font).elidedText(text, Qt::ElideRight, std::max(0.0, width));
}

QFont roleFont(const ChartView* view, Typography::FontRole role) {
    return typographyFont(view->typography(role));
}

// Cycles by series index: 0 solid, 1 dash, 2 dotted, then 3 solid again and 4 dashed.
Qt::PenStyle legendLineStyle(int series) {
    return series % 3 == 1 ? Qt::DashLine : series % 3 == 2 ? Qt::DotLine : Qt::SolidLine;
}

}  // namespace

// Recomputes everything paint needs, in dependency order: ranges, then regions, pixel ratio and
// palette, because renderContext reads all of them before any geometry is built. Geometry is built
// only when not loading and the plot is larger than 1 px each way; otherwise every series keeps
// empty geometry and drawnItems stays 0.
void ChartView::rebuildCache() {
    std::tie(d->xRange.first, d->xRange.second) = computeXRange();
    std::tie(d->yRange.first, d->yRange.second) = computeYRange();
    layoutRegions();
    d->cachedDevicePixelRatio = devicePixelRatioF();
    d->palette = buildSeriesPalette(effectiveTheme(), themeColors());
    // Clearing before resizing drops all old shapes, so a skipped series ends up with empty
    // geometry rather than a stale one.
    d->geometry.clear();
    d->geometry.resize(d->series.size());
    d->drawnItems = 0;
    if (!d->loading && d->plotRect.width() > 1 && d->plotRect.height() > 1) {
        for (int i = 0; i < d->series.size(); ++i) {
            const ChartModel* model = d->series[i].model;
            if (!model || model->rowCount() == 0) continue;
            d->geometry[i] = d->renderer->buildGeometry(d->renderContext(i), model);
            d->drawnItems += int(d->geometry[i].samples.size() + d->geometry[i].segments.size());
        }
    }
    d->layoutDirty = d->paintDirty = false;
    // The read-out refresh runs on the next event-loop turn, and the pending flag folds several
    // rebuilds in one turn into a single updateReadout call.
    if (d->keyboardReadout && !d->readoutRefreshPending) {
        d->readoutRefreshPending = true;
        QTimer::singleShot(0, this, [this] {
            d->readoutRefreshPending = false;
            updateReadout();
        });
    }
}

void ChartView::paintEvent(QPaintEvent*) {
    // A change of pixel ratio, such as moving to another screen, also forces a rebuild, since the
    // geometry was built for the old ratio.
    if ((d->layoutDirty && d->paintDirty) || d->cachedDevicePixelRatio != devicePixelRatioF()) rebuildCache();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const bool sparkline = d->renderer->layoutFamily() == kSparklineFamily;
    if (!sparkline) d->paintFrame(painter);
    // The opacity is set after the frame, so a disabled chart keeps a full-strength frame while
    // everything after it is dimmed.
    if (!isEnabled()) painter.setOpacity(0.45);
    if (!sparkline) {
        d->paintHeader(painter);
        d->paintAxes(painter);
        d->paintLegend(painter);
    }

    painter.save();
    const int family = d->renderer->layoutFamily();
    // Bands and radial charts clip exactly to the plot; other renderers get 4 px of slack so
    // markers and strokes on the plot edge are not cut.
    if (d->renderer->usesBands() || family == kRadialFamily)
        painter.setClipRect(d->plotRect);
    else
        painter.setClipRect(d->plotRect.adjusted(-4, -4, 4, 4));
    for (int i = 0; i < d->geometry.size(); ++i) {
        // Each series is painted inside its own save/restore so pen, brush or clip changes made by
        // the renderer do not reach the next series.
        painter.save();
        d->renderer->paintSeries(&painter, d->renderContext(i), d->geometry[i]);
        painter.restore();
    }
    painter.restore();

    // Everything from here is drawn over the series, with the focus ring last.
    d->paintCentreText(painter);
    if (!sparkline && (d->drawnItems == 0 || d->loading)) d->paintEmptyState(painter);
    d->paintHoverOverlay(painter);
    d->paintFocusRing(painter);
}

namespace detail {

void ChartViewPrivate::paintFrame(QPainter& painter) const {
    const ThemeColors& colors = q->themeColors();
    QColor stroke = q->effectiveTheme() == Theme::HighContrast ? colors.strokeCard
                    : q->isDarkTheme()                         ? QColor(0x40, 0x40, 0x40)
                                                               : QColor(0xE5, 0xE5, 0xE5);
    painter.setPen(QPen(stroke, 1));
    painter.setBrush(colors.bgLayer);
    const double radius = q->radiusTokens().overlay;
    // The half-pixel inset centres the 1 px stroke on pixel rows, keeping the border sharp and
    // inside the widget.
    painter.drawRoundedRect(QRectF(q->rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

void ChartViewPrivate::paintHeader(QPainter& painter) const {
    const ThemeColors& colors = q->themeColors();
    // 24 px margins on both sides; widgets narrower than 49 px get a zero-width text box.
    const double w = q->width() < 49 ? 0 : q->width() - 48;
    double top = 24;
    if (!title.isEmpty()) {
        const QFont font = roleFont(q, Typography::FontRole::Subtitle);
        painter.setFont(font);
        painter.setPen(colors.textPrimary);
        painter.drawText(QRectF(24, 24, w, 28), Qt::AlignLeft | Qt::AlignVCenter, elided(font, title, w));
        // With a title the subtitle moves down below it to y 56; without one it takes the title's
        // place at y 24.
        top = 56;
    }
    if (!subtitle.isEmpty()) {
        const QFont font = roleFont(q, Typography::FontRole::Caption);
        painter.setFont(font);
        painter.setPen(colors.textSecondary);
        painter.drawText(QRectF(24, top, w, 16), Qt::AlignLeft | Qt::AlignVCenter, elided(font, subtitle, w));
    }
}

void ChartViewPrivate::paintLegend(QPainter& painter) const {
    const QRectF legend = legendRect;
    if (legend.isEmpty()) return;
    const ThemeColors& colors = q->themeColors();
    const QFont caption = roleFont(q, Typography::FontRole::Caption);
    painter.setFont(caption);

    // Radial legends list the first series' segments with a swatch, a name and a share, under a
    // "Source"/"Share" header row.
    if (renderer->layoutFamily() == kRadialFamily) {
        if (series.isEmpty() || geometry.isEmpty()) return;
        painter.setPen(colors.textSecondary);
        const QRectF head(legend.left(), legend.top(), legend.width(), 20);
        painter.drawText(head, Qt::AlignLeft | Qt::AlignVCenter, ChartView::tr("Source"));
        painter.drawText(head, Qt::AlignRight | Qt::AlignVCenter, ChartView::tr("Share"));
        const QList<GeometrySegment>& segments = geometry.first().segments;
        const double n = std::max<qsizetype>(1, segments.size());
        // Rows divide the space below the 28 px header, kept between 16 and 36 px. Example: a 228
        // px legend with 5 segments gives 200/5 = 40, capped to 36.
        const double step = std::min(std::max((legend.height() - 28) / n, 16.0), 36.0);
        const QFont strong = roleFont(q, Typography::FontRole::BodyStrong);
        for (qsizetype i = 0; i < segments.size(); ++i) {
            const GeometrySegment& segment = segments[i];
            const double y = legend.top() + 28 + i * step;
            painter.setPen(Qt::NoPen);
            painter.setBrush(colourAt(segment.colorIndex));
            painter.drawRoundedRect(QRectF(legend.left(), y + 6, 8, 8), 2, 2);
            painter.setPen(colors.textPrimary);
            // 80 px is left for the 20 px swatch area and the 60 px share column.
            const double textWidth = std::max(0.0, legend.width() - 80);
            painter.drawText(QRectF(legend.left() + 20, y, legend.width() - 80, 20), Qt::AlignLeft | Qt::AlignVCenter,
                             elided(caption, q->rangeLabel(segment), textWidth));
            // The share is drawn in the strong font, and the caption font is restored for the next
            // row's name.
            painter.setFont(strong);
            painter.drawText(QRectF(legend.right() - 60, y, 60, 20), Qt::AlignRight | Qt::AlignVCenter,
                             formatShare(segment.value));
            painter.setFont(caption);
        }
        return;
    }

    // Series legends use 130 px slots, one row, or two when the legend is taller than 24 px.
    const int perRow = std::max(1, int(legend.width()) / 130);
    const int slotCount = perRow * (legend.height() > 24 ? 2 : 1);
    const int count = int(series.size());
    const int shown = std::min(count, slotCount);
    const bool mirrored = q->layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < shown; ++i) {
        int column = i % perRow;
        // In right-to-left layouts the columns are filled from the right.
        if (mirrored) column = perRow - column - 1;
        const double x = legend.left() + column * 130;
        const double y = legend.top() + (i / perRow) * 24;
        QString text;
        // When the series do not fit, the last slot counts itself and all series after it.
        // Example: 10 series and 6 slots show five names and then "+5 series".
        if (slotCount < count && i == shown - 1) {
            text = ChartView::tr("+%1 series").arg(count - i);
        } else {
            const QColor colour = colourAt(i);
            // The renderer picks the marker: 1 draws a small rounded block, 2 a dot, anything else
            // a short line whose dash style follows the series index.
            switch (renderer->legendMarker()) {
                case 1:
                    painter.setPen(Qt::NoPen);
                    painter.setBrush(colour);
                    painter.drawRoundedRect(QRectF(x + 2, y + 5, 12, 10), 2, 2);
                    break;
                case 2:
                    painter.setPen(Qt::NoPen);
                    painter.setBrush(colour);
                    painter.drawEllipse(QPointF(x + 8, y + 10), 3.5, 3.5);
                    break;
                default:
                    painter.setPen(QPen(colour, 2, legendLineStyle(i)));
                    painter.drawLine(QPointF(x, y + 10), QPointF(x + 16, y + 10));
                    break;
            }
            const ChartModel* model = series[i].model;
            text = model ? model->name() : QString();
        }
        painter.setPen(colors.textSecondary);
        painter.drawText(QRectF(x + 24, y, 98, 20), Qt::AlignLeft | Qt::AlignVCenter, elided(caption, text, 98));
    }
}

void ChartViewPrivate::paintCentreText(QPainter& painter) const {
    // Centre text is drawn only when the renderer leaves a hole (ratio above zero), there are
    // drawn items, and the chart is not loading.
    const double ratio = renderer->innerRadiusRatio();
    if (!(ratio > 0) || loading || drawnItems <= 0) return;
    const ThemeColors& colors = q->themeColors();
    // The text box is the hole's width less 20 px, floored at 0. Example: a 300 px plot with ratio
    // 0.6 gives 160 px.
    const double w = std::max(0, int(plotRect.width() * ratio - 20));
    const QPointF c = plotRect.center();
    const QFont title = roleFont(q, Typography::FontRole::Title);
    painter.setFont(title);
    painter.setPen(colors.textPrimary);
    painter.drawText(QRectF(c.x() - w / 2, c.y() - 30, w, 36), Qt::AlignCenter, elided(title, centerText, w));
    const QFont caption = roleFont(q, Typography::FontRole::Caption);
    painter.setFont(caption);
    painter.setPen(colors.textSecondary);
    painter.drawText(QRectF(c.x() - w / 2, c.y() + 8, w, 20), Qt::AlignCenter, elided(caption, centerCaption, w));
}

void ChartViewPrivate::paintEmptyState(QPainter& painter) const {
    const ThemeColors& colors = q->themeColors();
    painter.setFont(roleFont(q, Typography::FontRole::BodyStrong));
    painter.setPen(colors.textPrimary);
    // The two lines sit 14 px above and below the plot's centre; the wording depends on whether
    // the chart is loading or simply empty.
    painter.drawText(plotRect.translated(0, -14), Qt::AlignCenter,
                     loading ? ChartView::tr("Preparing data") : ChartView::tr("No data yet"));
    painter.setFont(roleFont(q, Typography::FontRole::Caption));
    painter.setPen(colors.textSecondary);
    painter.drawText(
        plotRect.translated(0, 14), Qt::AlignCenter,
        loading ? ChartView::tr("The chart will appear when ready.") : ChartView::tr("Add a series to see it here."));
}

void ChartViewPrivate::paintHoverOverlay(QPainter& painter) const {
    // The read-out content is rebuilt on every paint; no rows means nothing is hovered or
    // selected, and nothing is drawn.
    const ReadoutContent content = buildReadoutContent();
    if (content.rows.isEmpty()) return;
    const ThemeColors& colors = q->themeColors();
    painter.save();
    painter.setClipRect(plotRect);
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (content.highlight.isEmpty()) {
        // In point mode, continuous charts other than sparklines get a dashed vertical guide
        // through the anchor.
        if (renderer->isContinuous() && renderer->layoutFamily() != kSparklineFamily) {
            painter.setPen(QPen(colors.textTertiary, 1, Qt::DashLine));
            painter.drawLine(QPointF(content.anchor.x(), plotRect.top()),
                             QPointF(content.anchor.x(), plotRect.bottom()));
        }
        // Markers are outlined in the surface colour, which separates them from the line beneath.
        painter.setPen(QPen(colors.bgLayer, 2));
        for (qsizetype i = 0; i < content.markers.size(); ++i) {
            painter.setBrush(i < content.rows.size() ? content.rows[i].colour : colors.accentDefault);
            painter.drawEllipse(content.markers[i], 4.5, 4.5);
        }
    } else {
        painter.setPen(QPen(colors.textPrimary, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(content.highlight);
    }
    painter.restore();
}

void ChartViewPrivate::paintFocusRing(QPainter& painter) const {
    // The ring shows only when the widget has focus, is enabled, and focusVisual is set.
    if (!q->hasFocus() || !q->isEnabled() || !focusVisual) return;
    // The opacity is reset because a disabled paint may have left it at 0.45.
    painter.setOpacity(1.0);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(q->themeColors().accentDefault, 2));
    const double radius = q->radiusTokens().overlay;
    painter.drawRoundedRect(QRectF(q->rect()).adjusted(2, 2, -2, -2), radius, radius);
}

}  // namespace detail

}  // namespace fluent::charts
