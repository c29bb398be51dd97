/*
 * Paints emulated Mica and Acrylic window materials with QPainter. paintPaintedMaterial replaces
 * the rect with the flat colour from materialSurfaceColor, blends the effect's glows over it, and
 * finishes with a tiled grey noise pixmap from materialNoiseTile, built once per scale and effect
 * and cached. Missing colours in a PaintedMaterialSpec fall back to fixed greys or a default
 * accent, and colours are made opaque before mixing; makePaintedMaterialSpec fills the
 * theme-dependent tint and luminosity fields.
 */
#include "kit/windowing/painted_material.h"

#include <QHash>
#include <QImage>
#include <QLinearGradient>
#include <QMutex>
#include <QPaintDevice>
#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace fluent::windowing {

namespace {

const QColor kFallbackGrey(243, 243, 243);

// Invalid input, or a colour that fails to convert to RGB, becomes the fallback grey; the result
// is always fully opaque.
QColor opaqueRgb(const QColor& c) {
    QColor rgb = c.isValid() ? c.toRgb() : kFallbackGrey;
    if (!rgb.isValid()) rgb = kFallbackGrey;
    rgb.setAlpha(255);
    return rgb;
}

QColor baseOf(const PaintedMaterialSpec& spec) {
    if (spec.baseColor.isValid()) return opaqueRgb(spec.baseColor);
    return spec.dark ? QColor(32, 32, 32) : kFallbackGrey;
}

QColor accentOf(const PaintedMaterialSpec& spec) {
    return opaqueRgb(spec.accentColor.isValid() ? spec.accentColor : QColor(0, 120, 212));
}

// Alpha is clamped to 0..1, so over-scaled stop alphas stay legal.
QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(std::clamp(alpha, 0.0, 1.0));
    return c;
}

QColor transparentOf(QColor c) {
    c.setAlpha(0);
    return c;
}

struct Stop {
    double position;
    double alpha;
};

// A radial glow of one colour whose stops fade to transparent at 1.
void fillRadial(QPainter* painter, const QRectF& r, const QPointF& centre, double radius, const QColor& colour,
                std::initializer_list<Stop> stops) {
    // The radius is kept at least 1 so the gradient has a size; the transparent stop at 1 is set
    // after the caller's stops.
    QRadialGradient gradient(centre, std::max(radius, 1.0));
    for (const Stop& s : stops) gradient.setColorAt(s.position, withAlpha(colour, s.alpha));
    gradient.setColorAt(1.0, transparentOf(colour));
    painter->fillRect(r, gradient);
}

void paintMicaLayers(QPainter* painter, const QRectF& r, const PaintedMaterialSpec& spec) {
    // An inactive window scales every glow alpha down to 42%.
    const double a = spec.active ? 1.0 : 0.42;
    const double w = r.width();
    const double h = r.height();
    // The longer side sets the glow radii, so glows reach across both dimensions.
    const double l = std::max(w, h);
    const bool d = spec.dark;
    fillRadial(painter, r, QPointF(r.left() + 0.1 * w, r.top() + 0.02 * h), 0.92 * l, accentOf(spec),
               {{0.0, (d ? 0.13 : 0.085) * a}, {0.56, (d ? 0.035 : 0.022) * a}});
    fillRadial(painter, r, QPointF(r.left() + w - 0.08 * w, r.top() + h - 0.04 * h), 0.78 * l,
               d ? QColor(255, 255, 255) : QColor(66, 45, 28), {{0.0, (d ? 0.032 : 0.025) * a}});
}

