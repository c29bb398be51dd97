/*
 * Exposes a steppable widget value through Qt's value and action interfaces. The subclass supplies
 * read-only, busy and similar flags and whether it can step. The adapter merges those flags into
 * the state, turns the ability to step into increase and decrease actions and routes those actions
 * to step(+1) or step(-1).
 */
#include "kit/accessibility/value_accessible_adapter.h"

namespace fluent::accessibility::detail {

ValueAccessibleAdapter::ValueAccessibleAdapter(QWidget* widget, QAccessible::Role role)
    : QAccessibleWidget(widget, role), QAccessibleValueInterface() {}

ValueAccessibleAdapter::~ValueAccessibleAdapter() = default;

QString ValueAccessibleAdapter::text(QAccessible::Text kind) const {
    if (kind == QAccessible::Value) return valueText();
    return QAccessibleWidget::text(kind);
}

QAccessible::State ValueAccessibleAdapter::state() const {
    QAccessible::State st = QAccessibleWidget::state();
    const bool readOnly = isReadOnly();
    st.readOnly = readOnly;
    const bool editable = isEditable();
    // Editable needs all three: the subclass says so, the widget is not read-only, and the base
    // does not report it disabled.
    st.editable = editable && !readOnly && !st.disabled;
    // The base's busy, animated and invalid flags stand; the subclass can only add them.
    if (!st.busy) st.busy = isBusy();
    if (!st.animated) st.animated = isAnimated();
    if (!st.invalid) st.invalid = isInvalid();
    return st;
}

void* ValueAccessibleAdapter::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QStringList ValueAccessibleAdapter::actionNames() const {
    QStringList names = QAccessibleWidget::actionNames();
    // A name is added only when stepping is possible and the base has not already listed it, so no
    // name appears twice.
    if (canIncrease() && !names.contains(increaseAction(), Qt::CaseSensitive)) names.append(increaseAction());
    if (canDecrease() && !names.contains(decreaseAction(), Qt::CaseSensitive)) names.append(decreaseAction());
    return names;
}

void ValueAccessibleAdapter::doAction(const QString& actionName) {
    // A step action the subclass cannot take right now falls through to the base instead of being
    // swallowed.
    if (actionName == increaseAction() && canIncrease()) {
        step(1);
        return;
    }
    if (actionName == decreaseAction() && canDecrease()) {
        step(-1);
        return;
    }
    QAccessibleWidget::doAction(actionName);
}

QStringList ValueAccessibleAdapter::keyBindingsForAction(const QString& actionName) const {
    // Bindings are reported whether or not the step is currently possible.
    if (actionName == increaseAction()) return {QStringLiteral("Up")};
    if (actionName == decreaseAction()) return {QStringLiteral("Down")};
    return QAccessibleWidget::keyBindingsForAction(actionName);
}

}  // namespace fluent::accessibility::detail
