/*
 * Snaps rectangles to device pixels under a painter's device transform. The constructor decides
 * once whether the transform is a pure, invertible scale and translation. Only then are rectangles
 * mapped to device space, rounded there, and mapped back.
 */
#include "kit/core/pixel_grid.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace fluent::detail {

// A null painter gives the identity transform.
PixelGrid::PixelGrid(const QPainter* painter) : PixelGrid(painter ? painter->deviceTransform() : QTransform()) {}

PixelGrid::PixelGrid(const QTransform& deviceTransform) : transform(deviceTransform) {
    // Any shear or rotation term, or a zero scale, leaves axisAligned false; both methods then
    // skip snapping.
    axisAligned = std::abs(transform.m12()) < 1e-6 && std::abs(transform.m21()) < 1e-6 &&
                  std::abs(transform.m11()) > 1e-6 && std::abs(transform.m22()) > 1e-6 && transform.isInvertible();
    scaleX = std::abs(transform.m11());
    scaleY = std::abs(transform.m22());
}

QRectF PixelGrid::alignedRect(const QRectF& rect) const {
    if (!axisAligned || !rect.isValid() || rect.isEmpty()) return rect;
    const QRectF d = transform.mapRect(rect).normalized();
    const double l = std::round(d.left());
    const double t = std::round(d.top());
    // Right and bottom are rounded independently but never fall before left or top, so a rect
    // under half a pixel wide can collapse to zero width.
    const double r = std::max(std::round(d.left() + d.width()), l);
    const double b = std::max(std::round(d.top() + d.height()), t);
    bool invertible = false;
    const QTransform inverse = transform.inverted(&invertible);
    if (!invertible) return rect;
    return inverse.mapRect(QRectF(QPointF(l, t), QPointF(r, b))).normalized();
}

PixelGrid::StrokeRect PixelGrid::alignedStrokeRect(const QRectF& rect, double w) const {
    if (w <= 0 || !rect.isValid() || rect.isEmpty()) return {QRectF(), 0.0};
    const QRectF inset = rect.adjusted(w / 2, w / 2, -w / 2, -w / 2);
    // Snapping a stroke needs equal X and Y scales, because one pen width serves both axes.
    if (!axisAligned || !qFuzzyCompare(1 + scaleX, 1 + scaleY)) return {inset, w};
    QRectF d = transform.mapRect(alignedRect(rect)).normalized();
    // Example at scale 1.5: a 1 px stroke rounds to 2 device pixels (never fewer than 1) and
    // returns as 2/1.5 ≈ 1.33 logical px, with the rect inset by 1 device pixel on each side.
    const double n = std::max(1.0, std::round(w * scaleX));
    d.adjust(n / 2, n / 2, -n / 2, -n / 2);
    bool invertible = false;
    const QTransform inverse = transform.inverted(&invertible);
    return {invertible ? inverse.mapRect(d).normalized() : inset, n / scaleX};
}

}  // namespace fluent::detail
