#pragma once

// Small pieces the command bar, its overflow popup and the command bar flyout
// build their rows and menus from.

class QObject;
class QString;
class QWidget;

#include <Qt>

namespace fluent::layout {
class Divider;
}
namespace fluent::scrolling {
class ScrollView;
}

namespace fluent::menus_toolbars::detail {

// A separator line of a command row (vertical) or menu (horizontal), inset 8 px at both ends.
layout::Divider* makeCommandDivider(Qt::Orientation orientation, const QString& objectName, QWidget* parent);
// Takes a command widget out of use: it stops reporting to `filter`, hides and is deleted later.
void discardCommandWidget(QWidget* widget, QObject* filter);
// A see-through, vertically scrolling view for the rows of a command menu.
void setUpCommandMenuScrollView(scrolling::ScrollView* view);

}  // namespace fluent::menus_toolbars::detail