void paintAcrylicLayers(QPainter* painter, const QRectF& r, const PaintedMaterialSpec& spec) {
    const double a = spec.active ? 1.0 : 0.48;
    const double w = r.width();
    const double h = r.height();
    const double l = std::max(w, h);
    const bool d = spec.dark;
    const double right = r.left() + w;
    const double bottom = r.top() + h;
    // Glow radius is at least ten times glowUnit, with glowUnit taken as no less than 12, or 1.08
    // times the longer side when larger; 800x600 with glowUnit 8 gives max(120, 864) = 864.
    const double g = std::max(std::max(spec.glowUnit, 12) * 10.0, 1.08 * l);

    // A vertical sheen: light at the top, transparent by 40%, darkening toward the bottom.
    QLinearGradient sheen(QPointF(r.left(), r.top()), QPointF(r.left(), bottom));
    const QColor white(255, 255, 255);
    const QColor black(0, 0, 0);
    sheen.setColorAt(0.0, withAlpha(white, (d ? 0.075 : 0.18) * a));
    sheen.setColorAt(0.4, transparentOf(white));
    sheen.setColorAt(1.0, withAlpha(black, (d ? 0.11 : 0.035) * a));
    painter->fillRect(r, sheen);

    const QColor accent = accentOf(spec);
    fillRadial(painter, r, QPointF(right - 0.1 * w, r.top() + 0.02 * h), g, accent,
               {{0.0, (d ? 0.25 : 0.24) * a}, {0.58, (d ? 0.075 : 0.065) * a}});
    fillRadial(painter, r, QPointF(right - 0.04 * w, bottom - 0.04 * h), 0.86 * l, accent.lighter(d ? 128 : 145),
               {{0.0, (d ? 0.13 : 0.16) * a}, {0.62, (d ? 0.035 : 0.028) * a}});
    fillRadial(painter, r, QPointF(r.left() + 0.12 * w, r.top() + 0.08 * h), 0.72 * l, white,
               {{0.0, (d ? 0.065 : 0.12) * a}, {0.44, (d ? 0.018 : 0.028) * a}});
}

void paintNoise(QPainter* painter, const QRectF& r, const PaintedMaterialSpec& spec, double opacity) {
    painter->save();
    // Smoothing is off so the noise grains stay sharp.
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->setOpacity(std::clamp(opacity, 0.0, 1.0));
    // The ratio comes from the spec, else the painting device, else 1, and is clamped to 0.5..4
    // before picking a tile.
    double ratio = spec.devicePixelRatio;
    if (ratio <= 0 && painter->device()) ratio = painter->device()->devicePixelRatioF();
    if (!std::isfinite(ratio) || ratio <= 0) ratio = 1.0;
    ratio = std::max(std::min(ratio, 4.0), 0.5);
    painter->drawTiledPixmap(r, materialNoiseTile(ratio, spec.effect), QPointF(0, 0));
    painter->restore();
}

double noiseOpacity(const PaintedMaterialSpec& spec) {
    if (spec.effect == BackdropEffect::Acrylic) return spec.active ? 0.052 : 0.03;
    return spec.active ? 0.018 : 0.01;
}

}  // namespace

QColor mixMaterialColor(const QColor& a, const QColor& b, double t) {
    // An invalid a becomes the fallback grey; an invalid b makes the mix return from unchanged.
    const QColor from = a.isValid() ? opaqueRgb(a) : kFallbackGrey;
    const QColor to = b.isValid() ? opaqueRgb(b) : from;
    return mixColor(from, to, t);
}

PaintedMaterialSpec makePaintedMaterialSpec(bool dark, const QColor& base, const QColor& accent) {
    PaintedMaterialSpec spec;
    spec.baseColor = base;
    spec.accentColor = accent;
    spec.tintColor = dark ? QColor(32, 32, 32) : QColor(243, 242, 241);
    spec.luminosityColor = dark ? QColor(44, 44, 44) : QColor(252, 252, 252);
    spec.luminosityOpacity = dark ? 0.65 : 0.6;
    spec.highlightOpacity = dark ? 0.16 : 0.22;
    spec.dark = dark;
    return spec;
}

