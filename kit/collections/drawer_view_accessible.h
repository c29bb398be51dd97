#pragma once

// The drawer for assistive technology: a pane, expanded while open and
// collapsed while closed, modal while open and modal, with a "dismiss" action
// while Escape may close it.

class QAccessibleInterface;
class QObject;
class QString;

namespace fluent::collections {
class DrawerView;
}

namespace fluent::collections::detail {

QAccessibleInterface* drawerViewAccessibleFactory(const QString& key, QObject* object);
// Installs the factory once per process; the drawer's constructor calls it.
void installDrawerViewAccessibleFactory();

// After an opening or closing completed: a state change (expanded, collapsed,
// invisible, modal, active), then ActionChanged.
void notifyDrawerViewOpenChanged(QObject* drawer);
// A state change naming `modal`, only while the drawer is open.
void notifyDrawerViewModalChanged(DrawerView* drawer);
// ActionChanged, only while the drawer is open.
void notifyDrawerViewActionsChanged(DrawerView* drawer);

}  // namespace fluent::collections::detail
