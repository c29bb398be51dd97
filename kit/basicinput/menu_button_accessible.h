#pragma once

// The drop-down and split buttons as menu buttons for assistive technology:
// their press, check and default states and, with a menu attached, the
// expandable, popup, expanded and collapsed states, plus their actions.

class QAccessibleInterface;
class QObject;
class QString;

namespace fluent::basicinput::detail {

QAccessibleInterface* menuButtonAccessibleFactory(const QString& key, QObject* object);
// Installs the factory once, replaces an interface Qt cached before it, and
// returns the button's current interface.
QAccessibleInterface* ensureMenuButtonAccessible(QObject* button);
// A menu was set, replaced or destroyed; stateChanged: whether having a menu changed.
void notifyMenuButtonActionsChanged(QObject* button, bool stateChanged);

}  // namespace fluent::basicinput::detail
