#pragma once

// Look shared by the kit's item views: theme palette and font, header label
// style, the surface under the items and the placeholder text.

#include <Qt>

class QAbstractItemView;
class QColor;
class QFont;
class QLabel;
class QPainter;
class QRect;
class QString;

namespace fluent {
struct ThemeColors;
}

namespace fluent::collections {
enum class SelectionMode;
}

namespace fluent::collections::detail {

// Qt's selection mode for the kit's; a value outside the four leaves Qt's as it is.
void applySelectionMode(QAbstractItemView* view, SelectionMode mode);

// Transparent bases and highlight, theme text colours, the role font; the
// viewport fills nothing itself.
void applyItemViewPalette(QAbstractItemView* view, const ThemeColors& colors, const QFont& font);

// The header label: its font, the colour and no background of its own.
void styleHeaderLabel(QLabel* label, const QFont& font, const QColor& color);

// bgLayer under the items with a background; without one, a clear to
// transparent inside a composited translucent window unless the view or its
// viewport keeps the parent's surface ("fluentPreserveParentSurface").
void paintItemViewSurface(QPainter* painter, QAbstractItemView* view, bool backgroundVisible, const QColor& bgLayer);

// The viewport under the items: the surface, and the placeholder in `font`
// while the root has no rows.
void paintItemViewBackdrop(QAbstractItemView* view, bool backgroundVisible, const QString& placeholder,
                           const QFont& font, const ThemeColors& colors);

// Fills the viewport's corners outside a rounded rectangle of `radius` with the
// kit surface behind the view (the parent's palette is not the theme's).
void paintCornerMask(QPainter* painter, QAbstractItemView* view, double radius, const QColor& fallback);

// The empty view's text, centred unless other alignment flags are given.
void paintPlaceholder(QPainter* painter, const QRect& rect, const QString& text, const QFont& font, const QColor& color,
                      int flags = Qt::AlignCenter);

}  // namespace fluent::collections::detail
