#pragma once

// How the text widgets hand their context menus on. A text widget passes the
// menu it built to presentContextMenu; by default that becomes the kit's text
// editing menu. Tests install their own presenter to catch the menu.

#include <QPoint>
#include <QString>
#include <functional>

class QMenu;
class QWidget;

namespace fluent::textfields::detail {

// Takes ownership of the menu: shows it at `globalPos` under `objectName` for `owner`.
using ContextMenuPresenter =
    std::function<void(QMenu* menu, const QPoint& globalPos, const QString& objectName, QWidget* owner)>;

// Replaces the default (the kit's text editing menu); an empty function restores it.
void setContextMenuPresenter(ContextMenuPresenter presenter);
void presentContextMenu(QMenu* menu, const QPoint& globalPos, const QString& objectName, QWidget* owner);

}  // namespace fluent::textfields::detail
