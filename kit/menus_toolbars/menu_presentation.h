#pragma once

// Pops a QMenu (a FluentMenu or any other) up at a point of a source widget,
// also when the source is shown through a transformed or graphics-proxy
// presentation. Used by the menu bar, the text fields' context menus and the
// drop-down and split buttons.

#include <QPoint>

class QMenu;
class QWidget;

namespace fluent::menus_toolbars::detail {

inline constexpr char kPresentedMenuSourceProperty[] = "_ombre_kit_presented_menu_source";
inline constexpr char kPresentedMenuPointProperty[] = "_ombre_kit_presented_menu_point";

// Shows the menu non-modally at `localPoint` of `source` plus `offset` and returns
// at once. Does nothing for a null menu or source. While the popup call runs on a
// transformed source, the menu carries the source and the point in the two
// properties above; their earlier values are put back afterwards.
void presentMenu(QMenu* menu, QWidget* source, const QPoint& localPoint, const QPoint& offset = QPoint());

}  // namespace fluent::menus_toolbars::detail
