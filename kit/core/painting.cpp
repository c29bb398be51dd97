/*
 * Implements the kit's painting helpers. Surfaces are snapped to device pixels through PixelGrid
 * before they are drawn. Shadows are stacks of translucent rings drawn under the surface, each
 * fainter than the last. Both focus-ring overloads share one pen. Each helper that changes the
 * pen, brush or hints wraps its work in save and restore, so the caller's painter state survives.
 */
#include "kit/core/painting.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <algorithm>

#include "kit/core/pixel_grid.h"

namespace fluent {

void paintSurface(QPainter* painter, const QRectF& rect, const SurfaceStyle& style) {
    // An invalid or fully transparent colour counts as absent, and a stroke also needs a positive
    // width.
    const bool fill = style.fillColor.isValid() && style.fillColor.alpha() > 0;
    const bool stroke = style.strokeColor.isValid() && style.strokeColor.alpha() > 0 && style.strokeWidth > 0;
    if (!painter || (!fill && !stroke) || !rect.isValid() || rect.isEmpty()) return;
    const detail::PixelGrid grid(painter);
    painter->save();
    // Antialiasing is on only for rounded corners; square edges are drawn aliased on their snapped
    // pixel edges.
    painter->setRenderHint(QPainter::Antialiasing, style.cornerRadius > 0);
    QRectF target;
    if (stroke) {
        // With a stroke, the rectangle is inset by half the snapped pen width, so the outline
        // lands inside rect on whole pixels; the fill covers that same inset rectangle under the
        // pen.
        const auto aligned = grid.alignedStrokeRect(rect, style.strokeWidth);
        target = aligned.rect;
        painter->setPen(QPen(style.strokeColor, aligned.width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->setBrush(fill ? QBrush(style.fillColor) : QBrush(Qt::NoBrush));
    } else {
        painter->setPen(Qt::NoPen);
        painter->setBrush(style.fillColor);
        target = grid.alignedRect(rect);
    }
    painter->drawRoundedRect(target, style.cornerRadius, style.cornerRadius, Qt::AbsoluteSize);
    painter->restore();
}

namespace {

// Alpha falls linearly from strength × opacity at ring 0 towards zero at the ring count, clamped
// to [0, 1]. With 10 rings, opacity 0.4 and strength 0.35, ring 0 gets 0.14 and ring 5 gets 0.07.
QColor shadowRingColor(const ShadowStyle& style, int ring) {
    QColor c = style.elevation.color;
    c.setAlphaF(std::clamp((1.0 - double(ring) / style.rings) * style.elevation.opacity * style.strength, 0.0, 1.0));
    return c;
}

}  // namespace

void paintElevationShadow(QPainter* painter, const QRectF& surface, const ShadowStyle& style) {
    if (!painter || style.rings <= 0) return;
    painter->save();
    painter->setPen(Qt::NoPen);
    // Each ring grows by 1 px per side and 1 px in radius and is shifted down by offsetY; because
    // the rings overlap, the alpha seen near the surface is the stacked sum of several rings.
    for (int i = 0; i < style.rings; ++i) {
        painter->setBrush(shadowRingColor(style, i));
        const double r = style.cornerRadius + i;
        painter->drawRoundedRect(surface.adjusted(-i, -i, i, i).translated(0, style.offsetY), r, r);
    }
    painter->restore();
}

void paintPathShadow(QPainter* painter, const QPainterPath& shape, const ShadowStyle& style) {
    if (!painter || style.rings <= 0) return;
    painter->save();
    painter->setPen(Qt::NoPen);
    for (int i = 0; i < style.rings; ++i) {
        painter->setBrush(shadowRingColor(style, i));
        QPainterPath ring = shape;
        // Ring 0 is the shape itself; ring i unites the shape with a stroke 2i wide, which reaches
        // i px outward.
        if (i > 0) {
            QPainterPathStroker stroker;
            stroker.setWidth(2.0 * i);
            stroker.setCapStyle(Qt::RoundCap);
            stroker.setJoinStyle(Qt::RoundJoin);
            ring = ring.united(stroker.createStroke(shape));
        }
        painter->drawPath(ring.translated(0, style.offsetY));
    }
    painter->restore();
}

namespace {

QPen focusRingPen(const ThemeColors& colors) {
    QColor ring = colors.textSecondary;
    ring.setAlpha(120);
    return QPen(ring, 1.0);
}

}  // namespace

// Neither overload checks for a null painter, and the outline is drawn exactly where given,
// without pixel snapping.
void paintFocusRing(QPainter* painter, const QPainterPath& shape, const ThemeColors& colors) {
    painter->save();
    painter->setPen(focusRingPen(colors));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(shape);
    painter->restore();
}

void paintFocusRing(QPainter* painter, const QRectF& rect, double radius, const ThemeColors& colors) {
    painter->save();
    painter->setPen(focusRingPen(colors));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(rect, radius, radius);
    painter->restore();
}

QPainterPath roundedRectPath(const QRectF& r, double radius, bool tl, bool tr, bool br, bool bl) {
    QPainterPath path;
    if (r.isEmpty()) return path;
    // The radius is capped at half the shorter side so that opposite arcs meet without
    // overlapping: a 100×20 rect with radius 15 gets 10.
    radius = std::min(radius, std::min(r.width(), r.height()) / 2);
    if (radius <= 0) {
        path.addRect(r);
        return path;
    }
    const double d = 2 * radius;
    const double left = r.left(), top = r.top(), right = r.left() + r.width(), bottom = r.top() + r.height();
    // The outline runs clockwise from the top left. Each edge ends where the next corner's arc
    // starts, or at the corner point when that corner stays square. arcTo angles count
    // counter-clockwise from three o'clock, so the negative sweeps turn clockwise.
    path.moveTo(tl ? QPointF(left + radius, top) : QPointF(left, top));
    if (tr) {
        path.lineTo(right - radius, top);
        path.arcTo(QRectF(right - d, top, d, d), 90, -90);
    } else {
        path.lineTo(right, top);
    }
    if (br) {
        path.lineTo(right, bottom - radius);
        path.arcTo(QRectF(right - d, bottom - d, d, d), 0, -90);
    } else {
        path.lineTo(right, bottom);
    }
    if (bl) {
        path.lineTo(left + radius, bottom);
        path.arcTo(QRectF(left, bottom - d, d, d), 270, -90);
    } else {
        path.lineTo(left, bottom);
    }
    if (tl) {
        path.lineTo(left, top + radius);
        path.arcTo(QRectF(left, top, d, d), 180, -90);
    } else {
        path.lineTo(left, top);
    }
    path.closeSubpath();
    return path;
}

QRegion roundedRegion(const QRect& r, int radius) {
    // An empty rect, or a radius below 1, gives the plain rectangle region.
    if (r.isEmpty() || radius < 1) return QRegion(r);
    // The corner diameter shrinks to the smaller side: a 30×10 rect with radius 8 gets 10 px
    // corner ellipses.
    const int d = std::min({2 * radius, r.width(), r.height()});
    // Two crossing bands cover everything except the corners, and four d×d ellipses round them
    // off; QRect::right() and bottom() are the last pixels inside, hence the +1.
    QRegion region(r.adjusted(d / 2, 0, -(d / 2), 0));
    region += r.adjusted(0, d / 2, 0, -(d / 2));
    region += QRegion(r.left(), r.top(), d, d, QRegion::Ellipse);
    region += QRegion(r.right() - d + 1, r.top(), d, d, QRegion::Ellipse);
    region += QRegion(r.left(), r.bottom() - d + 1, d, d, QRegion::Ellipse);
    region += QRegion(r.right() - d + 1, r.bottom() - d + 1, d, d, QRegion::Ellipse);
    return region;
}

QFont typographyFont(const FontSpec& spec) {
    QFont font(spec.family);
    font.setWeight(QFont::Weight(spec.weight));
    font.setItalic(false);
    // A pixel size of 0 or less leaves the font's default size in place.
    if (spec.pixelSize > 0) font.setPixelSize(spec.pixelSize);
    if (!spec.styleName.isEmpty()) font.setStyleName(spec.styleName);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(
        QFont::StyleStrategy(QFont::PreferQuality | QFont::PreferAntialias | QFont::NoSubpixelAntialias));
    return font;
}

}  // namespace fluent
