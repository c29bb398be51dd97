#pragma once

// Accessibles of the transient surfaces (popups and their subclasses, coach
// marks): open state, a "dismiss" action bound to Escape, the relation to the
// widget the surface belongs to, and the open/close announcements.

#include <QAccessibleWidget>

class QObject;
class QWidget;

namespace fluent::dialogs_flyouts {
class Popup;
}

namespace fluent::dialogs_flyouts::detail {

class PopupAccessible : public QAccessibleWidget {
public:
    PopupAccessible(QWidget* widget, QAccessible::Role role);

    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation match = QAccessible::AllRelations) const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    QString localizedActionName(const QString& name) const override;
    QString localizedActionDescription(const QString& name) const override;
    void doAction(const QString& name) override;
    QStringList keyBindingsForAction(const QString& name) const override;

private:
    Popup* popup() const;
    bool dismissAllowed() const;
};

// The coach mark is read through its meta-object: "open" and "target" properties, "close()" slot.
class CoachMarkAccessible : public QAccessibleWidget {
public:
    CoachMarkAccessible(QWidget* widget, QAccessible::Role role);

    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation match = QAccessible::AllRelations) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    QString localizedActionName(const QString& name) const override;
    QString localizedActionDescription(const QString& name) const override;
    void doAction(const QString& name) override;
    QStringList keyBindingsForAction(const QString& name) const override;

private:
    bool isOpen() const;
    bool dismissAllowed() const;
};

inline constexpr char kTeachingTipClass[] = "fluent::dialogs_flyouts::TeachingTip";
inline constexpr char kCoachMarkClass[] = "fluent::dialogs_flyouts::CoachMark";

// The name of the dismiss action: "dismiss".
const QString& dismissActionName();

QAccessibleInterface* popupAccessibleFactory(const QString& key, QObject* object);
void installPopupAccessibleFactory();

void notifyPopupOpenChanged(QObject* object, bool open);
void notifyPopupActionsChanged(Popup* popup);
void notifyPopupModalChanged(Popup* popup);
void notifyCoachMarkOpenChanged(QObject* object, bool open);

}  // namespace fluent::dialogs_flyouts::detail
