/*
 * Paints a rounded surface in one of three theme colours, optionally with a card border. Each
 * change of appearance or theme runs syncSurface, which publishes the colour both as the
 * "fluentSurfaceColor" dynamic property and as the Window and Base palette brushes, so child
 * widgets can read what lies behind them.
 */
#include "kit/layout/card.h"

#include <QPainter>
#include <QPalette>

#include "kit/core/painting.h"
#include "kit/layout/layout_accessible.h"

namespace fluent::layout {

Card::Card(QWidget* parent) : QFrame(parent, Qt::WindowFlags()) {
    detail::installLayoutAccessibleFactory();
    setFrameShape(QFrame::NoFrame);
    // paintEvent draws the surface itself, so Qt's background fill stays off.
    setAutoFillBackground(false);
    syncSurface();
}

Card::~Card() = default;

void Card::setAppearance(Appearance appearance) {
    if (m_appearance == appearance) return;
    m_appearance = appearance;
    syncSurface();
    update();
    emit appearanceChanged(appearance);
}

void Card::setBorderVisible(bool visible) {
    if (m_borderVisible == visible) return;
    m_borderVisible = visible;
    update();
    emit borderVisibleChanged(visible);
}

QColor Card::surfaceColor() const {
    const ThemeColors& colors = themeColors();
    switch (m_appearance) {
        case LayerAlt:
            return colors.bgLayerAlt;
        case Canvas:
            return colors.bgCanvas;
        case Layer:
        // Layer and any unlisted value fall back to the layer colour.
        default:
            return colors.bgLayer;
    }
}

void Card::onThemeChanged() {
    syncSurface();
    update();
}

void Card::syncSurface() {
    const QColor color = surfaceColor();
    // Only a real change is written: descendants may watch the property.
    const QVariant published = property("fluentSurfaceColor");
    // A missing or non-colour property reads as an invalid QColor, so the first sync writes unless
    // the theme colour is invalid too.
    const QColor current = published.canConvert<QColor>() ? published.value<QColor>() : QColor();
    if (current != color) setProperty("fluentSurfaceColor", color);

    QPalette pal = palette();
    pal.setBrush(QPalette::All, QPalette::Window, QBrush(color));
    pal.setBrush(QPalette::All, QPalette::Base, QBrush(color));
    setPalette(pal);
}

void Card::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    SurfaceStyle style;
    style.fillColor = surfaceColor();
    // With the border hidden, the stroke colour is left invalid.
    style.strokeColor = m_borderVisible ? themeColors().strokeCard : QColor();
    style.strokeWidth = 1.0;
    style.cornerRadius = radiusTokens().control;
    paintSurface(&painter, QRectF(rect()), style);
}

}  // namespace fluent::layout
