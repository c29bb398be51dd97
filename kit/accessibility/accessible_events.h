#pragma once

// The one place through which the kit posts accessibility events, and the
// notification helpers that widgets call after changing what a screen reader sees.

#include <QAccessible>
#include <QAccessibleEvent>
#include <QVariant>
#include <functional>

class QObject;

namespace fluent::accessibility::detail {

// Sees every event the kit posts, before Qt does (Qt itself drops events while
// no assistive technology is active). Used by tests and diagnostics.
using AccessibleEventSink = std::function<void(QAccessibleEvent* event)>;

// Installs the sink (an empty function removes it) and returns the previous one.
AccessibleEventSink setAccessibleEventSink(AccessibleEventSink sink);

// Hands one event to the sink and then to QAccessible::updateAccessibility.
// Plain events of a type Qt expects as a subclass (value, state and text
// changes, table model changes) are refused: Qt's platform bridges would read
// them as that subclass.
void postAccessibleEvent(QAccessibleEvent* event);

// A QAccessibleStateChangeEvent; `changes` names the flags that changed, not their values.
void notifyStateChanged(QObject* object, const QAccessible::State& changes);
// A plain QAccessibleEvent of the given type.
void notifyAccessibleEvent(QObject* object, QAccessible::Event type);
// A QAccessibleValueChangeEvent carrying the value.
void notifyValueChanged(QObject* object, const QVariant& value);
// QAccessible::ObjectReorder: the object's set of accessible children changed.
void notifyObjectReorder(QObject* object);
// A state change naming exactly `expanded` and `collapsed`.
void notifyExpandedStateChanged(QObject* object);

}  // namespace fluent::accessibility::detail
