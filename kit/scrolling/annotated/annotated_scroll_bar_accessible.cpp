/*
 * Exposes an AnnotatedScrollBar to assistive technology through the logical-item adapter and Qt's
 * value interface. The bar's value, range and line step back the value interface and the increase
 * and decrease actions. Each label becomes a link child whose name, description and value come
 * from its text, detailText and offset, and whose rectangle comes from the bar's laid-out label
 * rows. Every query looks the widget up again through bar() and treats a missing widget as empty,
 * so no bar state is cached here. A factory builds the interface for AnnotatedScrollBar objects,
 * and two notify helpers let the bar report range and value changes.
 */
#include "kit/scrolling/annotated/annotated_scroll_bar_accessible.h"

#include <QAccessibleActionInterface>
#include <QCoreApplication>
#include <QPointer>

#include "kit/accessibility/accessible_events.h"
#include "kit/accessibility/accessible_factory.h"
#include "kit/scrolling/annotated/annotated_scroll_bar.h"

namespace fluent::scrolling::detail {

using accessibility::detail::LogicalItemState;

AnnotatedScrollBarAccessible::AnnotatedScrollBarAccessible(AnnotatedScrollBar* bar)
    : LogicalItemAccessibleAdapter(bar, QAccessible::ScrollBar) {}

// Casts on every call, so the result is null whenever the accessible widget is not an
// AnnotatedScrollBar.
AnnotatedScrollBar* AnnotatedScrollBarAccessible::bar() const {
    return qobject_cast<AnnotatedScrollBar*>(widget());
}

// Checks the index against the live label list and fails when there is no bar, so a caller that
// passed this check may dereference bar().
bool AnnotatedScrollBarAccessible::inRange(int index) const {
    const AnnotatedScrollBar* b = bar();
    return b && index >= 0 && index < b->labels().size();
}

// Text the base adapter supplies takes priority; only when it is empty does this fall back to a
// translated fixed name, or to the bar's value in decimal.
QString AnnotatedScrollBarAccessible::text(QAccessible::Text kind) const {
    const QString own = LogicalItemAccessibleAdapter::text(kind);
    if (!own.isEmpty()) return own;
    const AnnotatedScrollBar* b = bar();
    if (kind == QAccessible::Name)
        return QCoreApplication::translate("AnnotatedScrollBarAccessibility", "Annotated scroll bar");
    if (kind == QAccessible::Value && b) return QString::number(b->value());
    return {};
}

// Editable follows the enabled flag, which matches setCurrentValue refusing to act on a disabled
// bar.
QAccessible::State AnnotatedScrollBarAccessible::state() const {
    QAccessible::State st = LogicalItemAccessibleAdapter::state();
    st.readOnly = false;
    const AnnotatedScrollBar* b = bar();
    st.editable = b && b->isEnabled();
    return st;
}

// The static_casts select the right base subobject of this multiply inherited object, so callers
// get a correctly adjusted pointer for each interface.
void* AnnotatedScrollBarAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
    return LogicalItemAccessibleAdapter::interface_cast(type);
}

int AnnotatedScrollBarAccessible::itemCount() const {
    const AnnotatedScrollBar* b = bar();
    return b ? int(b->labels().size()) : 0;
}

// Every label child is a link, which matches the linked flag that itemState sets.
QAccessible::Role AnnotatedScrollBarAccessible::itemRole(int) const {
    return QAccessible::Link;
}

QString AnnotatedScrollBarAccessible::itemText(int index, QAccessible::Text kind) const {
    if (!inRange(index)) return {};
    const AnnotatedScrollBarLabel& label = bar()->labels().at(index);
    switch (kind) {
        case QAccessible::Name:
            return label.text;
        case QAccessible::Description:
            return label.detailText;
        case QAccessible::Value:
            return QString::number(label.offset);
        default:
            return {};
    }
}

// Finds the label's row by labelIndex. A label with no row, or with an empty row rect, yields an
// empty QRect, and itemState reports that as offscreen.
QRect AnnotatedScrollBarAccessible::itemRect(int index) const {
    if (!inRange(index)) return {};
    for (const AnnotatedScrollBar::LabelRow& row : bar()->labelRows())
        if (row.labelIndex == index) return row.rect.isEmpty() ? QRect() : mapToScreen(row.rect);
    return {};  // dropped for lack of room
}

LogicalItemState AnnotatedScrollBarAccessible::itemState(int index) const {
    LogicalItemState st;
    const bool exists = inRange(index);
    st.exists = exists;
    st.enabled = exists && bar()->isEnabled();
    st.focusable = exists;
    st.selectable = false;
    st.linked = exists;
    // A label the layout dropped still exists as a child, but its empty rect marks it offscreen.
    st.offscreen = exists && itemRect(index).isEmpty();
    return st;
}

