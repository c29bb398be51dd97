/*
 * Supplies Qt accessibility interfaces for command-surface widgets, choosing each from an integer
 * tag stored as a dynamic property on the widget. commandAccessibleFactory reads the tag.
 * Container tags get a plain QAccessibleWidget with a toolbar or popup-menu role. Button and row
 * tags get CommandButtonAccessible, which reads its name, accelerator and expand state from
 * further widget properties. Both setters install the factory before writing any property.
 * setCommandExpandState also posts a state-change event when either stored flag actually changes.
 */
#include "kit/menus_toolbars/command_accessible.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QVariant>

#include "kit/accessibility/accessible_events.h"
#include "kit/accessibility/accessible_factory.h"

namespace fluent::menus_toolbars::detail {

namespace {

// Accessible for bar buttons, the More button and menu rows; the tag is kept only so state() can
// single out the More button.
class CommandButtonAccessible : public QAccessibleWidget {
public:
    CommandButtonAccessible(QWidget* widget, QAccessible::Role role, int tag)
        : QAccessibleWidget(widget, role), m_tag(tag) {}

    // Name and Accelerator come from the command properties when those are non-empty; any other
    // kind, or an empty property, falls back to the base widget's text.
    QString text(QAccessible::Text kind) const override {
        const QWidget* w = widget();
        if (!w) return {};
        if (kind == QAccessible::Name) {
            const QString name = w->property(kCommandTextProperty).toString();
            if (!name.isEmpty()) return name;
        } else if (kind == QAccessible::Accelerator) {
            const QString shortcut = w->property(kCommandShortcutProperty).toString();
            if (!shortcut.isEmpty()) return shortcut;
        }
        return QAccessibleWidget::text(kind);
    }

    // Starts from the base state and, when the widget is a QAbstractButton, overwrites the focus,
    // press and check flags from the live button; checked is reported only for a checkable button.
    QAccessible::State state() const override {
        QAccessible::State st = QAccessibleWidget::state();
        if (const QAbstractButton* b = button()) {
            st.focusable = b->isEnabled();
            st.focused = b->hasFocus();
            st.pressed = b->isDown();
            st.checkable = b->isCheckable();
            st.checked = b->isCheckable() && b->isChecked();
        }
        // Only the More button reports expansion; expanded and collapsed are exclusive and both
        // stay false when not expandable, e.g. expandable=true, expanded=false gives
        // collapsed=true and hasPopup=true.
        if (m_tag == int(CommandAccessibleRole::MoreButton) && widget()) {
            const bool expandable = widget()->property(kCommandExpandableProperty).toBool();
            const bool expanded = widget()->property(kCommandExpandedProperty).toBool();
            st.expandable = expandable;
            st.hasPopup = expandable;
            st.expanded = expandable && expanded;
            st.collapsed = expandable && !expanded;
        }
        return st;
    }

    // A single press action is offered only while the button is enabled, so a disabled button
    // lists no actions.
    QStringList actionNames() const override {
        const QAbstractButton* b = button();
        if (b && b->isEnabled()) return {pressAction()};
        return {};
    }

    // Enabled is checked again here because a request can arrive after the action list was read;
    // click() goes through the button's normal clicked path.
    void doAction(const QString& name) override {
        QAbstractButton* b = button();
        if (name == pressAction() && b && b->isEnabled()) b->click();
    }

    // The shortcut is the key binding of the press action only; an empty shortcut gives an empty
    // list rather than one empty entry.
    QStringList keyBindingsForAction(const QString& name) const override {
        if (name != pressAction() || !widget()) return {};
        const QString shortcut = widget()->property(kCommandShortcutProperty).toString();
        if (shortcut.isEmpty()) return {};
        return {shortcut};
    }

private:
    // Null when the widget is gone or is not a QAbstractButton; every caller checks.
    QAbstractButton* button() const { return qobject_cast<QAbstractButton*>(widget()); }

    int m_tag;
};

// Both setters call this before writing a property, so the factory is in place before a tagged
// widget's interface is requested.
void installCommandAccessibleFactory() {
    accessibility::detail::installAccessibleFactoryOnce<&commandAccessibleFactory>();
}

}  // namespace

// The key is ignored. Non-widgets, an absent or non-integer tag, or a tag outside the enum's range
// give nullptr, so no command interface is made for them.
QAccessibleInterface* commandAccessibleFactory(const QString&, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    const QVariant value = object->property(kCommandAccessibleRoleProperty);
    if (!value.isValid()) return nullptr;
    bool ok = false;
    const int tag = value.toInt(&ok);
    // 0..6 are exactly the enumerators, so the cast in the switch always names a declared role.
    if (!ok || tag < 0 || tag > 6) return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    // Toolbar and PrimaryRow share the toolbar role, Menu and MenuContent the popup-menu role;
    // only the button tags get the custom class.
    switch (CommandAccessibleRole(tag)) {
        case CommandAccessibleRole::Toolbar:
        case CommandAccessibleRole::PrimaryRow:
            return new QAccessibleWidget(widget, QAccessible::ToolBar);
        case CommandAccessibleRole::Menu:
        case CommandAccessibleRole::MenuContent:
            return new QAccessibleWidget(widget, QAccessible::PopupMenu);
        case CommandAccessibleRole::BarButton:
        case CommandAccessibleRole::MoreButton:
            return new CommandButtonAccessible(widget, QAccessible::PushButton, tag);
        case CommandAccessibleRole::MenuRow:
            return new CommandButtonAccessible(widget, QAccessible::MenuItem, tag);
    }
    return nullptr;
}

void setCommandAccessibleRole(QObject* object, int role) {
    if (!object) return;
    installCommandAccessibleFactory();
    // The tag is written after installing the factory; an interface Qt already created for the
    // widget is not replaced.
    object->setProperty(kCommandAccessibleRoleProperty, role);
}

void setCommandExpandState(QObject* object, bool expanded, bool expandable) {
    if (!object) return;
    installCommandAccessibleFactory();
    // Both old values are read before the properties are overwritten; the properties are written
    // even when nothing changed.
    const bool oldExpanded = object->property(kCommandExpandedProperty).toBool();
    const bool changed = oldExpanded != expanded || object->property(kCommandExpandableProperty).toBool() != expandable;
    object->setProperty(kCommandExpandedProperty, expanded);
    object->setProperty(kCommandExpandableProperty, expandable);
    if (!changed) return;
    // All four flags that state() derives for the More button are marked, whichever of them
    // actually flipped, so clients re-read the whole expand state.
    QAccessible::State changes;
    changes.expanded = true;
    changes.collapsed = true;
    changes.expandable = true;
    changes.hasPopup = true;
    accessibility::detail::notifyStateChanged(object, changes);
}

}  // namespace fluent::menus_toolbars::detail
