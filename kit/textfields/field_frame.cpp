/*
 * Picks a text field's frame colours from its state and paints them, either at half-pixel insets
 * or snapped to device pixels, plus the one-line header above a field. fieldFrameStyle supplies
 * the style that both frame painters take, and both share fillAndStroke for the rounded body
 * before they add the optional bottom line.
 */
#include "kit/textfields/field_frame.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include "kit/core/pixel_grid.h"
#include "kit/core/theme_tokens.h"

namespace fluent::textfields::detail {

// Disabled and read-only return an invalid line colour with width 0, which makes both painters
// return right after the border; a focused field fills with bgSolid in dark theme and
// controlDefault otherwise.
FieldFrameStyle fieldFrameStyle(const ThemeColors& c, bool dark, const FieldFrameState& s) {
    if (s.disabled) return {c.controlDisabled, c.strokeDivider, QColor(), 0};
    if (s.readOnly) return {c.controlAltSecondary, c.strokeDefault, QColor(), 0};
    if (s.focused) return {dark ? c.bgSolid : c.controlDefault, c.strokeSecondary, c.accentDefault, s.focusedLineWidth};
    if (s.pressed) return {c.controlTertiary, c.strokeSecondary, c.strokeSecondary, s.restLineWidth};
    if (s.hovered) return {c.controlSecondary, c.strokeSecondary, c.strokeSecondary, s.restLineWidth};
    return {c.controlDefault, c.strokeDefault, c.strokeDivider, s.restLineWidth};
}

namespace {

// One path is used twice: first filled with no pen, then stroked with no brush, so the border
// always lies on top of the fill edge.
void fillAndStroke(QPainter* painter, const QRectF& frame, double radius, const FieldFrameStyle& style,
                   double borderWidth) {
    QPainterPath path;
    path.addRoundedRect(frame, radius, radius);
    painter->setPen(Qt::NoPen);
    painter->setBrush(style.fill);
    painter->drawPath(path);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(style.border, borderWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->drawPath(path);
}

}  // namespace

void paintFieldFrame(QPainter* painter, const QRect& field, double radius, const FieldFrameStyle& style) {
    // The half-pixel inset centres a 1 px border on whole pixel rows: a field of height 32 gets a
    // frame whose bottom is 31.5, so the pen covers rows 31 to 32.
    const QRectF f = QRectF(field).adjusted(0.5, 0.5, -0.5, -0.5);
    fillAndStroke(painter, f, radius, style, 1.0);
    if (style.lineWidth <= 0 || !style.line.isValid()) return;
    const int w = style.lineWidth;
    // A 2 px line at that bottom would spill out, so it moves up by (w - 1) / 2: with bottom 31.5,
    // y becomes 31.0 and the pen covers 30 to 32, still inside the field.
    const double y = w < 2 ? f.bottom() : f.bottom() - (w - 1) * 0.5;
    painter->setPen(QPen(style.line, w, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
    // The line's ends stop `radius` short of each side, where the straight bottom edge begins.
    painter->drawLine(QPointF(f.left() + radius, y), QPointF(f.right() - radius, y));
}

void paintAlignedFieldFrame(QPainter* painter, const QRect& field, double radius, const FieldFrameStyle& style) {
    const fluent::detail::PixelGrid grid(painter);
    const auto frame = grid.alignedStrokeRect(QRectF(field), 1.0);
    // The border is drawn with the width the grid returns, not a fixed 1.0.
    fillAndStroke(painter, frame.rect, radius, style, frame.width);
    if (style.lineWidth <= 0 || !style.line.isValid()) return;
    const auto line = grid.alignedStrokeRect(QRectF(field), style.lineWidth);
    painter->setPen(QPen(style.line, line.width, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
    const double y = line.rect.bottom();
    // The line's y comes from its own aligned rectangle, but its ends come from the border's
    // rectangle, so both stop at the same corner insets.
    painter->drawLine(QPointF(frame.rect.left() + radius, y), QPointF(frame.rect.right() - radius, y));
}

void paintFieldHeader(QPainter* painter, const QString& header, const QFont& font, const QColor& color, int width,
                      int height) {
    painter->setFont(font);
    painter->setPen(color);
    const QString elided = QFontMetrics(font).elidedText(header, Qt::ElideRight, width);
    painter->drawText(QRect(0, 0, width, height), Qt::AlignLeft | Qt::AlignVCenter, elided);
}

}  // namespace fluent::textfields::detail
