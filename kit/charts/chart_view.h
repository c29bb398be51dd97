/*
 * ChartView keeps its state in a ChartViewPrivate behind the const d pointer; that struct is a
 * friend so it can reach the view's private parts. The eight preset subclasses only pick a type
 * through the locking constructor. Most setters store a value, invalidate the picture and emit
 * their own NOTIFY signal. autoYRange and autoRange are read-only and are announced through
 * yRangeChanged and xRangeChanged. The ForTesting accessors expose cached hover, focus, readout,
 * timer and geometry state.
 */
#pragma once

// The kit's chart widget: one or more series (each a ChartModel) drawn as one
// of eight chart types, with header, legend, axes, a hover read-out, keyboard
// navigation over the points, Ctrl+wheel zoom of the x range and an accessible
// interface. Model changes repaint at most maximumFrameRate times a second.

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QWidget>
#include <memory>
#include <utility>

#include "kit/core/fluent_element.h"
#include "kit/core/qml_plus.h"

namespace fluent::charts {

class ChartModel;

namespace detail {
class ChartReadout;
class ChartRenderer;
struct GeometrySegment;
struct SeriesGeometry;
struct ChartViewPrivate;
}  // namespace detail

// Owns its renderer and readout through d, but holds its series models only by pointer and
// disconnects from them on removal, clearing and destruction.
class ChartView : public QWidget, public FluentElement, public QMLPlus {
    Q_OBJECT
    Q_PROPERTY(ChartType chartType READ chartType WRITE setChartType NOTIFY chartTypeChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString subtitle READ subtitle WRITE setSubtitle NOTIFY subtitleChanged)
    Q_PROPERTY(QString valueSuffix READ valueSuffix WRITE setValueSuffix NOTIFY valueSuffixChanged)
    Q_PROPERTY(QString centerText READ centerText WRITE setCenterText NOTIFY centerTextChanged)
    Q_PROPERTY(QString centerCaption READ centerCaption WRITE setCenterCaption NOTIFY centerCaptionChanged)
    Q_PROPERTY(bool loading READ isLoading WRITE setLoading NOTIFY loadingChanged)
    Q_PROPERTY(bool autoYRange READ autoYRange NOTIFY yRangeChanged)
    Q_PROPERTY(bool legendVisible READ isLegendVisible WRITE setLegendVisible NOTIFY legendVisibleChanged)
    Q_PROPERTY(int maximumPointCount READ maximumPointCount WRITE setMaximumPointCount NOTIFY maximumPointCountChanged)
    Q_PROPERTY(int maximumFrameRate READ maximumFrameRate WRITE setMaximumFrameRate NOTIFY maximumFrameRateChanged)
    Q_PROPERTY(bool autoRange READ autoRange NOTIFY xRangeChanged)

public:
    // These values match the renderer factory's 0..7 range, and setChartType rejects anything
    // outside Line..Sparkline.
    enum ChartType { Line = 0, Area = 1, Bar = 2, HorizontalBar = 3, Pie = 4, Donut = 5, Scatter = 6, Sparkline = 7 };
    Q_ENUM(ChartType)

    // A point or a range of rows under the mouse.
    struct Hit {
        int series = -1;
        int row = -1;
        // endRow is exclusive, so a single point spans row to row + 1. Every field is -1 when
        // nothing is hit, and isValid checks only series.
        int endRow = -1;
        bool isValid() const { return series >= 0; }
    };

    // Starts as an unlocked Line chart whose type can be changed later.
    explicit ChartView(QWidget* parent = nullptr);
    // Installs the type and locks it (the presets).
    explicit ChartView(ChartType type, QWidget* parent = nullptr);
    ~ChartView() override;

    ChartType chartType() const;
    QString title() const;
    QString subtitle() const;
    QString valueSuffix() const;
    QString centerText() const;
    QString centerCaption() const;
    bool isLoading() const;
    bool autoYRange() const;
    bool isLegendVisible() const;
    int maximumPointCount() const;
    int maximumFrameRate() const;
    // autoRange turns false on a Ctrl+wheel zoom and back to true on Escape; there is no setter.
    bool autoRange() const;

    void setChartType(ChartType type);
    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle);
    void setValueSuffix(const QString& suffix);
    void setCenterText(const QString& text);
    void setCenterCaption(const QString& caption);
    void setLoading(bool loading);
    void setLegendVisible(bool visible);
    void setMaximumPointCount(int count);
    void setMaximumFrameRate(int rate);

