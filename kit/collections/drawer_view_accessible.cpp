/*
 * Gives the drawer an accessible pane whose state is rebuilt from the live widget on every query.
 * The drawer also offers a dismiss action, plus notifiers it calls when its open state, modality
 * or available actions change. The factory builds an interface only for DrawerView objects and
 * returns null for anything else. The notifiers only post events; assistive tools then call
 * state() and actionNames() again. Those calls read isOpen, isModal and closePolicy afresh, so
 * nothing in the interface is cached.
 */
#include "kit/collections/drawer_view_accessible.h"

#include <QAccessibleWidget>
#include <QCoreApplication>

#include "kit/accessibility/accessible_events.h"
#include "kit/accessibility/accessible_factory.h"
#include "kit/collections/drawer_view.h"

namespace fluent::collections::detail {

namespace {

const char kContext[] = "DrawerViewAccessibility";

// A function-local static built on first use, so every comparison checks against the same string.
const QString& dismissActionName() {
    static const QString name = QStringLiteral("dismiss");
    return name;
}

class DrawerViewAccessible : public QAccessibleWidget {
public:
    explicit DrawerViewAccessible(DrawerView* drawer) : QAccessibleWidget(drawer, QAccessible::Pane) {}

    // The cast yields null when the object is not a DrawerView, and every caller checks for that.
    DrawerView* drawer() const { return qobject_cast<DrawerView*>(object()); }

    // All four conditions must hold. For example, an open, enabled drawer with closePolicy
    // NoAutoClose offers no dismiss action.
    bool dismissable() const {
        const DrawerView* d = drawer();
        return d && d->isOpen() && d->isEnabled() && d->closePolicy().testFlag(DrawerView::CloseOnEscape);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        const DrawerView* d = drawer();
        if (!d) return s;
        const bool open = d->isOpen();
        s.active = open;
        s.invisible = !open;
        // An offscreen flag already set by the base class is kept even while the drawer is open.
        s.offscreen = !open || s.offscreen;
        s.expandable = true;
        s.expanded = open;
        s.collapsed = !open;
        s.modal = open && d->isModal();
        // Focusability is reported only while the drawer is open, even if its focus policy would
        // otherwise allow it.
        s.focusable = open && d->isEnabled() && d->focusPolicy() != Qt::NoFocus;
        s.focused = open && d->hasFocus();
        return s;
    }

    QStringList actionNames() const override {
        if (!dismissable()) return {};
        return {dismissActionName()};
    }

    QString localizedActionName(const QString& name) const override {
        if (name == dismissActionName()) return QCoreApplication::translate(kContext, "Dismiss");
        return QAccessibleActionInterface::localizedActionName(name);
    }

    QString localizedActionDescription(const QString& name) const override {
        if (name == dismissActionName()) return QCoreApplication::translate(kContext, "Closes the drawer");
        return QAccessibleActionInterface::localizedActionDescription(name);
    }

    // dismissable() is checked again here, so a client holding an action name from before the
    // drawer closed triggers nothing. Other names go to the base class.
    void doAction(const QString& name) override {
        if (name == dismissActionName() && dismissable()) {
            drawer()->close();
            return;
        }
        QAccessibleWidget::doAction(name);
    }

    QStringList keyBindingsForAction(const QString& name) const override {
        if (name == dismissActionName() && dismissable()) return {QStringLiteral("Escape")};
        return {};
    }
};

}  // namespace

QAccessibleInterface* drawerViewAccessibleFactory(const QString&, QObject* object) {
    auto* drawer = qobject_cast<DrawerView*>(object);
    return drawer ? new DrawerViewAccessible(drawer) : nullptr;
}

void installDrawerViewAccessibleFactory() {
    accessibility::detail::installAccessibleFactoryOnce<&drawerViewAccessibleFactory>();
}

void notifyDrawerViewOpenChanged(QObject* drawer) {
    if (!drawer) return;
    QAccessible::State changes;
    // These flags name which fields changed, not their new values; clients read the values from
    // state().
    changes.expanded = true;
    changes.collapsed = true;
    changes.invisible = true;
    changes.modal = true;
    changes.active = true;
    accessibility::detail::notifyStateChanged(drawer, changes);
    // The dismiss action depends on isOpen, so its availability may have changed as well.
    accessibility::detail::notifyAccessibleEvent(drawer, QAccessible::ActionChanged);
}

void notifyDrawerViewModalChanged(DrawerView* drawer) {
    // A closed drawer always reports modal as false, so a change in modality while it is closed
    // has no visible effect.
    if (!drawer || !drawer->isOpen()) return;
    QAccessible::State changes;
    changes.modal = true;
    accessibility::detail::notifyStateChanged(drawer, changes);
}

void notifyDrawerViewActionsChanged(DrawerView* drawer) {
    if (!drawer || !drawer->isOpen()) return;
    accessibility::detail::notifyAccessibleEvent(drawer, QAccessible::ActionChanged);
}

}  // namespace fluent::collections::detail
