#pragma once

// How the text fields hand a finished context menu to the kit's menu styling.
// The menu library sits above this one and installs its presenter here; without
// one, the menu is popped up plainly and deleted when closed.

#include <QPoint>
#include <QString>
#include <functional>

class QMenu;
class QWidget;

namespace fluent::textfields::detail {

// Takes ownership of the menu: shows it at `globalPos` under `objectName` for `owner`.
using ContextMenuPresenter =
    std::function<void(QMenu* menu, const QPoint& globalPos, const QString& objectName, QWidget* owner)>;

void setContextMenuPresenter(ContextMenuPresenter presenter);
void presentContextMenu(QMenu* menu, const QPoint& globalPos, const QString& objectName, QWidget* owner);

}  // namespace fluent::textfields::detail
