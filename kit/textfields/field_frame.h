#pragma once

// The rounded frame every kit text field paints under its text: fill, 1 px
// border and a bottom line whose colour and width follow the field's state.

#include <QColor>
#include <QRect>

class QFont;
class QPainter;
class QString;

namespace fluent {
struct ThemeColors;
}

namespace fluent::textfields::detail {

struct FieldFrameState {
    bool disabled = false;
    bool readOnly = false;
    bool focused = false;
    bool pressed = false;
    bool hovered = false;
    int focusedLineWidth = 2;
    int restLineWidth = 1;
};

struct FieldFrameStyle {
    QColor fill;
    QColor border;
    QColor line;
    int lineWidth = 0;  // 0: no bottom line (disabled or read-only)
};

// First match wins: disabled, read-only, focused, pressed, hovered, rest.
FieldFrameStyle fieldFrameStyle(const ThemeColors& colors, bool dark, const FieldFrameState& state);

// The frame inset by half a pixel inside `field`; a bottom line of 2 px or more
// moves up so that it stays inside.
void paintFieldFrame(QPainter* painter, const QRect& field, double radius, const FieldFrameStyle& style);

// The same frame with border and bottom line snapped to whole device pixels.
void paintAlignedFieldFrame(QPainter* painter, const QRect& field, double radius, const FieldFrameStyle& style);

// A field's header line: one line of `font` in (0, 0, width, height), elided at the right.
void paintFieldHeader(QPainter* painter, const QString& header, const QFont& font, const QColor& color, int width,
                      int height);

}  // namespace fluent::textfields::detail
