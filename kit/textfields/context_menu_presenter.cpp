#include "kit/textfields/context_menu_presenter.h"

#include <QMenu>

namespace fluent::textfields::detail {

namespace {

ContextMenuPresenter& presenter() {
    static ContextMenuPresenter instance;
    return instance;
}

}  // namespace

void setContextMenuPresenter(ContextMenuPresenter p) {
    presenter() = std::move(p);
}

void presentContextMenu(QMenu* menu, const QPoint& globalPos, const QString& objectName, QWidget* owner) {
    if (!menu) return;
    if (presenter()) {
        presenter()(menu, globalPos, objectName, owner);
        return;
    }
    menu->setObjectName(objectName);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

}  // namespace fluent::textfields::detail