    // Series. A model may be attached once; a destroyed model is skipped everywhere.
    int addSeries(ChartModel* model);
    // Returns false when the model is not attached.
    bool removeSeries(ChartModel* model);
    // Does nothing and emits nothing on a view with no series.
    void clearSeries();
    int seriesCount() const;
    // Null for an index outside 0..seriesCount() - 1.
    ChartModel* seriesModel(int index) const;

    // Both are -1 while no point is current.
    int currentSeries() const;
    int currentRow() const;
    // An invalid pair clears the current point; a valid one also marks the readout as
    // keyboard-driven.
    void setCurrentPoint(int series, int row);

    // true repaints at the next paint event. false waits for the frame timer, so bursts of model
    // changes coalesce.
    void invalidate(bool immediate);

    Hit hitTest(const QPointF& position) const;
    void layoutRegions();
    std::pair<double, double> computeXRange() const;
    std::pair<double, double> computeYRange() const;
    void rebuildCache();
    void updateReadout();

    // The name of a bar, slice or band.
    QString rangeLabel(const detail::GeometrySegment& segment) const;
    // The text of a point or a range of rows (keyboard point, screen readers).
    QString describeRange(int series, int first, int end) const;

    // What the last cache rebuild computed.
    std::pair<double, double> xRange() const;
    std::pair<double, double> yRange() const;
    QRectF plotRect() const;
    QRectF legendRect() const;
    QList<QColor> seriesPalette() const;
    // Non-owning; setChartType replaces the renderer, so the pointer stays valid only until the
    // type changes.
    const detail::ChartRenderer* renderer() const;

    // Sparklines prefer 220×56 with a minimum of 32×20; every other type prefers 676×420 with a
    // minimum of 240×220.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override;

    void onThemeChanged() override;

    // Reads cached state without painting; an unknown series gives an empty geometry.
    const detail::SeriesGeometry& geometryForTesting(int series) const;
    int drawnItemsForTesting() const;
    Hit hoverForTesting() const;
    bool focusVisualForTesting() const;
    bool keyboardReadoutForTesting() const;
    detail::ChartReadout* readoutForTesting() const;
    int frameTimerIntervalForTesting() const;
    bool frameTimerActiveForTesting() const;

signals:
    // Emitted when series are added, removed or cleared, not when a model's contents change.
    void modelChanged();
    void chartTypeChanged(fluent::charts::ChartView::ChartType type);
    void titleChanged(const QString& title);
    void subtitleChanged(const QString& subtitle);
    void valueSuffixChanged(const QString& suffix);
    void centerTextChanged(const QString& text);
    void centerCaptionChanged(const QString& caption);
    void loadingChanged(bool loading);
    void yRangeChanged();
    void legendVisibleChanged(bool visible);
    void maximumPointCountChanged(int count);
    void maximumFrameRateChanged(int rate);
    void xRangeChanged();
    void currentPointChanged(int series, int row);
    // The third argument gets the exclusive end row, which is row + 1 for a single point.
    void rangeActivated(int series, int first, int last);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend struct detail::ChartViewPrivate;
    // const: the private part is created once in the constructor and never replaced.
    std::unique_ptr<detail::ChartViewPrivate> const d;
};

// The type of every preset is locked, so setChartType on one is ignored.
class LineChart : public ChartView {
    Q_OBJECT
public:
    explicit LineChart(QWidget* parent = nullptr);
};

class AreaChart : public ChartView {
    Q_OBJECT
public:
    explicit AreaChart(QWidget* parent = nullptr);
};

class BarChart : public ChartView {
    Q_OBJECT
public:
    explicit BarChart(QWidget* parent = nullptr);
};

class HorizontalBarChart : public ChartView {
    Q_OBJECT
public:
    explicit HorizontalBarChart(QWidget* parent = nullptr);
};

class PieChart : public ChartView {
    Q_OBJECT
public:
    explicit PieChart(QWidget* parent = nullptr);
};

class DonutChart : public ChartView {
    Q_OBJECT
public:
    explicit DonutChart(QWidget* parent = nullptr);
};

class ScatterChart : public ChartView {
    Q_OBJECT
public:
    explicit ScatterChart(QWidget* parent = nullptr);
};

class Sparkline : public ChartView {
    Q_OBJECT
public:
    explicit Sparkline(QWidget* parent = nullptr);
};

}  // namespace fluent::charts
