/*
 * Passes a text widget's context menu to the presenter installed through setContextMenuPresenter,
 * or to the kit's text editing menu while no presenter is installed.
 */
#include "kit/textfields/context_menu_presenter.h"

#include <QMenu>

#include "kit/textfields/text_editing_context_menu.h"

namespace fluent::textfields::detail {

namespace {

// Function-local static, created on first use and shared by both functions below.
ContextMenuPresenter& presenter() {
    static ContextMenuPresenter instance;
    return instance;
}

}  // namespace

void setContextMenuPresenter(ContextMenuPresenter p) {
    presenter() = std::move(p);
}

void presentContextMenu(QMenu* menu, const QPoint& globalPos, const QString& objectName, QWidget* owner) {
    // A null menu reaches neither path.
    if (!menu) return;
    if (presenter()) {
        presenter()(menu, globalPos, objectName, owner);
        return;
    }
    menus_toolbars::detail::showTextEditingContextMenu(owner, menu, globalPos, objectName);
}

}  // namespace fluent::textfields::detail
