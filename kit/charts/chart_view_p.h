/*
 * Holds the state shared by ChartView's implementation files: attached series and their model
 * connections, per-series geometry built by the renderer, ranges, layout rectangles, dirty flags,
 * and hover and keyboard read-out state. rebuildCache fills the ranges, rectangles, palette,
 * cached pixel ratio and geometry, then clears both dirty flags; the painting code, hitTest and
 * the read-out all read those cached values rather than recomputing them.
 */
#pragma once

// Private state of ChartView, shared by the view's files (state and input,
// ranges and axes, painting, read-out content).

#include <QColor>
#include <QList>
#include <QMetaObject>
#include <QPainterPath>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QTimer>
#include <memory>

#include "kit/charts/chart_model.h"
#include "kit/charts/chart_renderer.h"
#include "kit/charts/chart_view.h"

class QPainter;

namespace fluent::charts::detail {

struct ReadoutRow {
    QString name;
    QString value;
    QColor colour;
    bool current = false;
};

// When highlight is empty the overlay draws markers; each marker takes the colour of the row at
// the same index, and extra markers fall back to the accent colour.
struct ReadoutContent {
    QPointF anchor;
    QPainterPath highlight;  // empty in point mode
    QString title;
    QList<ReadoutRow> rows;
    QList<QPointF> markers;
};

struct SeriesEntry {
    // A QPointer, so the entry reads as null once its model is destroyed; every loop over series
    // checks for this.
    QPointer<ChartModel> model;
    QList<QMetaObject::Connection> connections;
};

struct ChartViewPrivate {
    explicit ChartViewPrivate(ChartView* view);

    ChartView* const q;
    QList<SeriesEntry> series;
    // Kept index-aligned with series: rebuildCache resizes it to series.size() and leaves entries
    // empty for series that have no rows.
    QList<SeriesGeometry> geometry;
    QList<QColor> palette;
    std::unique_ptr<ChartRenderer> renderer;
    QPointer<ChartReadout> readout;
    QTimer frameTimer;
    int chartType = 0;
    QString title, subtitle, valueSuffix, centerText, centerCaption;
    bool typeLocked = false;
    bool legendVisible = true;
    bool autoRange = true;
    bool autoYRange = true;
    bool layoutDirty = true;
    bool paintDirty = true;
    bool loading = false;
    bool focusVisual = false;
    bool keyboardReadout = false;
    bool readoutRefreshPending = false;
    // Ranges in use; rebuildCache writes them from computeXRange and computeYRange.
    std::pair<double, double> xRange{0.0, 1.0};
    std::pair<double, double> yRange{0.0, 1.0};
    // Returned as-is when autoRange or autoYRange is false.
    std::pair<double, double> explicitXRange{0.0, 1.0};
    std::pair<double, double> explicitYRange{0.0, 1.0};
    // Zero until the first rebuild; paintEvent rebuilds when the widget's ratio no longer matches
    // it.
    double cachedDevicePixelRatio = 0.0;
    double headerHeight = 24.0;
    // Shared among all series by renderContext, so each series gets maximumPointCount divided by
    // the series count.
    int maximumPointCount = 4096;
    int maximumFrameRate = 30;
    // -1 means no current or hovered item.
    int currentSeries = -1;
    int currentRow = -1;
    int hoverSeries = -1;
    int hoverRow = -1;
    int hoverEndRow = -1;
    // Number of samples plus segments in the built geometry; zero makes the non-sparkline view
    // show its empty state.
    int drawnItems = 0;
    QRectF plotRect;
    QRectF legendRect;
    QPointF lastMousePos;

    // The first attached series with a live model, or null.
    ChartModel* firstModel() const;
    void clearHover();
    // Clears the hover, drops the keyboard read-out and closes the popup.
    void dismissReadout();
    void closeReadout();
    QColor colourAt(int index) const;  // palette[index mod size], accent while empty
    RenderContext renderContext(int seriesIndex) const;
    QString formatNumber(double value) const;
    QString formatShare(double share) const;

    void paintFrame(QPainter& painter) const;
    void paintHeader(QPainter& painter) const;
    void paintAxes(QPainter& painter) const;
    void paintLegend(QPainter& painter) const;
    void paintCentreText(QPainter& painter) const;
    void paintEmptyState(QPainter& painter) const;
    void paintHoverOverlay(QPainter& painter) const;
    void paintFocusRing(QPainter& painter) const;

    ReadoutContent buildReadoutContent() const;
};

}  // namespace fluent::charts::detail