QColor materialSurfaceColor(const PaintedMaterialSpec& spec) {
    const QColor base = baseOf(spec);
    switch (spec.effect) {
        case BackdropEffect::Mica: {
            const QColor tint = opaqueRgb(spec.tintColor.isValid() ? spec.tintColor : base);
            // Mica mixes the base toward the tint by tintOpacity; an inactive window moves 34%
            // back toward the base.
            const QColor m = mixMaterialColor(base, tint, spec.tintOpacity);
            return spec.active ? m : mixMaterialColor(m, base, 0.34);
        }
        case BackdropEffect::Acrylic: {
            const QColor lum = opaqueRgb(spec.luminosityColor.isValid() ? spec.luminosityColor : base);
            const QColor lift = lum.lighter(spec.dark ? 122 : 106);
            const double x = spec.active ? 1.0 : 0.72;
            // Acrylic first mixes toward a lightened luminosity colour, then toward the luminosity
            // colour; inactive scales both weights by 0.72 and moves 18% back toward the base.
            const QColor m1 = mixMaterialColor(base, lift, x * spec.highlightOpacity);
            const QColor m2 = mixMaterialColor(m1, lum, x * spec.luminosityOpacity);
            return spec.active ? m2 : mixMaterialColor(m2, base, 0.18);
        }
        default:
            return base;
    }
}

void paintPaintedMaterial(QPainter* painter, const QRectF& rect, const PaintedMaterialSpec& spec) {
    if (!painter || rect.isEmpty()) return;
    painter->save();
    painter->setOpacity(1.0);
    // Source mode makes the first fill replace the destination pixels, alpha included, instead of
    // blending over them; the layers then switch to SourceOver.
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    // Solid or any other effect is just the opaque base colour.
    if (spec.effect != BackdropEffect::Mica && spec.effect != BackdropEffect::Acrylic) {
        painter->fillRect(rect, baseOf(spec));
        painter->restore();
        return;
    }
    painter->fillRect(rect, materialSurfaceColor(spec));
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (spec.effect == BackdropEffect::Mica)
        paintMicaLayers(painter, rect, spec);
    else
        paintAcrylicLayers(painter, rect, spec);
    paintNoise(painter, rect, spec, noiseOpacity(spec));
    painter->restore();
}

QPixmap materialNoiseTile(double devicePixelRatio, BackdropEffect effect) {
    static QMutex mutex;
    static QHash<int, QPixmap> cache;
    const bool acrylic = effect == BackdropEffect::Acrylic;
    // The ratio is snapped to quarter steps; 1.25 gives q = 5 and key 52 for Acrylic, 51
    // otherwise.
    const int q = int(std::lround(devicePixelRatio * 4.0));
    const int key = 10 * q + (acrylic ? 2 : 1);
    QMutexLocker lock(&mutex);
    // The lock is held through generation, so concurrent first requests build a tile only once.
    if (auto it = cache.constFind(key); it != cache.constEnd()) return *it;

    // f is the snapped ratio and n the tile side in device pixels, keeping the tile 96 logical
    // pixels wide; q = 5 gives f = 1.25 and n = 120.
    const double f = q * 0.25;
    const int n = std::max(int(std::lround(96.0 * f)), 1);
    QImage image(n, n, QImage::Format_ARGB32_Premultiplied);
    // Seeded from the effect and q, so each cache entry gets its own pattern, the same on every
    // run.
    std::uint32_t s = (0x45D9F3Bu * (acrylic ? 2u : 1u)) ^ std::uint32_t(q) ^ 0x8F3D7A21u;
    for (int y = 0; y < n; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < n; ++x) {
            // xorshift steps; the top byte of the state becomes an opaque grey level.
            s ^= s << 13;
            s ^= s >> 17;
            s ^= s << 5;
            const int v = int(s >> 24);
            line[x] = qRgba(v, v, v, 255);
        }
    }
    QPixmap tile = QPixmap::fromImage(image);
    // Tagging the pixmap with f makes it tile at its logical size on a scaled painter.
    tile.setDevicePixelRatio(f);
    cache.insert(key, tile);
    return tile;
}

}  // namespace fluent::windowing
