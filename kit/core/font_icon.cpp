#include "kit/core/font_icon.h"

#include <QEvent>
#include <QPainter>
#include <cmath>

#include "kit/core/icon_font.h"

namespace fluent {

FontIcon::FontIcon(const QString& glyph, QWidget* parent) : QWidget(parent), glyph_(glyph) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

FontIcon::FontIcon(QWidget* parent) : FontIcon(QString(), parent) {}

FontIcon::~FontIcon() = default;

void FontIcon::setGlyph(const QString& glyph) {
    if (glyph == glyph_) return;
    glyph_ = glyph;
    update();
    emit glyphChanged(glyph_);
}

void FontIcon::setIconSize(int size) {
    size = std::max(1, size);
    if (size == iconSize_) return;
    iconSize_ = size;
    updateGeometry();
    update();
    emit iconSizeChanged(iconSize_);
}

void FontIcon::setColor(const QColor& color) {
    if (color == color_) return;
    color_ = color;
    update();
    emit colorChanged(color_);
}

void FontIcon::setRotation(double degrees) {
    if (qFuzzyCompare(degrees + 1, rotation_ + 1)) return;
    rotation_ = degrees;
    update();
    emit rotationChanged(rotation_);
}

QSize FontIcon::sizeHint() const {
    return {iconSize_, iconSize_};
}

QSize FontIcon::minimumSizeHint() const {
    return sizeHint();
}

void FontIcon::paintEvent(QPaintEvent*) {
    if (glyph_.isEmpty()) return;
    QPainter painter(this);
    const ThemeColors& colors = themeColors();
    painter.setPen(color_.isValid() ? color_ : (isEnabled() ? colors.textPrimary : colors.textDisabled));
    if (std::abs(rotation_) > 1e-12) {
        const QPointF centre = QRectF(rect()).center();
        painter.translate(centre);
        painter.rotate(rotation_);
        painter.translate(-centre);
    }
    drawIconGlyph(&painter, QRectF(rect()), glyph_, iconSize_, Qt::AlignCenter);
}

void FontIcon::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) update();
}

}  // namespace fluent
