#pragma once

// The bookkeeping behind every kit command surface: which QActions the surface
// accepts, their order in the primary and secondary sections, whether each can
// be presented now, and when the surface has to rebuild or refresh. The surface
// forwards its action events after QWidget::actionEvent has run.

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
class QActionEvent;
class QWidget;

namespace fluent::menus_toolbars::detail {

class CommandActionModel : public QObject {
    Q_OBJECT
public:
    explicit CommandActionModel(QWidget* owner);
    ~CommandActionModel() override;

    // A copy of one section, hidden, disabled and unpresentable actions included.
    QList<QAction*> actions(bool secondary) const;
    bool isPresentable(QAction* action) const;
    // ActionAdded and ActionRemoved of the owner; everything else is ignored.
    void handleActionEvent(QActionEvent* event);

    // Moves a registered primary action into the secondary section (registration
    // itself only ever fills the primary one), for tests and previews.
    void moveToSecondaryForTesting(QAction* action);

signals:
    void structureChanged();
    void presentationChanged();

private:
    struct ActionConnections {
        QMetaObject::Connection changed;
        QMetaObject::Connection destroyed;
    };
    // Where a removed action stood, for one event-loop turn: QWidget::insertAction
    // of an action already present removes and re-adds it in one go.
    struct RemovedActionRecord {
        QPointer<QAction> action;
        int secondary = 0;
        int index = 0;
        bool presentable = false;
        bool suppressed = false;
        qint64 serial = 0;
    };

    bool canRegisterAction(QObject* action, QString* reason) const;
    bool canPresentAction(QAction* action, QString* reason) const;
    void trackAction(QAction* action);
    void forgetAction(QAction* action);
    void refreshPresentation(QAction* action);
    void handleActionDestroyed(QObject* object);
    void removeFromOwner(QAction* action);
    void warnRegistrationRejected(QAction* action, const QString& reason) const;
    void actionAdded(QAction* action, QAction* before);
    void actionRemoved(QAction* action);

    QPointer<QWidget> m_owner;
    QList<QAction*> m_primaryActions;
    QList<QAction*> m_secondaryActions;
    QHash<QAction*, ActionConnections> m_connections;
    QHash<QAction*, bool> m_presentable;
    QHash<QAction*, RemovedActionRecord> m_removedActions;
    QList<QAction*> m_suppressedActions;
    qint64 m_removalSerial = 0;
    int m_eventGuard = 0;
    bool m_structureChangePending = false;
};

// The caption a command shows: cut at the first tab, "&&" kept as one "&",
// other "&" markers dropped, trimmed.
QString normalizeCommandLabel(const QString& text);

}  // namespace fluent::menus_toolbars::detail
