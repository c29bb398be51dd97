/*
 * Gives DropDownButton and SplitButton the ButtonMenu accessible role. The base class derives
 * name, accelerator and the pressed, checked, expandable, expanded and collapsed states from the
 * button and its "menu" property. Each subclass reads the open state from its own class and lists
 * different actions. A drop-down with a menu offers only show-menu, while a split button offers
 * its press or toggle plus show-menu. A factory registered once creates them, and
 * notifyMenuButtonActionsChanged posts state and action events when the menu link changes.
 */
#include "kit/basicinput/menu_button_accessible.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QKeySequence>
#include <QMenu>
#include <QPushButton>

#include "kit/accessibility/accessible_events.h"
#include "kit/accessibility/accessible_factory.h"
#include "kit/basicinput/drop_down_button.h"
#include "kit/basicinput/hyperlink_button_accessible.h"
#include "kit/basicinput/split_button.h"

namespace fluent::basicinput::detail {

namespace {

class MenuButtonAccessibleBase : public QAccessibleWidget {
public:
    explicit MenuButtonAccessibleBase(QWidget* button) : QAccessibleWidget(button, QAccessible::ButtonMenu) {}

    QString text(QAccessible::Text kind) const override {
        const QString base = QAccessibleWidget::text(kind);
        const QAbstractButton* b = button();
        if (!base.isEmpty() || !b) return base;
        // An empty name falls back to the button text with mnemonic markers removed.
        if (kind == QAccessible::Name) return visibleButtonText(b->text());
        if (kind == QAccessible::Accelerator) return b->shortcut().toString(QKeySequence::PortableText);
        return base;
    }

    QAccessible::State state() const override {
        QAccessible::State st = QAccessibleWidget::state();
        const QAbstractButton* b = button();
        if (!b) return st;
        st.focusable = b->isEnabled() && b->focusPolicy() != Qt::NoFocus;
        st.focused = b->hasFocus();
        st.pressed = b->isDown();
        // The default-button flag applies only to QPushButton subclasses.
        if (const auto* push = qobject_cast<const QPushButton*>(b)) st.defaultButton = push->isDefault();
        st.checkable = b->isCheckable();
        st.checked = b->isCheckable() && b->isChecked();
        const bool hasMenu = menu() != nullptr;
        const bool open = hasMenu && isMenuOpen();
        // Without a menu all four flags are false; with one, exactly one of expanded and collapsed
        // is set.
        st.expandable = hasMenu;
        st.hasPopup = hasMenu;
        st.expanded = open;
        st.collapsed = hasMenu && !open;
        return st;
    }

    virtual QAbstractButton* button() const { return qobject_cast<QAbstractButton*>(widget()); }
    // Read through the property, so it is null once a guarded menu is destroyed.
    virtual QMenu* menu() const {
        const QAbstractButton* b = button();
        return b ? b->property("menu").value<QMenu*>() : nullptr;
    }
    virtual bool isMenuOpen() const {
        const QAbstractButton* b = button();
        return b && b->property("isOpen").toBool();
    }

protected:
    QString primaryAction() const {
        const QAbstractButton* b = button();
        // Checkable buttons expose toggle, others press.
        return b && b->isCheckable() ? toggleAction() : pressAction();
    }
    bool usable() const {
        const QAbstractButton* b = button();
        return b && b->isEnabled();
    }
    void openMenu() {
        // Only Button subclasses can be opened, since openButtonMenu takes a Button.
        if (auto* b = qobject_cast<Button*>(button())) openButtonMenu(b);
    }
};

class DropDownButtonAccessible : public MenuButtonAccessibleBase {
public:
    using MenuButtonAccessibleBase::MenuButtonAccessibleBase;

    bool isMenuOpen() const override {
        const auto* b = qobject_cast<const DropDownButton*>(widget());
        return b && b->isOpen();
    }

    QStringList actionNames() const override {
        if (!usable()) return {};
        // With a menu, a left press opens it instead of clicking, so show-menu is the only action.
        return {menu() ? showMenuAction() : primaryAction()};
    }

    void doAction(const QString& name) override {
        if (!usable()) return;
        // An action name that does not match the current mode is ignored.
        if (menu() && name == showMenuAction())
            openMenu();
        else if (!menu() && name == primaryAction())
            button()->click();
    }

    QStringList keyBindingsForAction(const QString& name) const override {
        // Matches the keys DropDownButton::keyPressEvent opens the menu with.
        if (menu()) {
            if (name == showMenuAction())
                return {QStringLiteral("Space"), QStringLiteral("Enter"), QStringLiteral("Alt+Down"),
                        QStringLiteral("F4")};
            return {};
        }
        if (name == primaryAction()) return {QStringLiteral("Space")};
        return {};
    }
};

class SplitButtonAccessible : public MenuButtonAccessibleBase {
public:
    using MenuButtonAccessibleBase::MenuButtonAccessibleBase;

    bool isMenuOpen() const override {
        const auto* b = qobject_cast<const SplitButton*>(widget());
        return b && b->isOpen();
    }

    QStringList actionNames() const override {
        if (!usable()) return {};
        // The primary action is always listed first.
        QStringList names{primaryAction()};
        if (menu()) names << showMenuAction();
        return names;
    }

    void doAction(const QString& name) override {
        if (!usable()) return;
        if (name == primaryAction())
            button()->click();
        else if (menu() && name == showMenuAction())
            openMenu();
    }

    QStringList keyBindingsForAction(const QString& name) const override {
        if (name == primaryAction()) return {QStringLiteral("Space")};
        // Menu keys are reported only while a menu is linked.
        if (menu() && name == showMenuAction()) return {QStringLiteral("Alt+Down"), QStringLiteral("F4")};
        return {};
    }
};

}  // namespace

QAccessibleInterface* menuButtonAccessibleFactory(const QString&, QObject* object) {
    // Each class gets its own subclass; any other object gets null.
    if (auto* dropDown = qobject_cast<DropDownButton*>(object)) return new DropDownButtonAccessible(dropDown);
    if (auto* split = qobject_cast<SplitButton*>(object)) return new SplitButtonAccessible(split);
    return nullptr;
}

QAccessibleInterface* ensureMenuButtonAccessible(QObject* button) {
    accessibility::detail::installAccessibleFactoryOnce<&menuButtonAccessibleFactory>();
    // The factory is installed first so the replacement interface comes from it.
    return accessibility::detail::replaceForeignAccessible(button, QAccessible::ButtonMenu);
}

void notifyMenuButtonActionsChanged(QObject* button, bool stateChanged) {
    if (!button) return;
    if (stateChanged) {
        QAccessible::State changes;
        // All four flags are named because a menu appearing or vanishing flips expandable and
        // hasPopup and may flip expanded and collapsed.
        changes.expanded = true;
        changes.collapsed = true;
        changes.expandable = true;
        changes.hasPopup = true;
        accessibility::detail::notifyStateChanged(button, changes);
    }
    // Posted every time, since the action list depends on the menu.
    accessibility::detail::notifyAccessibleEvent(button, QAccessible::ActionChanged);
}

}  // namespace fluent::basicinput::detail
