#pragma once

// The kit's context menu for text widgets: takes the standard menu Qt builds
// for a line edit, text edit or label and shows the same actions as a kit menu
// with edit-command glyphs and shortcut texts. Each menu deletes itself after hiding.

#include <QKeySequence>
#include <QPoint>
#include <QString>

class QAction;
class QMenu;
class QWidget;

namespace fluent::menus_toolbars::detail {

// Takes ownership of `standardMenu`; false only for a null menu. Triggering an
// entry activates the corresponding standard action, so the widget's own slot runs.
bool showTextEditingContextMenu(QWidget* owner, QMenu* standardMenu, const QPoint& globalPosition,
                                const QString& objectName);

// The action's shortcut (or the text after its first tab) is one of the key's bindings.
bool actionMatchesStandardKey(const QAction* action, QKeySequence::StandardKey key);

}  // namespace fluent::menus_toolbars::detail
