/*
 * A square widget that paints one icon glyph through drawIconGlyph. Each setter returns early when
 * the value is unchanged; otherwise it repaints and emits its signal. setIconSize also calls
 * updateGeometry, because the size hint is the icon size.
 */
#include "kit/core/font_icon.h"

#include <QEvent>
#include <QPainter>
#include <cmath>

#include "kit/core/icon_font.h"

namespace fluent {

FontIcon::FontIcon(const QString& glyph, QWidget* parent) : QWidget(parent), m_glyph(glyph) {
    // Mouse-transparent and fixed-size, so presses go to the widget beneath and layouts keep it at
    // sizeHint.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

FontIcon::FontIcon(QWidget* parent) : FontIcon(QString(), parent) {}

FontIcon::~FontIcon() = default;

void FontIcon::setGlyph(const QString& glyph) {
    if (glyph == m_glyph) return;
    m_glyph = glyph;
    update();
    emit glyphChanged(m_glyph);
}

void FontIcon::setIconSize(int size) {
    // Sizes below 1 become 1.
    size = std::max(1, size);
    if (size == m_iconSize) return;
    m_iconSize = size;
    updateGeometry();
    update();
    emit iconSizeChanged(m_iconSize);
}

void FontIcon::setColor(const QColor& color) {
    if (color == m_color) return;
    m_color = color;
    update();
    emit colorChanged(m_color);
}

void FontIcon::setRotation(double degrees) {
    // Adding 1 to both keeps the fuzzy comparison meaningful near 0, where a relative test would
    // count any nonzero difference as a change.
    if (qFuzzyCompare(degrees + 1, m_rotation + 1)) return;
    m_rotation = degrees;
    update();
    emit rotationChanged(m_rotation);
}

QSize FontIcon::sizeHint() const {
    return {m_iconSize, m_iconSize};
}

QSize FontIcon::minimumSizeHint() const {
    return sizeHint();
}

void FontIcon::paintEvent(QPaintEvent*) {
    if (m_glyph.isEmpty()) return;
    QPainter painter(this);
    const ThemeColors& colors = themeColors();
    painter.setPen(m_color.isValid() ? m_color : (isEnabled() ? colors.textPrimary : colors.textDisabled));
    // Rotates about the widget's centre: it translates there, rotates, and translates back.
    if (std::abs(m_rotation) > 1e-12) {
        const QPointF centre = QRectF(rect()).center();
        painter.translate(centre);
        painter.rotate(m_rotation);
        painter.translate(-centre);
    }
    drawIconGlyph(&painter, QRectF(rect()), m_glyph, m_iconSize, Qt::AlignCenter);
}

void FontIcon::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The default colour depends on the enabled state, so the icon is repainted when that state
    // changes.
    if (event->type() == QEvent::EnabledChange) update();
}

}  // namespace fluent
