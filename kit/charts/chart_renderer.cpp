/*
 * Turns one series' model rows into pixel geometry and paints it, per chart type. Each chart type
 * is a row of kRenderers holding traits, a geometry builder and a painter; createRenderer wraps
 * that row in a TableRenderer. Builders map data into the plot rect with toPixel. Lines yield
 * samples, line segments and markers for lone points; bars and radial charts yield filled segments
 * that carry their row range, colour index and value. hitTest, and the view's read-out, later look
 * rows up in this same geometry.
 */
#include "kit/charts/chart_renderer.h"

#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <tuple>

#include "kit/charts/chart_model.h"

namespace fluent::charts::detail {

// Wraps any index, negatives too. With 4 colours, index −1 gives ((−1 % 4) + 4) % 4 = 3; an empty
// palette gives black.
QColor RenderContext::colorAt(int index) const {
    if (palette.isEmpty()) return QColor(Qt::black);
    const int size = int(palette.size());
    return palette[((index % size) + size) % size];
}

double normalizedPosition(double v, double min, double max) {
    const double s = std::max({std::fabs(min), std::fabs(max), 1.0});
    const double r = max / s - min / s;
    return r > 0 ? (v / s - min / s) / r : 0.5;
}

// y is measured up from the plot's bottom edge, since pixel y grows downwards.
QPointF toPixel(const RenderContext& context, double x, double y) {
    const QRectF& plot = context.plotRect;
    return {plot.left() + normalizedPosition(x, context.xMin, context.xMax) * plot.width(),
            plot.bottom() - normalizedPosition(y, context.yMin, context.yMax) * plot.height()};
}

namespace {

bool finitePoint(const QPointF& p) {
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// The rows whose x lies in the visible x range.
std::pair<int, int> visibleRows(const RenderContext& context, const ChartModel* model) {
    const int lo = model->lowerBound(context.xMin);
    // hi is never below lo, so the row range is never negative.
    const int hi = std::max(lo, model->upperBound(context.xMax));
    return {lo, hi};
}

}  // namespace

SeriesGeometry buildPolyline(const RenderContext& context, const ChartModel* model) {
    SeriesGeometry g;
    if (!model || model->rowCount() == 0) return g;
    const auto [lo, hi] = visibleRows(context, model);
    // One row beyond each edge, so the line runs out of the plot instead of stopping short.
    const QList<int> indices =
        model->sampleIndices(std::max(lo - 1, 0), std::min(hi + 1, model->rowCount()), context.maxPoints);
    g.samples.reserve(indices.size());
    g.lines.reserve(indices.size());
    QPointF previous;
    bool hasPoint = false;
    bool hasSegment = false;
    // A run that ended with one point and no line leaves a marker, so an isolated point stays
    // visible.
    auto endRun = [&] {
        if (hasPoint && !hasSegment) g.markers.append(previous);
        hasPoint = hasSegment = false;
    };
    for (int row : indices) {
        // A negative index ends the current run, so no line bridges it.
        if (row < 0) {
            endRun();
            continue;
        }
        const ChartPoint p = model->point(row);
        const QPointF pixel = toPixel(context, p.x, p.y);
        // A non-finite pixel ends the run the same way.
        if (!finitePoint(pixel)) {
            endRun();
            continue;
        }
        if (hasPoint) {
            g.lines.append(QLineF(previous, pixel));
            hasSegment = true;
        }
        g.samples.append({pixel, row, p.x, p.y});
        previous = pixel;
        hasPoint = true;
    }
    endRun();
    return g;
}

// Rounds the corners with a radius of at most 4 and half the smaller side. It then overlays a
// plain strip of that radius on the baseline side, so only the end away from the baseline stays
// rounded; simplified merges the two.
QPainterPath barPath(const QRectF& rect, bool horizontal, bool positive) {
    const double r = std::min({4.0, rect.width() / 2, rect.height() / 2});
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addRoundedRect(rect, r, r);
    if (horizontal)
        path.addRect(QRectF(positive ? rect.left() : rect.right() - r, rect.top(), r, rect.height()));
    else
        path.addRect(QRectF(rect.left(), positive ? rect.bottom() - r : rect.top(), rect.width(), r));
    return path.simplified();
}

// Visible rows grouped into at most one bar per `pixelsPerBar` of `extent` (and
// per series), each bar the mean of its bucket.
struct BarBuckets {
    int lo = 0;
    int hi = 0;
    int seriesCount = 1;
    int maxBars = 1;
    int rowsPerBar = 1;

