/*
 * Routes every accessibility event the kit raises through one function that first shows it to an
 * optional process-wide sink and then hands it to Qt. The helpers build typed events for state,
 * value, reorder and expand notifications. The plain-event helper refuses types whose receivers
 * expect a subclass and logs a warning instead. Announcement events skip Qt when the compat layer
 * says Qt does not speak them.
 */
#include "kit/accessibility/accessible_events.h"

#include <QLoggingCategory>

#include "kit/accessibility/accessibility_compat.h"

namespace fluent::accessibility::detail {

namespace {

Q_LOGGING_CATEGORY(lcAccessibility, "ombrekit.accessibility")

AccessibleEventSink& eventSink() {
    // A function-local static, so the sink exists on first use whatever the static initialisation
    // order.
    static AccessibleEventSink sink;
    return sink;
}

bool needsEventSubclass(QAccessible::Event type) {
    switch (type) {
        case QAccessible::ValueChanged:
        case QAccessible::StateChanged:
        case QAccessible::TextCaretMoved:
        case QAccessible::TextSelectionChanged:
        case QAccessible::TextInserted:
        case QAccessible::TextRemoved:
        case QAccessible::TextUpdated:
        case QAccessible::TableModelChanged:
            return true;
        default:
            return false;
    }
}

}  // namespace

AccessibleEventSink setAccessibleEventSink(AccessibleEventSink sink) {
    // Moving out first and then assigning hands back exactly the previous sink; passing an empty
    // function leaves none installed.
    AccessibleEventSink previous = std::move(eventSink());
    eventSink() = std::move(sink);
    return previous;
}

void postAccessibleEvent(QAccessibleEvent* event) {
    if (!event) return;
    // The sink sees the event even when Qt is skipped for an announcement below, so tests can
    // observe announcements on any Qt.
    if (const AccessibleEventSink& sink = eventSink()) sink(event);
    if (!compat::kQtSpeaksAnnouncements && event->type() == compat::AnnouncementEventType) return;
    QAccessible::updateAccessibility(event);
}

void notifyStateChanged(QObject* object, const QAccessible::State& changes) {
    if (!object) return;
    QAccessibleStateChangeEvent event(object, changes);
    postAccessibleEvent(&event);
}

void notifyAccessibleEvent(QObject* object, QAccessible::Event type) {
    if (!object) return;
    if (needsEventSubclass(type)) {
        qCWarning(lcAccessibility) << "refusing a plain accessibility event of type" << type;
        return;
    }
    QAccessibleEvent event(object, type);
    postAccessibleEvent(&event);
}

void notifyValueChanged(QObject* object, const QVariant& value) {
    if (!object) return;
    QAccessibleValueChangeEvent event(object, value);
    postAccessibleEvent(&event);
}

void notifyObjectReorder(QObject* object) {
    notifyAccessibleEvent(object, QAccessible::ObjectReorder);
}

void notifyExpandedStateChanged(QObject* object) {
    QAccessible::State changes;
    // Both flags are marked because expanding turns collapsed off and the reverse; the event names
    // the flags that changed, not their values.
    changes.expanded = true;
    changes.collapsed = true;
    notifyStateChanged(object, changes);
}

}  // namespace fluent::accessibility::detail
