#pragma once

// The split view for assistive technology: a splitter whose children are its
// panes, then its handles; each handle a grip whose value is the leading
// pane's size, with move-backward and move-forward actions.

class QAccessibleInterface;
class QObject;
class QString;

namespace fluent::collections::detail {

QAccessibleInterface* splitViewAccessibleFactory(const QString& key, QObject* object);
// Installs the factory once per process; every split view constructor calls it.
void installSplitViewAccessibleFactory();

// Refreshes the handle's cached position, minimum and maximum; posts a value
// change when any of them changed and ActionChanged when moving backward or
// forward became possible or impossible.
void notifySplitViewHandleChanged(QObject* splitView, int handleIndex);
void notifySplitViewHandlesChanged(QObject* splitView);
// ActionChanged for every handle (their key bindings follow the orientation).
void notifySplitViewHandleActionsChanged(QObject* splitView);
// ObjectReorder for the view, then every handle's cache refreshed silently.
void notifySplitViewLayoutChanged(QObject* splitView);

}  // namespace fluent::collections::detail
