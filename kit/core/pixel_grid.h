#pragma once

// Snaps painted rectangles and strokes to whole device pixels for one paint pass.

#include <QRectF>
#include <QTransform>

class QPainter;

namespace fluent::detail {

class PixelGrid {
public:
    struct StrokeRect {
        QRectF rect;
        double width = 0.0;
    };

    explicit PixelGrid(const QPainter* painter);
    explicit PixelGrid(const QTransform& deviceTransform);

    // Edges on whole device pixels; unchanged without an axis-aligned transform
    // or for an invalid or empty rectangle.
    QRectF alignedRect(const QRectF& rect) const;
    // Rectangle and width on which a stroke covers whole device pixels and lies
    // inside `rect`.
    StrokeRect alignedStrokeRect(const QRectF& rect, double strokeWidth) const;

    QTransform transform;
    bool axisAligned = false;
    double scaleX = 1.0;
    double scaleY = 1.0;
};

}  // namespace fluent::detail
