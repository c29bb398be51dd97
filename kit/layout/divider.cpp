/*
 * Paints a line across the middle of its box, shortened by the leading and trailing insets, in a
 * set colour or the theme's divider stroke. Its size policy stretches along the line and is fixed
 * across it, where crossExtent gives the hint. On a translucent composited window with no
 * published "fluentSurfaceColor" above it, paintEvent first clears its area and writes the line
 * without blending.
 */
#include "kit/layout/divider.h"

#include <QPainter>
#include <QtMath>
#include <algorithm>
#include <cmath>

#include "kit/core/pixel_grid.h"
#include "kit/layout/layout_accessible.h"
#include "kit/windowing/backdrop_state.h"

namespace fluent::layout {

Divider::Divider(QWidget* parent) : Divider(Qt::Horizontal, parent) {}

Divider::Divider(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent, Qt::WindowFlags()), m_orientation(orientation) {
    detail::installLayoutAccessibleFactory();
    setAttribute(Qt::WA_TransparentForMouseEvents);
    applySizePolicy();
}

Divider::~Divider() = default;

void Divider::applySizePolicy() {
    if (m_orientation == Qt::Horizontal)
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    else
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

void Divider::setOrientation(Qt::Orientation orientation) {
    if (m_orientation == orientation) return;
    m_orientation = orientation;
    applySizePolicy();
    updateGeometry();
    update();
    emit orientationChanged(orientation);
}

void Divider::setLeadingInset(int inset) {
    inset = std::max(inset, 0);
    if (m_leadingInset == inset) return;
    m_leadingInset = inset;
    update();
    emit leadingInsetChanged(inset);
}

void Divider::setTrailingInset(int inset) {
    inset = std::max(inset, 0);
    if (m_trailingInset == inset) return;
    m_trailingInset = inset;
    update();
    emit trailingInsetChanged(inset);
}

void Divider::setThickness(double thickness) {
    thickness = std::max(thickness, 0.0);
    // qFuzzyCompare cannot compare against zero, so both values are shifted by 1, which lets a
    // change to or from 0.0 register.
    if (qFuzzyCompare(thickness + 1.0, m_thickness + 1.0)) return;
    m_thickness = thickness;
    updateGeometry();
    update();
    emit thicknessChanged(thickness);
}

void Divider::setColor(const QColor& color) {
    if (m_color == color) return;
    m_color = color;
    update();
    emit colorChanged(color);
}

QColor Divider::effectiveColor() const {
    return m_color.isValid() ? m_color : themeColors().strokeDivider;
}

int Divider::crossExtent() const {
    // Rounds up to whole pixels with a minimum of one: thickness 1.5 gives 2, and 0 still gives 1.
    return std::max(static_cast<int>(std::ceil(m_thickness)), 1);
}

QSize Divider::sizeHint() const {
    const int t = crossExtent();
    return m_orientation == Qt::Horizontal ? QSize(16, t) : QSize(t, 16);
}

QSize Divider::minimumSizeHint() const {
    const int t = crossExtent();
    return m_orientation == Qt::Horizontal ? QSize(0, t) : QSize(t, 0);
}

void Divider::onThemeChanged() {
    update();
}

QRectF Divider::lineRect() const {
    if (m_thickness <= 0.0) return {};
    if (m_orientation == Qt::Horizontal) {
        const double length = width() - m_leadingInset - m_trailingInset;
        if (length <= 0.0) return {};
        // Centred across the widget: width 100, insets 8 and 4, height 3 and thickness 1 give
        // QRectF(8, 1, 88, 1).
        return QRectF(m_leadingInset, (height() - m_thickness) / 2.0, length, m_thickness);
    }
    const double length = height() - m_leadingInset - m_trailingInset;
    if (length <= 0.0) return {};
    return QRectF((width() - m_thickness) / 2.0, m_leadingInset, m_thickness, length);
}

bool Divider::sitsOnBackdrop() const {
    const QWidget* top = window();
    if (!top) return false;
    if (!top->testAttribute(Qt::WA_TranslucentBackground)) return false;
    if (!windowing::isCompositedTransparent(this)) return false;
    // Any ancestor below the window that publishes a valid surface colour, such as a Card, means
    // the line lies on that surface rather than on the backdrop.
    for (const QWidget* w = parentWidget(); w && w != top; w = w->parentWidget()) {
        const QVariant surface = w->property("fluentSurfaceColor");
        if (surface.isValid() && surface.canConvert<QColor>() && surface.value<QColor>().isValid()) return false;
    }
    return true;
}

void Divider::paintEvent(QPaintEvent*) {
    const QColor color = effectiveColor();
    if (m_thickness <= 0.0 || !color.isValid() || color.alpha() == 0) return;
    const QRectF line = lineRect();
    if (line.isEmpty()) return;
    QPainter painter(this);
    if (sitsOnBackdrop()) {
        // Source mode replaces pixels instead of blending, so the area is cleared to transparent
        // and the line's own alpha is written as is.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect(), Qt::transparent);
    }
    painter.fillRect(fluent::detail::PixelGrid(&painter).alignedRect(line), color);
}

}  // namespace fluent::layout