QStringList AnnotatedScrollBarAccessible::itemActionNames(int index) const {
    // Press is offered only while the bar is enabled; doItemAction checks the same conditions
    // again because the bar can change between the two calls.
    if (inRange(index) && bar()->isEnabled()) return {pressAction()};
    return {};
}

void AnnotatedScrollBarAccessible::doItemAction(int index, const QString& action) {
    if (action != pressAction() || !inRange(index) || !bar()->isEnabled()) return;
    // The label is copied before emitting because a slot may change the label list. The QPointer
    // catches a slot that destroys the bar, so scrollToOffset is skipped in that case.
    const AnnotatedScrollBarLabel label = bar()->labels().at(index);
    QPointer<AnnotatedScrollBar> b = bar();
    emit b->labelActivated(label.offset, label.text);
    if (b) b->scrollToOffset(label.offset);
}

QStringList AnnotatedScrollBarAccessible::actionNames() const {
    QStringList names = LogicalItemAccessibleAdapter::actionNames();
    const AnnotatedScrollBar* b = bar();
    if (!b || !b->isEnabled()) return names;
    // Increase is listed only below the maximum and decrease only above the minimum, so at the
    // minimum only increase appears. contains() keeps names the base already lists from being
    // duplicated.
    if (b->value() < b->maximum() && !names.contains(increaseAction())) names << increaseAction();
    if (b->minimum() < b->value() && !names.contains(decreaseAction())) names << decreaseAction();
    return names;
}

void AnnotatedScrollBarAccessible::doAction(const QString& name) {
    AnnotatedScrollBar* b = bar();
    // Moves by one lineStep in either direction. A disabled bar or any other action name falls
    // through to the base adapter.
    if (b && b->isEnabled() && name == increaseAction()) return b->scrollToOffset(b->value() + b->lineStep());
    if (b && b->isEnabled() && name == decreaseAction()) return b->scrollToOffset(b->value() - b->lineStep());
    LogicalItemAccessibleAdapter::doAction(name);
}

QStringList AnnotatedScrollBarAccessible::keyBindingsForAction(const QString& name) const {
    // Down and Up are advertised as the keys for increase and decrease.
    if (name == increaseAction()) return {QStringLiteral("Down")};
    if (name == decreaseAction()) return {QStringLiteral("Up")};
    return LogicalItemAccessibleAdapter::keyBindingsForAction(name);
}

QVariant AnnotatedScrollBarAccessible::currentValue() const {
    const AnnotatedScrollBar* b = bar();
    return b ? QVariant(b->value()) : QVariant();
}

void AnnotatedScrollBarAccessible::setCurrentValue(const QVariant& value) {
    AnnotatedScrollBar* b = bar();
    if (!b || !b->isEnabled()) return;
    bool ok = false;
    // Values that do not convert to int are dropped without changing the bar.
    const int v = value.toInt(&ok);
    if (ok) b->setValue(v);
}

QVariant AnnotatedScrollBarAccessible::maximumValue() const {
    const AnnotatedScrollBar* b = bar();
    return b ? QVariant(b->maximum()) : QVariant();
}

QVariant AnnotatedScrollBarAccessible::minimumValue() const {
    const AnnotatedScrollBar* b = bar();
    return b ? QVariant(b->minimum()) : QVariant();
}

QVariant AnnotatedScrollBarAccessible::minimumStepSize() const {
    const AnnotatedScrollBar* b = bar();
    return b ? QVariant(b->lineStep()) : QVariant();
}

// Returns null for any object that is not an AnnotatedScrollBar, and the key is not consulted.
QAccessibleInterface* annotatedScrollBarAccessibleFactory(const QString&, QObject* object) {
    auto* bar = qobject_cast<AnnotatedScrollBar*>(object);
    return bar ? new AnnotatedScrollBarAccessible(bar) : nullptr;
}

void installAnnotatedScrollBarAccessibleFactory() {
    accessibility::detail::installAccessibleFactoryOnce<&annotatedScrollBarAccessibleFactory>();
}

// Sends ActionChanged because the set of available actions depends on the range.
void notifyAnnotatedScrollBarActionsChanged(QWidget* bar) {
    if (bar) accessibility::detail::notifyAccessibleEvent(bar, QAccessible::ActionChanged);
}

// No event is sent when the widget is not an AnnotatedScrollBar.
void notifyAnnotatedScrollBarValueChanged(QWidget* bar) {
    if (auto* b = qobject_cast<AnnotatedScrollBar*>(bar))
        accessibility::detail::notifyValueChanged(b, QVariant(b->value()));
}

}  // namespace fluent::scrolling::detail
