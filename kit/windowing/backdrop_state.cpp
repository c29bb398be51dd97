/*
 * Publishes a window's BackdropState as a dynamic property on its top-level widget, reads it back,
 * and derives from it the background colour kit views paint. backdropSurfaceColor prefers the
 * published state; without one it reads the widget's own "fluentMicaBackdrop" and
 * "fluentWindowBackdropEffect" properties.
 */
#include "kit/windowing/backdrop_state.h"

#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "kit/core/fluent_element.h"

namespace fluent {

QColor mixColor(const QColor& a, const QColor& b, double t) {
    // NaN fails every comparison, so it is tested explicitly; t = 0.25 from black to white gives a
    // quarter-grey, always with alpha 1.
    if (std::isnan(t) || t > 1)
        t = 1;
    else if (t < 0)
        t = 0;
    auto mix = [t](float x, float y) { return x + (y - x) * t; };
    return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()), mix(a.blueF(), b.blueF()), 1.0);
}

namespace windowing {
namespace {
constexpr char kStateProperty[] = "fluentWindowBackdropState";
}

void registerBackdropStateType() {
    // The static initialiser runs once, also under concurrent calls.
    static const bool registered = [] {
        const QMetaType type = QMetaType::fromType<BackdropState>();
        QMetaType::registerNormalizedTypedef("BackdropState", type);
        return type.isValid();
    }();
    Q_UNUSED(registered);
}

void setWindowBackdropState(QWidget* widget, const BackdropState& state) {
    // The property lives on window(), so every widget in one window sees the same state.
    if (!widget || !widget->window()) return;
    registerBackdropStateType();
    widget->window()->setProperty(kStateProperty, QVariant::fromValue(state));
}

bool windowBackdropState(const QWidget* widget, BackdropState* state) {
    if (!state || !widget || !widget->window()) return false;
    const QVariant value = widget->window()->property(kStateProperty);
    if (!value.isValid()) return false;
    // An exact type match is read directly; any other stored type must convert to BackdropState or
    // the call fails.
    if (value.metaType() == QMetaType::fromType<BackdropState>()) {
        *state = value.value<BackdropState>();
        return true;
    }
    QVariant converted = value;
    if (!converted.canConvert<BackdropState>() || !converted.convert(QMetaType::fromType<BackdropState>()))
        return false;
    *state = converted.value<BackdropState>();
    return true;
}

bool isCompositedTransparent(const QWidget* widget) {
    BackdropState state;
    return windowBackdropState(widget, &state) && state.surfaceMode == BackdropSurfaceMode::CompositedTransparent;
}

bool isPaintedOpaque(const QWidget* widget) {
    BackdropState state;
    return windowBackdropState(widget, &state) && state.surfaceMode == BackdropSurfaceMode::PaintedOpaque;
}

QColor backdropSurfaceColor(const FluentElement& element, const QWidget* widget, bool active) {
    BackdropEffect effect = BackdropEffect::Solid;
    BackdropState state;
    if (windowBackdropState(widget, &state)) {
        // An invalid colour tells the caller to paint no background.
        if (state.surfaceMode == BackdropSurfaceMode::CompositedTransparent) return {};
        effect = state.requestedEffect;
    } else if (widget) {
        // These fallback properties are read from the widget itself, not its window; only values 1
        // and 2 select Mica or Acrylic, anything else stays Solid.
        if (widget->property("fluentMicaBackdrop").toBool()) return {};
        bool ok = false;
        const int value = widget->property("fluentWindowBackdropEffect").toInt(&ok);
        if (ok && (value == 1 || value == 2)) effect = static_cast<BackdropEffect>(value);
    }
    const bool dark = element.isDarkTheme();
    const ThemeColors& colors = element.themeColors();
    const QColor base = active ? colors.bgLayerAlt : colors.bgLayer;
    switch (effect) {
        case BackdropEffect::Mica:
            // Only part of the way from the fixed material grey toward the theme layer; an
            // inactive window moves further toward the layer colour, 0.35 against 0.1 for Mica.
            return mixColor(dark ? QColor(32, 32, 32) : QColor(243, 242, 241), base, active ? 0.1 : 0.35);
        case BackdropEffect::Acrylic:
            return mixColor(dark ? QColor(44, 44, 44) : QColor(252, 252, 252), base, active ? 0.22 : 0.45);
        default:
            return element.solidSurfaceColor(active);
    }
}

}  // namespace windowing
}  // namespace fluent
