#pragma once

// The per-type drawing of a chart: a stateless renderer answers the traits the
// view's layout, ranges and interaction use, turns one series into cached pixel
// geometry, paints that geometry and hit-tests it. Eight renderers share three
// geometry builders and three painters.

#include <QColor>
#include <QLineF>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <memory>

class QPainter;

namespace fluent::charts {
class ChartModel;
}

namespace fluent::charts::detail {

// Layout families.
inline constexpr int kCartesianFamily = 0;
inline constexpr int kHorizontalBarFamily = 1;
inline constexpr int kRadialFamily = 2;
inline constexpr int kSparklineFamily = 3;

struct RenderContext {
    QRectF plotRect;
    double xMin = 0.0;
    double xMax = 1.0;
    double yMin = 0.0;
    double yMax = 1.0;
    double devicePixelRatio = 1.0;
    int maxPoints = 16;
    int series = 0;
    int seriesCount = 1;
    QList<QColor> palette;
    QColor surfaceColor;
    QColor trackColor;
    bool highContrast = false;

    // palette[index mod size]; black while the palette is empty.
    QColor colorAt(int index) const;
    QColor seriesColor() const { return colorAt(series); }
};

struct GeometrySample {
    QPointF position;
    int row = -1;
    double x = 0.0;
    double y = 0.0;
};

struct GeometrySegment {
    QPainterPath path;
    int firstRow = 0;
    int endRow = 0;  // exclusive
    int colorIndex = 0;
    double value = 0.0;  // mean for bars, share for slices
    QRectF track;        // horizontal bars only
};

struct SeriesGeometry {
    QList<QLineF> lines;
    QList<QPointF> markers;  // points with no segment on either side
    QList<GeometrySample> samples;
    QList<GeometrySegment> segments;
};

struct HitCandidate {
    int series = -1;
    int row = -1;
    int endRow = -1;
    double distance = 0.0;  // squared pixels
};

class ChartRenderer {
public:
    virtual ~ChartRenderer();

    virtual int layoutFamily() const = 0;
    virtual bool includesZero() const = 0;
    virtual bool usesBands() const = 0;
    virtual bool isContinuous() const = 0;
    // Legend swatch: 0 line, 1 bar, 2 dot.
    virtual int legendMarker() const = 0;
    // Hole diameter as a part of the slice square.
    virtual double innerRadiusRatio() const = 0;
    virtual SeriesGeometry buildGeometry(const RenderContext& context, const ChartModel* model) const = 0;
    virtual void paintSeries(QPainter* painter, const RenderContext& context, const SeriesGeometry& geometry) const = 0;
    // Shared by every type: a segment under the position wins outright, else
    // the nearest sample (along x only for continuous types) below the
    // candidate's distance.
    virtual void hitTest(const QPointF& position, const SeriesGeometry& geometry, HitCandidate& candidate) const;
};

// The renderer of a chart type (0 Line ... 7 Sparkline); null outside that range.
std::unique_ptr<ChartRenderer> createRenderer(int chartType);

// The common scale: v's place in [min, max] as 0..1, computed on values scaled
// by the larger magnitude so huge ranges do not overflow; 0.5 for an empty range.
double normalizedPosition(double v, double min, double max);
QPointF toPixel(const RenderContext& context, double x, double y);

SeriesGeometry buildPolyline(const RenderContext& context, const ChartModel* model);
SeriesGeometry buildBarGeometry(const RenderContext& context, const ChartModel* model);
SeriesGeometry buildHorizontalBarGeometry(const RenderContext& context, const ChartModel* model);
SeriesGeometry buildRadialGeometry(const RenderContext& context, const ChartModel* model, double ratio);
// A bar rounded only at its free end.
QPainterPath barPath(const QRectF& rect, bool horizontal, bool positive);

}  // namespace fluent::charts::detail
