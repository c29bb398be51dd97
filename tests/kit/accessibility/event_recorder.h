/*
 * Captures the accessibility events the kit posts while an EventRecorder exists. Its constructor
 * installs a sink that copies each event's type, object, interface and type-specific payload into
 * a list. Its destructor reinstalls the sink that was active before, so recorders nest and must
 * end in the reverse order of their creation.
 */
#pragma once

// Records what the kit posts through its one posting function, for the lifetime of the recorder.

#include <QAccessible>
#include <QAccessibleEvent>
#include <QList>
#include <QVariant>
#include <optional>

#include "kit/accessibility/accessibility_compat.h"
#include "kit/accessibility/accessible_events.h"

namespace fluent::testing {

// The optional fields, the message and the politeness are filled only for the event type that
// carries them. object and iface are copied pointers that the recorder does not own.
struct RecordedEvent {
    QAccessible::Event type = QAccessible::InvalidEvent;
    QObject* object = nullptr;
    QAccessibleInterface* iface = nullptr;
    std::optional<QAccessible::State> changes;
    std::optional<QVariant> value;
    QString message;  // announcements
    std::optional<accessibility::compat::AnnouncementPoliteness> politeness;
};

class EventRecorder {
public:
    EventRecorder() {
        m_previous = accessibility::detail::setAccessibleEventSink([this](QAccessibleEvent* event) {
            RecordedEvent r;
            r.type = event->type();
            r.object = event->object();
            r.iface = event->accessibleInterface();
            // Each downcast below is sound only because the event's type was checked first.
            if (event->type() == QAccessible::StateChanged)
                r.changes = static_cast<QAccessibleStateChangeEvent*>(event)->changedStates();
            if (event->type() == QAccessible::ValueChanged)
                r.value = static_cast<QAccessibleValueChangeEvent*>(event)->value();
            if (event->type() == accessibility::compat::AnnouncementEventType) {
                auto* announcement = static_cast<accessibility::compat::AnnouncementEvent*>(event);
                r.message = announcement->message();
                r.politeness = announcement->politeness();
            }
            m_events.append(r);
        });
    }
    // Restores the previous sink, so events posted after the recorder ends are no longer appended.
    ~EventRecorder() { accessibility::detail::setAccessibleEventSink(std::move(m_previous)); }
    EventRecorder(const EventRecorder&) = delete;
    EventRecorder& operator=(const EventRecorder&) = delete;

    const QList<RecordedEvent>& events() const { return m_events; }
    void clear() { m_events.clear(); }
    // Returns copies of the matching events in the order they were posted.
    QList<RecordedEvent> ofType(QAccessible::Event type) const {
        QList<RecordedEvent> out;
        for (const RecordedEvent& e : m_events)
            if (e.type == type) out.append(e);
        return out;
    }

private:
    QList<RecordedEvent> m_events;
    accessibility::detail::AccessibleEventSink m_previous;
};

}  // namespace fluent::testing
