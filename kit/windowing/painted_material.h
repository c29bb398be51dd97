#pragma once

// The kit's own imitation of the Mica and acrylic materials, painted when the
// system cannot draw them behind the window: an opaque surface colour from the
// theme, a few large faint glows and a fine grain of noise.

#include <QColor>
#include <QPixmap>
#include <QRectF>

#include "kit/windowing/backdrop_state.h"

class QPainter;

namespace fluent::windowing {

struct PaintedMaterialSpec {
    BackdropEffect effect = BackdropEffect::Solid;
    QColor baseColor;
    QColor accentColor;
    QColor tintColor;
    double tintOpacity = 0.9;
    QColor luminosityColor;
    double luminosityOpacity = 0.6;
    double highlightOpacity = 0.22;
    int glowUnit = 30;
    bool dark = false;
    bool active = true;
    double devicePixelRatio = 0.0;  // 0: the paint device's
};

PaintedMaterialSpec makePaintedMaterialSpec(bool dark, const QColor& base, const QColor& accent);
void paintPaintedMaterial(QPainter* painter, const QRectF& rect, const PaintedMaterialSpec& spec);
QColor materialSurfaceColor(const PaintedMaterialSpec& spec);
// The grain tile for a ratio (in steps of 0.25, 0.5 to 4) and effect; made once per step and kind.
QPixmap materialNoiseTile(double devicePixelRatio, BackdropEffect effect);
// Opaque mix of a toward b; an invalid a counts as (243, 243, 243), an invalid b as a.
QColor mixMaterialColor(const QColor& a, const QColor& b, double t);

}  // namespace fluent::windowing
