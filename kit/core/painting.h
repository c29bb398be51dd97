#pragma once

// Shared painting helpers of the kit: the rounded surface, the elevation
// shadow, the focus ring, rounded paths and regions, and the QFont of a
// type-ramp spec.

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QRectF>
#include <QRegion>

#include "kit/core/theme_tokens.h"

class QPainter;

namespace fluent {

struct SurfaceStyle {
    QColor fillColor;
    QColor strokeColor;
    double strokeWidth = 0.0;
    double cornerRadius = 0.0;
};

// Fills and/or outlines a rounded rectangle snapped to device pixels. Draws
// nothing (and leaves the painter untouched) when neither fill nor stroke is
// visible or the rectangle is invalid or empty.
void paintSurface(QPainter* painter, const QRectF& rect, const SurfaceStyle& style);

// Rounded rectangle path with arcs only at the selected corners; the radius is
// limited to half the smaller side.
QPainterPath roundedRectPath(const QRectF& rect, double radius, bool topLeft = true, bool topRight = true,
                             bool bottomRight = true, bool bottomLeft = true);

// Integer region of a rounded rectangle (window masks).
QRegion roundedRegion(const QRect& rect, int radius);

// The soft shadow of a raised surface: rings one pixel apart around the
// surface, shifted down, fading out towards the outside.
struct ShadowStyle {
    ElevationSpec elevation;
    double cornerRadius = 0.0;
    int rings = 10;
    // Alpha of the innermost ring as a share of the elevation's opacity.
    double strength = 0.35;
    double offsetY = 2.0;
};

// Paints the rings only (the surface goes on top); leaves the painter as it was.
void paintElevationShadow(QPainter* painter, const QRectF& surface, const ShadowStyle& style);
// The same rings round any outline (a bubble with a tail): ring i is the shape
// grown by i px with round joins. The corner radius is not used.
void paintPathShadow(QPainter* painter, const QPainterPath& shape, const ShadowStyle& style);

// The keyboard focus ring: a 1 px outline in the secondary text colour at
// about half alpha. Leaves the painter as it was.
void paintFocusRing(QPainter* painter, const QPainterPath& shape, const ThemeColors& colors);
void paintFocusRing(QPainter* painter, const QRectF& rect, double radius, const ThemeColors& colors);

QFont typographyFont(const FontSpec& spec);

}  // namespace fluent