    // bars rounds up: 100 rows at 3 rows per bar make 34 bars.
    int rows() const { return hi - lo; }
    int bars() const { return (rows() + rowsPerBar - 1) / rowsPerBar; }
    // f(bucket index, first row, end row, mean) for every bucket with a finite mean.
    template <typename F>
    void forEach(const ChartModel* model, F&& f) const {
        int k = 0;
        // The last bucket may be shorter. A non-finite mean is skipped, but k still advances, so
        // the following buckets keep their positions.
        for (int e = lo; e < hi; e += rowsPerBar, ++k) {
            const int end = std::min(e + rowsPerBar, hi);
            const double v = model->rangeMean(e, end);
            if (std::isfinite(v)) f(k, e, end, v);
        }
    }
};

BarBuckets barBuckets(const RenderContext& context, const ChartModel* model, double extent, int pixelsPerBar) {
    BarBuckets b;
    std::tie(b.lo, b.hi) = visibleRows(context, model);
    b.seriesCount = std::max(1, context.seriesCount);
    // The extent is shared among the series at one bar per pixelsPerBar and capped by maxPoints.
    // An 800 px plot with 2 series at 8 px allows 50 bars; 420 rows then give 9 rows per bar.
    b.maxBars = std::max(1, std::min(int(extent / (b.seriesCount * pixelsPerBar)), context.maxPoints));
    b.rowsPerBar = std::max(1, (b.rows() + b.maxBars - 1) / b.maxBars);
    return b;
}

SeriesGeometry buildBarGeometry(const RenderContext& context, const ChartModel* model) {
    SeriesGeometry g;
    if (!model) return g;
    const QRectF& plot = context.plotRect;
    const BarBuckets buckets = barBuckets(context, model, plot.width(), 8);
    if (buckets.rows() <= 0) return g;
    const int seriesCount = buckets.seriesCount;
    // 72 % of each bucket's slot is split between the series, less 5 px, and then held to 1..18
    // px.
    const double w = plot.width() / std::max(1, std::min(buckets.maxBars, buckets.rows())) * 0.72 / seriesCount - 5;
    const double barWidth = std::max(std::min(w, 18.0), 1.0);
    const double gap = std::min(barWidth / 3, 5.0);
    const double pitch = barWidth + gap;
    // The group of series bars is centred on the bucket's x, and each series is offset by its
    // index times the pitch.
    const double groupWidth = pitch * seriesCount - gap;
    buckets.forEach(model, [&](int, int e, int end, double v) {
        // The bucket's x is midway between the x of its first row and of its last row.
        const double xc = (model->point(e).x + model->point(end - 1).x) / 2;
        const QPointF p = toPixel(context, xc, v);
        // Bars grow from the pixel of value 0 in either direction and are clipped to the plot.
        const double y0 = toPixel(context, xc, 0).y();
        const QRectF bar = QRectF(p.x() - groupWidth / 2 + context.series * pitch, std::min(p.y(), y0), barWidth,
                                  std::fabs(p.y() - y0))
                               .intersected(plot);
        g.segments.append({barPath(bar, false, v >= 0), e, end, context.series, v, QRectF()});
    });
    return g;
}

SeriesGeometry buildHorizontalBarGeometry(const RenderContext& context, const ChartModel* model) {
    SeriesGeometry g;
    if (!model) return g;
    const QRectF& plot = context.plotRect;
    const BarBuckets buckets = barBuckets(context, model, plot.height(), 28);
    if (buckets.rows() <= 0) return g;
    const int seriesCount = buckets.seriesCount;
    // One band per bucket. Within it each series is offset from the band centre by (series −
    // (n−1)/2) · (thickness + 4); with 3 series the offsets are −1, 0 and 1 steps.
    const double bandHeight = plot.height() / std::max(1, buckets.bars());
    const double thickness = std::max(std::min(bandHeight * 0.65 / seriesCount - 4, 16.0), 1.0);
    // Values run along x here, so the zero position comes from the y range but is applied across
    // the plot's width.
    const double x0 = plot.left() + normalizedPosition(0, context.yMin, context.yMax) * plot.width();
    buckets.forEach(model, [&](int k, int e, int end, double v) {
        const double cy =
            plot.top() + (k + 0.5) * bandHeight + (context.series - (seriesCount - 1) / 2.0) * (thickness + 4);
        const double x1 = plot.left() + normalizedPosition(v, context.yMin, context.yMax) * plot.width();
        const QRectF bar(std::min(x0, x1), cy - thickness / 2, std::fabs(x1 - x0), thickness);
        // The track spans the full plot width behind the bar.
        const QRectF track(plot.left(), bar.top(), plot.width(), thickness);
        g.segments.append({barPath(bar.intersected(plot), true, v >= 0), e, end, context.series, v, track});
    });
    return g;
}

SeriesGeometry buildRadialGeometry(const RenderContext& context, const ChartModel* model, double ratio) {
    SeriesGeometry g;
    // The whole pie is built from series 0; every other series yields nothing.
    if (!model || context.series != 0) return g;
    const QRectF& plot = context.plotRect;
    const double side = std::min(plot.width(), plot.height());
    QRectF square(0, 0, side, side);
    square.moveCenter(plot.center());
    const int rows = model->rowCount();
    if (rows == 0) return g;
    QPainterPath hole;
    if (ratio > 0) {
        // The hole's diameter is ratio × side; a ratio of 0 gives a full pie.
        QRectF inner(0, 0, side * ratio, side * ratio);
        inner.moveCenter(square.center());
        hole.addEllipse(inner);
    }
    double angle = 90;  // 12 o'clock; slices run clockwise
    const int slices = std::min(rows, 12);
    for (int i = 0; i < slices; ++i) {
        // The twelfth slice gathers every remaining row.
        const int end = i == 11 ? rows : i + 1;
        const double share = model->rangeShare(i, end);
        // Slices with zero, negative or NaN shares are skipped; the negated test also catches NaN.
        if (!(share > 0)) continue;
        // The gap is up to 1°, shrinks for thin slices (share × 90) and is 0 for a lone row.
        const double gap = rows == 1 ? 0.0 : std::min(share * 90, 1.0);
        QPainterPath path;
        path.moveTo(square.center());
        // Starts half a gap past the slice's boundary and sweeps clockwise by its share less the
        // gap. A 0.25 share at 90° starts at 89.5° and sweeps −89°.
        path.arcTo(square, angle - gap / 2, gap - share * 360);
        path.closeSubpath();
        if (ratio > 0) path = path.subtracted(hole);
        g.segments.append({path, i, end, i, share, QRectF()});
        // The next slice starts at this slice's full share, not where its gap-shortened arc ends.
        angle -= share * 360;
    }
    return g;
}

ChartRenderer::~ChartRenderer() = default;

// A segment containing the point wins at once with distance 0. Otherwise the nearest sample is
// taken, by squared horizontal distance on continuous charts and squared Euclidean distance
// elsewhere. The candidate changes only when something is closer than the distance it already
// holds, so it can be passed through several series in turn.
void ChartRenderer::hitTest(const QPointF& position, const SeriesGeometry& geometry, HitCandidate& candidate) const {
    for (const GeometrySegment& segment : geometry.segments) {
        if (segment.path.contains(position)) {
            candidate.row = segment.firstRow;
            candidate.endRow = segment.endRow;
            candidate.distance = 0;
            return;
        }
    }
    const bool continuous = isContinuous();
    for (const GeometrySample& sample : geometry.samples) {
        const double dx = sample.position.x() - position.x();
        double d = dx * dx;
        if (!continuous) {
            const double dy = sample.position.y() - position.y();
            d += dy * dy;
        }
        if (d < candidate.distance) {
            candidate.row = sample.row;
            candidate.endRow = sample.row + 1;
            candidate.distance = d;
        }
    }
}

namespace {

Qt::PenStyle seriesPenStyle(int series) {
    // Cycles solid, dash and dot every three series.
    switch (series % 3) {
        case 1:
            return Qt::DashLine;
        case 2:
            return Qt::DotLine;
        default:
            return Qt::SolidLine;
    }
}

void paintDots(QPainter* painter, const QList<QPointF>& centres, const QColor& colour, double radius) {
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(colour);
    for (const QPointF& c : centres) painter->drawEllipse(c, radius, radius);
}

void paintPolyline(QPainter* painter, const RenderContext& context, const SeriesGeometry& g) {
    // Dense lines look the same without antialiasing and draw many times faster.
    const bool smooth = !(g.samples.size() > context.plotRect.width() * context.devicePixelRatio * 0.25);
    painter->setRenderHint(QPainter::Antialiasing, smooth);
    QPen pen(context.seriesColor(), 2, seriesPenStyle(context.series), smooth ? Qt::RoundCap : Qt::FlatCap);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    if (!g.lines.isEmpty()) painter->drawLines(g.lines.constData(), int(g.lines.size()));
    paintDots(painter, g.markers, context.seriesColor(), 3);
}

void paintAreaFill(QPainter* painter, const RenderContext& context, const SeriesGeometry& g) {
    QColor fill = context.seriesColor();
    // The fill is more opaque in high contrast (0.2 against 0.1).
    fill.setAlphaF(context.highContrast ? 0.2f : 0.1f);
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    // Each line segment is filled as a quad down to the pixel row of value 0.
    const double base = toPixel(context, context.xMin, 0).y();
    for (const QLineF& line : g.lines) {
        const QPointF quad[4] = {line.p1(), line.p2(), {line.p2().x(), base}, {line.p1().x(), base}};
        painter->drawConvexPolygon(quad, 4);
    }
}

void paintShapes(QPainter* painter, const RenderContext& context, const SeriesGeometry& g) {
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    for (const GeometrySegment& segment : g.segments) {
        // The track is drawn first so the bar lies on top of it.
        if (!segment.track.isEmpty()) {
            painter->setBrush(context.trackColor);
            painter->drawRoundedRect(segment.track, 4, 4);
        }
        painter->setBrush(context.colorAt(segment.colorIndex));
        painter->drawPath(segment.path);
    }
}

QList<QPointF> samplePositions(const SeriesGeometry& g) {
    QList<QPointF> out;
    out.reserve(g.samples.size());
    for (const GeometrySample& s : g.samples) out.append(s.position);
    return out;
}

struct Traits {
    int family;
    bool includesZero;
    bool usesBands;
    bool continuous;
    int legendMarker;
    double innerRadiusRatio;
};

using BuildFunction = SeriesGeometry (*)(const RenderContext&, const ChartModel*, double ratio);
using PaintFunction = void (*)(QPainter*, const RenderContext&, const SeriesGeometry&);

// The chart types differ only in their traits, their geometry builder and their painter.
class TableRenderer final : public ChartRenderer {
public:
    TableRenderer(const Traits& traits, BuildFunction build, PaintFunction paint)
        : m_traits(traits), m_build(build), m_paint(paint) {}
    int layoutFamily() const override { return m_traits.family; }
    bool includesZero() const override { return m_traits.includesZero; }
    bool usesBands() const override { return m_traits.usesBands; }
    bool isContinuous() const override { return m_traits.continuous; }
    int legendMarker() const override { return m_traits.legendMarker; }
    double innerRadiusRatio() const override { return m_traits.innerRadiusRatio; }
    // Only the radial builder uses the ratio; the wrappers below ignore it.
    SeriesGeometry buildGeometry(const RenderContext& context, const ChartModel* model) const override {
        return m_build(context, model, m_traits.innerRadiusRatio);
    }
    void paintSeries(QPainter* painter, const RenderContext& context, const SeriesGeometry& g) const override {
        m_paint(painter, context, g);
    }

private:
    Traits m_traits;
    BuildFunction m_build;
    PaintFunction m_paint;
};

SeriesGeometry polyline(const RenderContext& c, const ChartModel* m, double) {
    return buildPolyline(c, m);
}
SeriesGeometry bars(const RenderContext& c, const ChartModel* m, double) {
    return buildBarGeometry(c, m);
}
SeriesGeometry horizontalBars(const RenderContext& c, const ChartModel* m, double) {
    return buildHorizontalBarGeometry(c, m);
}
// Scatter keeps only the samples, which scatterDots paints as dots.
SeriesGeometry dotsOnly(const RenderContext& c, const ChartModel* m, double) {
    SeriesGeometry g = buildPolyline(c, m);
    g.lines.clear();
    g.markers.clear();
    return g;
}

void areaThenLine(QPainter* p, const RenderContext& c, const SeriesGeometry& g) {
    paintAreaFill(p, c, g);
    paintPolyline(p, c, g);
}
void scatterDots(QPainter* p, const RenderContext& c, const SeriesGeometry& g) {
    paintDots(p, samplePositions(g), c.seriesColor(), 3.5);
}
void lineThenEndDot(QPainter* p, const RenderContext& c, const SeriesGeometry& g) {
    paintPolyline(p, c, g);
    // Marks the series' last sample with a dot.
    if (!g.samples.isEmpty()) paintDots(p, {g.samples.last().position}, c.seriesColor(), 3);
}

struct RendererRow {
    Traits traits;
    BuildFunction build;
    PaintFunction paint;
};

// One row per chart type, in ChartType order.
const RendererRow kRenderers[] = {
    {{kCartesianFamily, false, false, true, 0, 0}, polyline, paintPolyline},            // Line
    {{kCartesianFamily, true, false, true, 0, 0}, polyline, areaThenLine},              // Area
    {{kCartesianFamily, true, true, false, 1, 0}, bars, paintShapes},                   // Bar
    {{kHorizontalBarFamily, true, true, false, 1, 0}, horizontalBars, paintShapes},     // HorizontalBar
    {{kRadialFamily, false, false, false, 0, 0}, buildRadialGeometry, paintShapes},     // Pie
    {{kRadialFamily, false, false, false, 0, 0.72}, buildRadialGeometry, paintShapes},  // Donut
    {{kCartesianFamily, false, false, false, 2, 0}, dotsOnly, scatterDots},             // Scatter
    {{kSparklineFamily, false, false, true, 0, 0}, polyline, lineThenEndDot},           // Sparkline
};

}  // namespace

std::unique_ptr<ChartRenderer> createRenderer(int chartType) {
    // Any type outside the table gives null; the table's order must match the chart type values.
    if (chartType < 0 || chartType >= int(std::size(kRenderers))) return nullptr;
    const RendererRow& row = kRenderers[chartType];
    return std::make_unique<TableRenderer>(row.traits, row.build, row.paint);
}

}  // namespace fluent::charts::detail
