#include "kit/menus_toolbars/menu_presentation.h"

#include <QMenu>
#include <QPointer>
#include <QWidget>

#include "kit/overlay/presentation.h"

namespace fluent::menus_toolbars::detail {

namespace {

// A right-to-left menu hangs to the left of its point. Qt does that only when the
// pointer is at the point, so the point is moved by the menu's width here (from
// the keyboard the result is then the same as from a click).
void popupAt(QMenu* menu, QPoint global) {
    if (menu->isRightToLeft()) global.rx() -= menu->sizeHint().width();
    menu->popup(global);
}

}  // namespace

void presentMenu(QMenu* menu, QWidget* source, const QPoint& localPoint, const QPoint& offset) {
    if (!menu || !source) return;
    QPointer<QMenu> menuGuard(menu);
    QPointer<QWidget> sourceGuard(source);
    if (overlay::graphicsPresentation(source).viewport) overlay::bypassGraphicsProxy(menu);
    if (!menuGuard || !sourceGuard) return;
    if (!overlay::isIndirectlyPresented(source)) {
        popupAt(menu, source->mapToGlobal(localPoint) + offset);
        return;
    }
    QPointer<QObject> previousSource = menu->property(kPresentedMenuSourceProperty).value<QObject*>();
    const QVariant previousPoint = menu->property(kPresentedMenuPointProperty);
    const QMetaObject::Connection onSourceGone = QObject::connect(source, &QObject::destroyed, menu, [menu] {
        menu->setProperty(kPresentedMenuSourceProperty, QVariant());
        menu->setProperty(kPresentedMenuPointProperty, QVariant());
    });
    menu->setProperty(kPresentedMenuSourceProperty, QVariant::fromValue<QObject*>(source));
    if (menuGuard && sourceGuard) menu->setProperty(kPresentedMenuPointProperty, localPoint);
    if (menuGuard && sourceGuard) popupAt(menu, overlay::mapToPresentationGlobal(source, localPoint) + offset);
    if (!menuGuard) return;
    QObject::disconnect(onSourceGone);
    menu->setProperty(kPresentedMenuSourceProperty,
                      previousSource ? QVariant::fromValue<QObject*>(previousSource.data()) : QVariant());
    menu->setProperty(kPresentedMenuPointProperty, previousPoint);
}

}  // namespace fluent::menus_toolbars::detail
