#pragma once

// Accessibility types that Qt added after 6.4 (the selection interface in 6.5,
// the description-for relation and announcements in 6.8). With a newer Qt these
// are Qt's own types; with an older one they are kit types with the same
// methods, so the kit's accessibles behave the same and can be queried the same.

#include <QAccessible>
#include <QAccessibleEvent>
#include <QList>
#include <QString>
#include <QtGlobal>

namespace fluent::accessibility::compat {

#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)

using SelectionInterface = QAccessibleSelectionInterface;
// NOLINTNEXTLINE(readability-identifier-naming): named after the later Qt enumerator
inline constexpr QAccessible::InterfaceType SelectionInterfaceType = QAccessible::SelectionInterface;

#else

// The selection interface of a container whose items are its accessible children.
class SelectionInterface {
public:
    virtual ~SelectionInterface() = default;

    virtual int selectedItemCount() const = 0;
    virtual QList<QAccessibleInterface*> selectedItems() const = 0;
    virtual QAccessibleInterface* selectedItem(int selectionIndex) const {
        const QList<QAccessibleInterface*> items = selectedItems();
        return selectionIndex >= 0 && selectionIndex < items.size() ? items.at(selectionIndex) : nullptr;
    }
    virtual bool isSelected(QAccessibleInterface* childItem) const = 0;
    virtual bool select(QAccessibleInterface* childItem) = 0;
    virtual bool unselect(QAccessibleInterface* childItem) = 0;
    virtual bool selectAll() = 0;
    virtual bool clear() = 0;
};

// The slot the selection interface takes in later Qt versions (after the hyperlink interface).
// NOLINTNEXTLINE(readability-identifier-naming): named after the later Qt enumerator
inline constexpr QAccessible::InterfaceType SelectionInterfaceType = static_cast<QAccessible::InterfaceType>(8);

#endif

// The selection interface of an accessible, or null.
inline SelectionInterface* selectionInterface(QAccessibleInterface* iface) {
    return iface ? static_cast<SelectionInterface*>(iface->interface_cast(SelectionInterfaceType)) : nullptr;
}

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)

// NOLINTNEXTLINE(readability-identifier-naming): named after the later Qt enumerator
inline constexpr QAccessible::RelationFlag DescriptionFor = QAccessible::DescriptionFor;

using AnnouncementPoliteness = QAccessible::AnnouncementPoliteness;
using AnnouncementEvent = QAccessibleAnnouncementEvent;
// NOLINTNEXTLINE(readability-identifier-naming): named after the later Qt enumerator
inline constexpr QAccessible::Event AnnouncementEventType = QAccessible::Announcement;
inline constexpr bool kQtSpeaksAnnouncements = true;

#else

// Same bit as in later Qt versions: "this object describes the other one".
// NOLINTNEXTLINE(readability-identifier-naming): named after the later Qt enumerator
inline constexpr QAccessible::RelationFlag DescriptionFor = static_cast<QAccessible::RelationFlag>(0x10);

enum class AnnouncementPoliteness { Polite, Assertive };

// An event type of the kit's own; this Qt has no platform mapping for it.
// NOLINTNEXTLINE(readability-identifier-naming): named after the later Qt enumerator
inline constexpr QAccessible::Event AnnouncementEventType = static_cast<QAccessible::Event>(0x7F01);
inline constexpr bool kQtSpeaksAnnouncements = false;

// A message for assistive technology to speak.
class AnnouncementEvent : public QAccessibleEvent {
public:
    AnnouncementEvent(QObject* object, const QString& message)
        : QAccessibleEvent(object, QAccessible::InvalidEvent), m_message(message) {
        m_type = AnnouncementEventType;
    }
    AnnouncementEvent(QAccessibleInterface* iface, const QString& message)
        : QAccessibleEvent(iface, QAccessible::InvalidEvent), m_message(message) {
        m_type = AnnouncementEventType;
    }

    QString message() const { return m_message; }
    AnnouncementPoliteness politeness() const { return m_politeness; }
    void setPoliteness(AnnouncementPoliteness politeness) { m_politeness = politeness; }

private:
    QString m_message;
    AnnouncementPoliteness m_politeness = AnnouncementPoliteness::Polite;
};

#endif

}  // namespace fluent::accessibility::compat
