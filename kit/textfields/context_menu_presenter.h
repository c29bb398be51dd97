#pragma once

// How the text widgets hand their context menus on. A text widget passes the
// menu it built to presentContextMenu; by default that becomes the kit's text
// editing menu. The menu library sits above this one and installs the kit's
// menu presentation through setTextEditingMenuPresentation; without it the menu
// pops up plainly.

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

// Shows a finished kit menu for `owner` at `ownerPos` (owner coordinates) and returns at once.
using MenuPresentation = std::function<void(QMenu* menu, QWidget* owner, const QPoint& ownerPos)>;

void setTextEditingMenuPresentation(MenuPresentation presentation);
// With an owner and an installed presentation, that presentation; otherwise QMenu::popup.
void presentTextEditingMenu(QMenu* menu, const QPoint& globalPos, QWidget* owner);

}  // namespace fluent::textfields::detail
