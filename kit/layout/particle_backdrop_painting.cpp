// Painting of the particle backdrop: palette, render caches, background, edge
// fades, the three effects, the pointer swirl and ripple warp, ripple rings.

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "kit/core/theme_tokens.h"
#include "kit/layout/particle_backdrop_p.h"

namespace fluent::layout {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// Wraps into [0, 1) for negative input too, so a position moving backwards re-enters from the far
// edge; for example fract(-0.25) is 0.75.
double fract(double v) {
    return v - std::floor(v);
}

// Maps a hue shifted by less than a whole turn back into [0, 1): an accent hue of 0.05 shifted by
// -0.1 gives fmod(0.95, 1), which is 0.95.
double wrapHue(double x) {
    return std::fmod(x + 1.0, 1.0);
}

QColor withAlpha(QColor color, double alpha) {
    // Clamped so that computed alphas that overshoot, such as the ribbon comets' 0.95 - 0.22 * n
    // or a starfield intensity, never reach setAlphaF outside its range.
    color.setAlphaF(static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
    return color;
}

QPen linePen(const QColor& color, double width, Qt::PenCapStyle cap) {
    QPen pen(color, width, Qt::SolidLine, cap, Qt::BevelJoin);
    return pen;
}

// Rounds up so that a device image covers every logical pixel; for example, 101 logical pixels at
// ratio 1.5 are 151.5 device pixels, which gives 152.
int deviceLength(double logical, double ratio) {
    return static_cast<int>(std::ceil(logical * ratio));
}

// x * a / 255 per channel, rounded as the raster engine's destination-in does it.
quint32 byteMul(quint32 x, quint32 a) {
    // Red and blue are multiplied in one go under the 0xff00ff mask; alpha and green are shifted
    // down and done the same way. Adding t >> 8 and 0x80 and then shifting by 8 rounds t / 255:
    // for a channel of 255 and a of 128, (32640 + 127 + 128) >> 8 is 128.
    quint32 t = (x & 0xff00ff) * a;
    t = ((t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    // The second pair is masked in place with 0xff00ff00 instead of being shifted back, so it
    // lands in the alpha and green bytes for the final OR.
    x = (x + ((x >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return x | t;
}

using Outline = QVarLengthArray<QPointF, 1280>;

// The outline of a polyline stroked with bevel joins and flat or round caps, as one polygon for a
// winding fill. It covers the pixels the general stroker covers, at a fraction of its cost per frame.
void strokeOutline(const QPointF* points, int count, double halfWidth, bool roundCaps, Outline& out) {
    // Near-duplicate consecutive points are dropped first, so no segment direction comes from
    // dividing by a zero length.
    out.clear();
    QVarLengthArray<QPointF, 160> q;
    for (int i = 0; i < count; ++i)
        if (q.isEmpty() || std::abs(points[i].x() - q.last().x()) + std::abs(points[i].y() - q.last().y()) > 1e-9)
            q.append(points[i]);
    const int n = static_cast<int>(q.size());
    // With fewer than two distinct points the outline stays empty, and fillStroke then draws
    // nothing.
    if (n < 2) return;
    QVarLengthArray<QPointF, 160> dir(n - 1);  // unit direction of each segment
    for (int i = 0; i + 1 < n; ++i) {
        const QPointF d = q[i + 1] - q[i];
        dir[i] = d / std::hypot(d.x(), d.y());
    }
    auto normal = [&](int i) { return QPointF(-dir[i].y(), dir[i].x()) * halfWidth; };
    // Turning towards +normal makes that side the inner one; its outline passes through the vertex.
    auto turnsToPlus = [&](int i) { return QPointF::dotProduct(dir[i], QPointF(-dir[i - 1].y(), dir[i - 1].x())); };
    // Each half-circle cap adds the seven points at angles pi/8 to 7pi/8; its two end points are
    // the offset points appended on either side.
    constexpr int kCapSteps = 8;
    auto cap = [&](QPointF centre, QPointF unitNormal, QPointF unitDir) {
        for (int k = 1; k < kCapSteps; ++k) {
            const double a = std::numbers::pi * k / kCapSteps;
            out.append(centre + (unitNormal * std::cos(a) + unitDir * std::sin(a)) * halfWidth);
        }
    };
    // The polygon runs forward along the +normal side, across the end, back along the -normal side
    // and round the start cap, so it closes on its first point.
    out.append(q[0] + normal(0));
    for (int i = 1; i + 1 < n; ++i) {
        out.append(q[i] + normal(i - 1));
        // On the inner side the vertex itself is inserted between the two offset points, so the
        // outline turns through the vertex; on the outer side the two offset points alone form the
        // bevel.
        if (turnsToPlus(i) > 0) out.append(q[i]);
        out.append(q[i] + normal(i));
    }
    out.append(q[n - 1] + normal(n - 2));
    // The cap sweeps from +normal (angle 0) through the forward direction (pi/2) towards -normal,
    // whose point comes next.
    if (roundCaps) cap(q[n - 1], normal(n - 2) / halfWidth, dir[n - 2]);
    out.append(q[n - 1] - normal(n - 2));
    for (int i = n - 2; i >= 1; --i) {
        out.append(q[i] - normal(i));
        if (turnsToPlus(i) < 0) out.append(q[i]);
        out.append(q[i] - normal(i - 1));
    }
    out.append(q[0] - normal(0));
    // At the start the cap sweeps from -normal through the backward direction, ending just before
    // the first +normal point.
    if (roundCaps) cap(q[0], -normal(0) / halfWidth, -dir[0]);
}

// Only the brush is set, so callers set Qt::NoPen first. Winding fill keeps the parts of the
// outline that overlap at sharp turns filled instead of cancelling them.
void fillStroke(QPainter* painter, const QPointF* points, int count, double width, bool roundCaps,
                const QColor& color) {
    Outline outline;
    strokeOutline(points, count, width / 2, roundCaps, outline);
    if (outline.isEmpty()) return;
    painter->setBrush(color);
    painter->drawPolygon(outline.constData(), static_cast<int>(outline.size()), Qt::WindingFill);
}

// A long flat-capped stroke filled in runs a few dozen rows tall. The raster engine hands a fill of
// more than about a hundred spans to its thread pool in small pieces, and on a busy machine waiting
// for those costs far more than the fill; short runs stay on this thread. Runs meet flat, which
// leaves out a bevel's sliver of a pixel or two.
void fillStrokeInRuns(QPainter* painter, const QPointF* points, int count, double width, const QColor& color) {
    constexpr double kRunRows = 36;
    int start = 0;
    // A run ends at the first point whose rows, plus the width, exceed kRunRows, and the next run
    // starts at that same point so that none of the line goes missing. A run can therefore be one
    // segment taller than 36 rows. With a single point the loop never runs and nothing is drawn.
    double top = points[0].y(), bottom = top;
    for (int i = 1; i < count; ++i) {
        top = std::min(top, points[i].y());
        bottom = std::max(bottom, points[i].y());
        if (i == count - 1 || bottom - top + width > kRunRows) {
            fillStroke(painter, points + start, i - start + 1, width, false, color);
            start = i;
            top = bottom = points[i].y();
        }
    }
}

// A thin antialiased line with its caps, drawn as flat-capped pieces some thirty pixels long: the
// same thread-pool reason as the runs above, as every antialiased pixel is a span of its own. At
// under two pixels wide, square caps (the line stretched by half its width) look round.
void drawTrail(QPainter* painter, QPointF from, QPointF to, double width, const QColor& color) {
    constexpr double kPieceLength = 30;
    const QPointF d = to - from;
    const double length = std::hypot(d.x(), d.y());
    painter->setPen(linePen(color, width, Qt::FlatCap));
    // Lines of one pixel or less are drawn as they are, without the half-width extension at each
    // end.
    if (width <= 1) {  // the painter's one-pixel line, caps or not
        painter->drawLine(from, to);
        return;
    }
    // A zero-length trail becomes a horizontal dash, one width long and centred on the point, so
    // it still shows.
    if (length < 1e-9) {
        const QPointF half(width / 2, 0);
        painter->drawLine(from - half, from + half);
        return;
    }
    const QPointF unit = d / length;
    // The trail starts half a width before `from` and `total` runs half a width past `to`, which
    // imitates square caps with flat ones.
    const QPointF start = from - unit * (width / 2);
    const double total = length + width;
    // For example, a length of 70 at width 1.5 gives a total of 71.5 and three pieces of about
    // 23.8. Past 64 pieces the pieces grow longer instead of more numerous.
    const int pieces = std::max(1, static_cast<int>(std::ceil(total / kPieceLength)));
    QLineF lines[64];
    const int n = std::min(pieces, 64);
    for (int k = 0; k < n; ++k) lines[k] = QLineF(start + unit * (total * k / n), start + unit * (total * (k + 1) / n));
    painter->drawLines(lines, n);
}

// Whether discs may come from the pre-rendered images: the painter maps logical pixels 1:1 onto
// device pixels, so a quarter-pixel offset in the image is a quarter device pixel.
bool discSpritesUsable(const QPainter* painter) {
    const QTransform t = painter->deviceTransform();
    // True only for the identity transform or a pure translation; any scale, rotation or shear
    // fails.
    return t.type() <= QTransform::TxTranslate;
}

}  // namespace

ParticleBackdropPrivate::Palette ParticleBackdropPrivate::makePalette(const ThemeColors& colors, bool dark) {
    Palette palette;
    palette.base = colors.bgSolid;
    palette.dark = dark;
    // hsvHueF is -1 for an achromatic accent such as grey, so 0.55 is used instead.
    const float accentHue = colors.accentDefault.hsvHueF();
    const double hue = accentHue < 0 ? 0.55 : accentHue;
    // Dark themes get less saturated and brighter colours. The three hues sit -0.1, +0.06 and
    // -0.03 from the accent: an accent hue of 0.6 gives 0.5, 0.66 and 0.57.
    const float s = dark ? 0.6f : 0.78f;
    const float v = dark ? 0.95f : 0.66f;
    const double shifts[3] = {-0.1, 0.06, -0.03};
    for (int k = 0; k < 3; ++k)
        palette.colors[k] = QColor::fromHsvF(static_cast<float>(wrapHue(hue + shifts[k])), s, v);
    return palette;
}

std::array<QRectF, 4> ParticleBackdropPrivate::fadeStripRects(const QMarginsF& m, double w, double h) {
    // Each margin is clamped to the widget's extent, so a 300-wide left margin on a 200-wide
    // widget gives a 200-wide strip. The left and right strips are full height and the top and
    // bottom strips are full width, so they overlap at the corners.
    const double l = std::min(w, m.left()), tp = std::min(h, m.top()), rt = std::min(w, m.right()),
                 b = std::min(h, m.bottom());
    return {QRectF(0, 0, l, h), QRectF(0, 0, w, tp), QRectF(w - rt, 0, rt, h), QRectF(0, h - b, w, b)};
}

void ParticleBackdropPrivate::paint(QPainter* painter, const ThemeColors& colors, bool dark, bool highContrast,
                                    QSize size, double ratio) {
    const double w = size.width(), h = size.height();
    // High contrast draws no effect: Solid mode fills with the plain background colour, and
    // Transparent mode paints nothing.
    if (highContrast) {
        if (backgroundMode == ParticleBackdrop::Solid) painter->fillRect(QRectF(0, 0, w, h), colors.bgSolid);
        return;
    }
    const Palette palette = makePalette(colors, dark);
    updateCaches(palette, size, ratio);
    // In Solid mode the strips are painted over the effect in the base colour, so the effect fades
    // into the background.
    if (backgroundMode == ParticleBackdrop::Solid) {
        painter->drawPixmap(0, 0, caches.background);
        if (w > 0 && h > 0) drawEffect(painter, palette, w, h);
        drawFadeStrips(painter, w, h);
        return;
    }
    // The layer exists only in Transparent mode with a fade margin. It is cleared each frame,
    // drawn into, masked by the strips' alphas and then blitted.
    if (!caches.layer.isNull()) {
        caches.layer.fill(Qt::transparent);
        QPainter layer(&caches.layer);
        if (w > 0 && h > 0) drawEffect(&layer, palette, w, h);
        layer.end();
        maskLayer(w, h);
        painter->drawImage(0, 0, caches.layer);
        return;
    }
    if (w >= 1 && h >= 1) drawEffect(painter, palette, w, h);
}

void ParticleBackdropPrivate::updateCaches(const Palette& palette, QSize size, double ratio) {
    // A rebuild happens only when the device size or ratio changes or `valid` is false. A new
    // palette, effect, mode or margin is not detected here and takes a reset such as dropCaches;
    // until then the disc images and sprites keep their old colours.
    const QSize device(deviceLength(size.width(), ratio), deviceLength(size.height(), ratio));
    if (caches.valid && caches.deviceSize == device && caches.ratio == ratio) return;
    caches = Caches{};
    caches.valid = true;
    caches.deviceSize = device;
    caches.ratio = ratio;
    const double w = size.width(), h = size.height();
    const bool solid = backgroundMode == ParticleBackdrop::Solid;

    // The 32-pixel radial sprites are used only by the dots, which scale them to each dot's size.
    if (effect == ParticleBackdrop::FloatingDots) {
        const int side = deviceLength(32, ratio);
        for (int k = 0; k < 3; ++k) {
            QPixmap sprite(side, side);
            sprite.setDevicePixelRatio(ratio);
            sprite.fill(Qt::transparent);
            QPainter p(&sprite);
            QRadialGradient gradient(QPointF(16, 16), 16);
            const QColor c = palette.colors[k];
            gradient.setColorAt(0, withAlpha(c, 0.85));
            gradient.setColorAt(0.1, withAlpha(c, 0.65));
            gradient.setColorAt(0.2, withAlpha(c, 0.16));
            gradient.setColorAt(0.5, withAlpha(c, 0.05));
            gradient.setColorAt(1, withAlpha(c, 0.0));
            p.fillRect(QRectF(0, 0, 32, 32), gradient);
            caches.sprites[k] = sprite;
        }
    }
    if (solid) {
        QPixmap background(device);
        background.setDevicePixelRatio(ratio);
        background.fill(palette.base);
        QPainter p(&background);
        // The glow is centred at 76% of the width and 42% of the height with a radius of 52% of
        // the width, which puts it behind the ribbons' centre.
        QRadialGradient glow(QPointF(0.76 * w, 0.42 * h), 0.52 * w);
        glow.setColorAt(0, withAlpha(palette.colors[1], palette.dark ? 0.12 : 0.08));
        glow.setColorAt(1, withAlpha(palette.colors[1], 0.0));
        p.fillRect(QRectF(0, 0, w, h), glow);
        caches.background = background;
    } else if (hasFadeMargin()) {
        caches.layer = QImage(device, QImage::Format_ARGB32_Premultiplied);
        caches.layer.setDevicePixelRatio(ratio);
    }
    const std::array<QRectF, 4> rects = fadeStripRects(fadeMargins, w, h);
    // Solid strips carry the background colour. Transparent strips are black, because only their
    // alpha is read, by maskLayer.
    const QColor stripColor = solid ? palette.base : QColor(Qt::black);
    for (int side = 0; side < 4; ++side) {
        const QRectF& r = rects[side];
        if (r.isEmpty()) continue;
        const bool horizontal = side == 0 || side == 2;  // the gradient runs across x
        const bool inner = side == 0 || side == 1;
        // Solid strips are kept at full size so a frame blits them instead of tiling a gradient.
        const QSizeF logical = solid ? r.size() : horizontal ? QSizeF(r.width(), 1) : QSizeF(1, r.height());
        QImage strip(QSize(deviceLength(logical.width(), ratio), deviceLength(logical.height(), ratio)),
                     QImage::Format_ARGB32_Premultiplied);
        strip.setDevicePixelRatio(ratio);
        strip.fill(Qt::transparent);
        QLinearGradient gradient(QPointF(0, 0), horizontal ? QPointF(r.width(), 0) : QPointF(0, r.height()));
        // A gradient's 0 end is the strip's left or top edge. Solid left and top strips are opaque
        // at the widget edge and clear inwards, and the right and bottom strips mirror that.
        // Transparent strips invert it, so the mask keeps the inside and clears the edge.
        gradient.setColorAt(0, withAlpha(stripColor, solid == inner ? 1.0 : 0.0));
        // Only the left side has a middle stop, which makes the fade steeper near the left edge
        // (0.94 Solid, 0.06 Transparent).
        if (side == 0) gradient.setColorAt(0.48, withAlpha(stripColor, solid ? 0.94 : 0.06));
        gradient.setColorAt(1, withAlpha(stripColor, solid != inner ? 1.0 : 0.0));
        QPainter p(&strip);
        p.fillRect(QRectF(QPointF(0, 0), logical), gradient);
        p.end();
        caches.fadeStrips[side] = strip;
    }
}

void ParticleBackdropPrivate::drawFadeStrips(QPainter* painter, double w, double h) const {
    const std::array<QRectF, 4> rects = fadeStripRects(fadeMargins, w, h);
    for (int side = 0; side < 4; ++side) {
        const QImage& strip = caches.fadeStrips[side];
        if (strip.isNull()) continue;
        const QRectF& r = rects[side];
        const double ratio = caches.ratio;
        // A strip whose edges fall on whole device pixels is blitted as it is. Otherwise its
        // rounded-up image could spill past the rectangle, so it is clipped: for example, a left
        // margin of 10.3 at ratio 1.5 ends at 15.45.
        const bool aligned =
            r.left() * ratio == std::floor(r.left() * ratio) && r.top() * ratio == std::floor(r.top() * ratio) &&
            r.right() * ratio == std::floor(r.right() * ratio) && r.bottom() * ratio == std::floor(r.bottom() * ratio);
        if (aligned) {
            painter->drawImage(r.topLeft(), strip);
            continue;
        }
        painter->save();
        painter->setClipRect(r);
        painter->drawImage(r.topLeft(), strip);
        painter->restore();
    }
}

void ParticleBackdropPrivate::maskLayer(double w, double h) {
    // The strips hold the mask's alphas along their gradient; each scales the layer's pixels in its
    // rectangle, as a destination-in pass would, without a composition pass over the frame. Most of
    // a margin is empty, so empty pixels are skipped eight at a time.
    QImage& layer = caches.layer;
    const int width = layer.width(), height = layer.height();
    const double ratio = caches.ratio;
    const std::array<QRectF, 4> rects = fadeStripRects(fadeMargins, w, h);
    for (int side = 0; side < 4; ++side) {
        const QImage& strip = caches.fadeStrips[side];
        if (strip.isNull()) continue;
        const bool horizontal = side == 0 || side == 2;
        const QRectF& r = rects[side];
        // Device bounds of the side's rectangle. Horizontal sides take their alpha from the column
        // and vertical sides from the row, each counted from x0 or y0.
        const int x0 = qRound(r.left() * ratio), y0 = qRound(r.top() * ratio);
        const int length = horizontal ? strip.width() : strip.height();
        const int left = std::max(0, x0), top = std::max(0, y0);
        const int right = std::min(width, horizontal ? x0 + length : qRound(r.right() * ratio));
        const int bottom = std::min(height, horizontal ? qRound(r.bottom() * ratio) : y0 + length);
        // Only an empty column range is skipped here; an empty row range just leaves the row loop
        // with nothing to do.
        if (left >= right) continue;
        QVarLengthArray<quint8, 512> alphas(length);
        for (int i = 0; i < length; ++i)
            alphas[i] = static_cast<quint8>(qAlpha(horizontal ? strip.pixel(i, 0) : strip.pixel(0, i)));
        for (int y = top; y < bottom; ++y) {
            auto* row = reinterpret_cast<quint32*>(layer.scanLine(y));
            const quint32 rowAlpha = horizontal ? 0 : alphas[y - y0];
            int x = left;
            while (x < right) {
                // A premultiplied transparent pixel is zero, so eight zero words can be skipped at
                // once; the bit-OR tests them together.
                if (x + 8 <= right) {
                    quint32 any = 0;
                    for (int k = 0; k < 8; ++k) any |= row[x + k];
                    if (!any) {
                        x += 8;
                        continue;
                    }
                }
                const int end = std::min(right, x + 8);
                for (; x < end; ++x) {
                    if (!row[x]) continue;
                    const quint32 a = horizontal ? alphas[x - x0] : rowAlpha;
                    // Alpha 255 leaves the pixel alone and 0 clears it. Any other alpha scales all
                    // four channels, so the pixel stays premultiplied. Corner pixels lie in two
                    // strips and end up scaled by the product of both alphas.
                    if (a != 255) row[x] = a ? byteMul(row[x], a) : 0;
                }
            }
        }
    }
}

QPointF ParticleBackdropPrivate::warp(double x, double y) const {
    // The swirl weight falls off as a Gaussian, exp(-d^2 / 26000), so about 161 pixels from the
    // pointer it is hover / e. The displacement is 0.24 of the offset outwards plus 0.32 of it
    // turned sideways, so points spiral round the pointer.
    if (hover > 0.001) {
        const double dx = x - pointerX, dy = y - pointerY;
        const double k = hover * std::exp(-(dx * dx + dy * dy) / 26000.0);
        x += (0.24 * dx - 0.32 * dy) * k;
        y += (0.24 * dy + 0.32 * dx) * k;
    }
    // Each ripple is a bump about 38 pixels wide, moving out at 280 pixels per second and fading
    // linearly to zero at kRippleLife. At age 0.5 the ring is at 140 pixels, and a point there is
    // pushed 24 * (1 - 0.3125), about 16.5 pixels, outwards. Points within one pixel of the centre
    // are skipped, so no direction comes from dividing by a tiny distance.
    for (const Ripple& ripple : ripples) {
        const double ddx = x - ripple.x, ddy = y - ripple.y;
        const double distance = std::sqrt(ddx * ddx + ddy * ddy);
        if (distance <= 1) continue;
        const double age = time - ripple.start;
        const double m = (distance - 280 * age) / 38;
        const double push = std::exp(-m * m) * (1 - age / kRippleLife) * 24;
        x += ddx / distance * push;
        y += ddy / distance * push;
    }
    return {x, y};
}

void ParticleBackdropPrivate::drawEffect(QPainter* painter, const Palette& palette, double w, double h) const {
    // save and restore keep the effects' pens, brushes and hints out of the caller's painter. The
    // ripple rings are drawn over every effect.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    switch (effect) {
        case ParticleBackdrop::FloatingDots:
            drawDots(painter, w, h);
            break;
        case ParticleBackdrop::Starfield:
            drawStarfield(painter, palette, w, h);
            break;
        case ParticleBackdrop::FlowingRibbons:
        default:
            drawRibbons(painter, palette, w, h);
            break;
    }
    drawRipples(painter, palette.colors[2]);
    painter->restore();
}

void ParticleBackdropPrivate::drawRibbons(QPainter* painter, const Palette& palette, double w, double h) const {
    const double t = time;
    const bool sprites = discSpritesUsable(painter);
    painter->setPen(Qt::NoPen);
    for (const Star& star : stars) {
        // The stars drift sideways and wrap at the widget's width.
        const double x = std::fmod(w * star.x + star.drift * t, w);
        drawDisc(painter, sprites, palette, 1, QPointF(x, h * star.y), 1.1, 0.18);
    }
    for (int b = 0; b < 3; ++b) {
        const QColor& color = palette.colors[b];
        // Each ribbon is an ellipse centred at 76% of the width and 40% of the height, with
        // half-axes of 0.38w and 0.23h and a time-driven wobble of 0.045h. The tilts are -0.36,
        // -0.2 and -0.04 radians. The second argument of point pushes a point outwards by 19 and
        // 14 pixels per unit.
        const double tilt = 0.16 * b - 0.36;
        const double cosTilt = std::cos(tilt), sinTilt = std::sin(tilt);
        auto point = [&](double u, double j) {
            const double ex = (0.38 * w + 19 * j) * std::cos(u);
            const double ey = std::sin(2 * u + 0.22 * t + 1.8 * b) * 0.045 * h + std::sin(u) * (0.23 * h + 14 * j);
            return warp(0.76 * w + ex * cosTilt - ey * sinTilt, 0.4 * h + ex * sinTilt + ey * cosTilt);
        };

        QPointF line[141];
        // 141 points, so the last (u = 2 pi) meets the first and the loop closes.
        for (int i = 0; i <= 140; ++i) line[i] = point(kTwoPi * i / 140, 0);
        // The wide passes are filled outlines: stroking them in the painter costs more than the rest.
        painter->setPen(Qt::NoPen);
        // The 18- and 5-pixel glow bands are filled without antialiasing; the hint is restored for
        // the 0.8-pixel core line drawn on top.
        painter->setRenderHint(QPainter::Antialiasing, false);
        fillStrokeInRuns(painter, line, 141, 18, withAlpha(color, 0.025));
        fillStrokeInRuns(painter, line, 141, 5, withAlpha(color, 0.08));
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(linePen(withAlpha(color, 0.38), 0.8, Qt::FlatCap));
        QLineF segments[140];
        for (int i = 0; i < 140; ++i) segments[i] = QLineF(line[i], line[i + 1]);
        painter->drawLines(segments, 140);

        painter->setPen(Qt::NoPen);
        // Particles on a ribbon orbit it at (0.025b + 0.09) radians per second, each at its own
        // angle offset and radius jitter.
        const double orbit = (0.025 * b + 0.09) * t;
        for (const RibbonRecord& r : ribbons[b])
            drawDisc(painter, sprites, palette, b, point(orbit + r.angleOffset, r.radiusJitter), r.size, r.alpha);

        // Six comets per ribbon, evenly spaced. Each has four layers, and layer n covers the
        // points 5n to 5n + 5 steps of 0.009 radians behind the head, so n = 0 is the head. A
        // layer has a non-antialiased glow 8 - n pixels wide and a core of width 2.6 - 0.5n at
        // alpha 0.95 - 0.22n; n = 3 gives 1.1 and 0.29.
        for (int c = 0; c < 6; ++c) {
            for (int n = 3; n >= 0; --n) {
                QPointF path[6];
                for (int k = 0; k < 6; ++k)
                    path[k] = point(kTwoPi * c / 6 + (0.035 * b + 0.22) * t + b - (5 * n + k) * 0.009, 0);
                painter->setRenderHint(QPainter::Antialiasing, false);
                fillStroke(painter, path, 6, 8 - n, true, withAlpha(color, 0.07));
                painter->setRenderHint(QPainter::Antialiasing, true);
                fillStroke(painter, path, 6, 2.6 - 0.5 * n, true, withAlpha(color, 0.95 - 0.22 * n));
            }
        }
    }
    painter->setBrush(Qt::NoBrush);
}

void ParticleBackdropPrivate::drawDisc(QPainter* painter, bool sprites, const Palette& palette, int colorIndex,
                                       QPointF centre, double radius, double alpha) const {
    alpha = std::clamp(alpha, 0.0, 1.0);
    // Large discs, and painters whose transform is more than a translation, fall back to a plain
    // ellipse.
    if (!sprites || radius > 8) {
        painter->setBrush(withAlpha(palette.colors[colorIndex], alpha));
        painter->drawEllipse(centre, radius, radius);
        return;
    }
    // Radius in 1/20 px steps and the centre in quarter pixels: closer than the eye can tell.
    const QTransform transform = painter->deviceTransform();
    const QPointF shift(transform.dx(), transform.dy());
    const QPointF device = centre + shift;
    // The device-space centre is rounded to quarter pixels. The range check also turns away NaN,
    // because its comparisons are false.
    const double fx = std::floor(device.x() * 4 + 0.5), fy = std::floor(device.y() * 4 + 0.5);
    if (!(std::abs(fx) < 1e8 && std::abs(fy) < 1e8)) return;
    // The & 3 works for negative values in two's complement, so qx agrees with the floor below and
    // fx - qx is always a multiple of four.
    const int qx = static_cast<int>(fx) & 3, qy = static_cast<int>(fy) & 3;
    // Radius 1.1 gives step 22, pad 3 and an 8-by-8 image. Radii under 0.025 round to step 0 and
    // draw nothing.
    const int step = static_cast<int>(std::lround(radius * 20));
    if (step <= 0) return;
    const int pad = static_cast<int>(std::ceil(step / 20.0)) + 1;
    // The key packs the colour index into bits 0-1, the step into bits 2-9 (at most 160 for radius
    // 8), qx into bits 10-11 and qy into bits 12-13. It holds the index, not the colour itself.
    const quint32 key = quint32(colorIndex) | quint32(step) << 2 | quint32(qx) << 10 | quint32(qy) << 12;
    auto found = caches.discs.find(key);
    if (found == caches.discs.end()) {
        QImage disc(2 * pad + 2, 2 * pad + 2, QImage::Format_ARGB32_Premultiplied);
        disc.fill(Qt::transparent);
        QPainter p(&disc);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(palette.colors[colorIndex]);
        // The disc is rendered opaque; the alpha is applied through the painter's opacity when it
        // is drawn.
        p.drawEllipse(QPointF(pad + qx / 4.0, pad + qy / 4.0), step / 20.0, step / 20.0);
        p.end();
        found = caches.discs.emplace(key, std::move(disc)).first;
    }
    const double opacity = painter->opacity();
    painter->setOpacity(opacity * alpha);
    // The image's device origin is the whole device pixel of the quarter-grid point, less the pad;
    // the shift is then taken off to return to logical coordinates. At device x 10.3, fx is 41 and
    // qx is 1, so the origin is 10 - pad and the disc's centre lands at 10.25.
    const QPointF origin(std::floor((fx - qx) / 4) - pad, std::floor((fy - qy) / 4) - pad);
    painter->drawImage(origin - shift, found->second);
    painter->setOpacity(opacity);
}

void ParticleBackdropPrivate::drawDots(QPainter* painter, double w, double h) const {
    const double t = time;
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (size_t i = 0; i < particles.size(); ++i) {
        const Particle& p = particles[i];
        // Each dot sways sideways by up to 2.5% of the width and rises at a rate that grows with
        // depth, wrapping at the top. Its radius runs from 4 at depth 0 to 14 at depth 1.
        const double sway = std::sin(kTwoPi * p.phase + 0.18 * t);
        const QPointF at = warp(fract(p.x + 0.025 * sway) * w, fract(p.y - (0.014 * p.depth + 0.008) * t) * h);
        const double radius = 10 * p.depth + 4;
        // The opacity fades out within two radii of any edge, so a dot that wraps does not pop in
        // or out.
        const double edge = std::min({at.x(), w - at.x(), at.y(), h - at.y()}) / (2 * radius);
        painter->setOpacity((0.55 * p.depth + 0.45) * std::clamp(edge, 0.0, 1.0));
        painter->drawPixmap(QRectF(at.x() - radius, at.y() - radius, 2 * radius, 2 * radius), caches.sprites[i % 3],
                            QRectF());
    }
    // The opacity is set back to 1, not to the value it had before this call.
    painter->setOpacity(1.0);
}

void ParticleBackdropPrivate::drawStarfield(QPainter* painter, const Palette& palette, double w, double h) const {
    if (particles.empty()) return;
    const double t = time;
    const QRect bounds = QRect(0, 0, static_cast<int>(w), static_cast<int>(h)).adjusted(-8, -8, 8, 8);
    const bool sprites = discSpritesUsable(painter);
    for (size_t i = 0; i < particles.size(); ++i) {
        const Particle& p = particles[i];
        const QColor& color = palette.colors[i % 3];
        // q cycles through [0, 1) at a speed set by depth. e falls from 1 to 0.12, so a star's
        // offset from the centre grows from 0.32 to about 2.67 times its base and speeds up as it
        // flies outwards.
        const double q = fract((0.035 * p.depth + 0.055) * t + p.phase);
        const double e = 1 - 0.88 * q;
        const double ox = (p.x - 0.5) * 1.5 * w, oy = (p.y - 0.5) * 1.5 * h;
        const QPointF at = warp(ox * 0.32 / e + 0.5 * w, oy * 0.32 / e + 0.48 * h);
        // Stars more than 8 pixels outside the widget are skipped.
        if (!bounds.contains(at.toPoint())) continue;
        // The tail uses a slightly larger e, which places it nearer the centre, behind the star.
        const double tailDepth = std::min(e + 0.025, 1.0);
        const QPointF tail = warp(ox * 0.32 / tailDepth + 0.5 * w, oy * 0.32 / tailDepth + 0.48 * h);
        // The intensity rises over the first 8% of the cycle, falls over the last 12%, and is
        // scaled from 0.25 to 0.9. At q = 0.5 it is 0.575, giving a 1.2-wide trail at alpha 0.26
        // and a disc of radius 1.35.
        const double intensity = std::min({1.0, q / 0.08, (1 - q) / 0.12}) * (0.65 * q + 0.25);
        drawTrail(painter, tail, at, q + 0.7, withAlpha(color, 0.45 * intensity));
        painter->setPen(Qt::NoPen);
        drawDisc(painter, sprites, palette, static_cast<int>(i % 3), at, 1.5 * q + 0.6, intensity);
    }
    painter->setBrush(Qt::NoBrush);
}

void ParticleBackdropPrivate::drawRipples(QPainter* painter, const QColor& color) const {
    painter->setBrush(Qt::NoBrush);
    for (const Ripple& ripple : ripples) {
        const double age = time - ripple.start;
        const double fade = 1 - age / kRippleLife;
        painter->setPen(linePen(withAlpha(color, fade * fade * 0.35), 1, Qt::FlatCap));
        QLineF segments[kCircleSegments];
        // The ring's radius, 280 pixels per second of age, matches the wave front in warp. Its
        // alpha falls with the square of the remaining life.
        const double radius = 280 * age;
        for (int k = 0; k < kCircleSegments; ++k) {
            // Segment k runs from circle[k] to circle[k + 1], which is why the table holds
            // kCircleSegments + 1 unit points.
            segments[k] = QLineF(ripple.x + circle[k].x() * radius, ripple.y + circle[k].y() * radius,
                                 ripple.x + circle[k + 1].x() * radius, ripple.y + circle[k + 1].y() * radius);
        }
        painter->drawLines(segments, kCircleSegments);
    }
}

}  // namespace fluent::layout
