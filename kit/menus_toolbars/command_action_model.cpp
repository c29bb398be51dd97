/*
 * Keeps track of the QActions that an owner widget's action events bring in, in primary and
 * secondary lists, and records whether each can be presented now. The owner forwards ActionAdded
 * and ActionRemoved through handleActionEvent. An accepted action is watched through its changed
 * and destroyed signals. A rejected one is logged and taken back out of the owner under
 * m_eventGuard. A removal is remembered for one event-loop turn, so a remove followed by a re-add
 * restores the action's section, position and flags. structureChanged announces list changes,
 * coalesced to one deferred signal for removals. presentationChanged follows every changed signal
 * of a tracked action.
 */
#include "kit/menus_toolbars/command_action_model.h"

#include <QAction>
#include <QActionEvent>
#include <QMenu>
#include <QTimer>
#include <QWidget>
#include <QWidgetAction>
#include <algorithm>

#include "kit/core/logging_categories.h"

namespace fluent::menus_toolbars::detail {

namespace {

// Dynamic property that may hold a QWidget scope; canRegisterAction refuses an action whose scope
// sits in another top-level window than the owner.
constexpr char kEditingScopeProperty[] = "_ombrekit_editingCommandScope";

// The action as a hash key; also valid for an action that is being destroyed.
QAction* keyOf(QObject* object) {
    // A plain static_cast: the pointer is only compared and used as a hash key here, never
    // dereferenced.
    return static_cast<QAction*>(object);
}

}  // namespace

// Example: "Save &As\tCtrl+S" is cut to "Save &As" and becomes "Save As"; " Fish && &Chips "
// becomes "Fish & Chips", since "&&" appends one "&" and skips the second, while a single "&" is
// dropped.
QString normalizeCommandLabel(const QString& text) {
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    const QString caption = tab >= 0 ? text.left(tab) : text;
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        const QChar c = caption.at(i);
        if (c != QLatin1Char('&')) {
            out.append(c);
            continue;
        }
        if (i + 1 < caption.size() && caption.at(i + 1) == QLatin1Char('&')) {
            out.append(c);
            ++i;
        }
    }
    return out.trimmed();
}

// No QObject parent; the model lives as long as its holder, and m_owner is a QPointer, so it
// becomes null if the owner is deleted first.
CommandActionModel::CommandActionModel(QWidget* owner) : QObject(nullptr), m_owner(owner) {}

// Drops every tracked connection so no lambda capturing this runs while the object is being torn
// down.
CommandActionModel::~CommandActionModel() {
    for (const ActionConnections& c : std::as_const(m_connections)) {
        QObject::disconnect(c.changed);
        QObject::disconnect(c.destroyed);
    }
}

// Returns a copy of the section, so callers may iterate while the model changes.
QList<QAction*> CommandActionModel::actions(bool secondary) const {
    return secondary ? m_secondaryActions : m_primaryActions;
}

// Null and unknown actions read as not presentable, since the hash lookup defaults to false.
bool CommandActionModel::isPresentable(QAction* action) const {
    return action && m_presentable.value(action, false);
}

void CommandActionModel::handleActionEvent(QActionEvent* event) {
    // A positive m_eventGuard means the event comes from removeFromOwner, and it is ignored;
    // events without an action are ignored too.
    if (!event || m_eventGuard > 0 || !event->action()) return;
    if (event->type() == QEvent::ActionAdded)
        actionAdded(event->action(), event->before());
    else if (event->type() == QEvent::ActionRemoved)
        actionRemoved(event->action());
}

// Only a listed primary action moves; it keeps its connections and presentable flag, and a
// non-primary action is a no-op with no signal.
void CommandActionModel::moveToSecondaryForTesting(QAction* action) {
    if (!m_primaryActions.removeOne(action)) return;
    m_secondaryActions.append(action);
    emit structureChanged();
}

// Checks run in order (null, QWidgetAction, not a QAction, foreign window scope) and then the
// presentation rules; reason is written only on failure.
bool CommandActionModel::canRegisterAction(QObject* object, QString* reason) const {
    auto fail = [reason](const char* text) {
        if (reason) *reason = QString::fromLatin1(text);
        return false;
    };
    if (!object) return fail("action is null");
    if (qobject_cast<QWidgetAction*>(object)) return fail("QWidgetAction is not supported");
    auto* action = qobject_cast<QAction*>(object);
    if (!action) return fail("action is null");
    // The scope is compared only when both it and the owner exist, so an unscoped action or an
    // ownerless model passes this check.
    auto* scope = qobject_cast<QWidget*>(action->property(kEditingScopeProperty).value<QObject*>());
    if (scope && m_owner && scope->window() != m_owner->window())
        return fail("window-scoped action belongs to another top-level window");
    return canPresentAction(action, reason);
}

// An action with a submenu is refused even if it is a separator. A separator is always accepted.
// Any other action needs a non-empty normalized text or icon text, e.g. text "&" fails but icon
// text "Open" passes.
bool CommandActionModel::canPresentAction(QAction* action, QString* reason) const {
    auto fail = [reason](const char* text) {
        if (reason) *reason = QString::fromLatin1(text);
        return false;
    };
    if (!action) return fail("action no longer exists");
    if (action->menu<QMenu*>()) return fail("nested menus are not supported");
    if (action->isSeparator()) return true;
    if (!normalizeCommandLabel(action->text()).isEmpty()) return true;
    if (!normalizeCommandLabel(action->iconText()).isEmpty()) return true;
    return fail("non-separator action has no semantic caption");
}

// Idempotent: an already tracked action keeps its single pair of connections.
void CommandActionModel::trackAction(QAction* action) {
    if (!action || m_connections.contains(action)) return;
    ActionConnections c;
    c.changed = connect(action, &QAction::changed, this, [this, action] { refreshPresentation(action); });
    c.destroyed = connect(action, &QObject::destroyed, this, [this](QObject* o) { handleActionDestroyed(o); });
    m_connections.insert(action, c);
}

// Clears connections, the presentable flag and any suppression; removing the action from the
// section lists is the caller's job.
void CommandActionModel::forgetAction(QAction* action) {
    const auto it = m_connections.find(action);
    if (it != m_connections.end()) {
        QObject::disconnect(it->changed);
        QObject::disconnect(it->destroyed);
        m_connections.erase(it);
    }
    m_presentable.remove(action);
    m_suppressedActions.removeAll(action);
}

// A duplicate ActionAdded for a listed action is ignored.
void CommandActionModel::actionAdded(QAction* action, QAction* before) {
    if (m_primaryActions.contains(action) || m_secondaryActions.contains(action)) return;
    const auto rec = m_removedActions.find(action);
    if (rec != m_removedActions.end()) {
        // The QPointer in the record goes null when its action died, so a mismatch means a new
        // object at the same address and the stale record is dropped.
        if (rec->action.data() != action) {
            // A record of an earlier object that lived at the same address.
            m_removedActions.erase(rec);
        } else {
            const RemovedActionRecord record = *rec;
            m_removedActions.erase(rec);
            QList<QAction*>& list = record.secondary ? m_secondaryActions : m_primaryActions;
            // The index is clamped because the list may have shrunk meanwhile: a recorded index 5
            // with 3 actions left inserts at 3, i.e. appends.
            list.insert(std::clamp<qsizetype>(record.index, 0, list.size()), action);
            trackAction(action);
            m_presentable.insert(action, record.presentable);
            if (record.suppressed) m_suppressedActions.append(action);
            emit structureChanged();
            return;
        }
    }
    QString reason;
    // A rejected action is logged and taken out of the owner, so the owner's actions do not keep
    // something the model never lists.
    if (!canRegisterAction(action, &reason)) {
        warnRegistrationRejected(action, reason);
        removeFromOwner(action);
        return;
    }
    // A new registration always goes into primary; if `before` is null or not in primary (e.g. it
    // sits in secondary), the action is appended.
    const qsizetype at = before ? m_primaryActions.indexOf(before) : -1;
    if (at >= 0)
        m_primaryActions.insert(at, action);
    else
        m_primaryActions.append(action);
    trackAction(action);
    m_presentable.insert(action, true);
    emit structureChanged();
}

void CommandActionModel::actionRemoved(QAction* action) {
    qsizetype index = m_primaryActions.indexOf(action);
    const bool secondary = index < 0;
    if (secondary) index = m_secondaryActions.indexOf(action);
    // Actions in neither list, such as rejected ones, leave no record.
    if (index < 0) return;
    RemovedActionRecord record;
    record.action = action;
    record.secondary = secondary ? 1 : 0;
    record.index = int(index);
    record.presentable = m_presentable.value(action, false);
    record.suppressed = m_suppressedActions.contains(action);
    record.serial = ++m_removalSerial;
    m_removedActions.insert(action, record);
    (secondary ? m_secondaryActions : m_primaryActions).removeAt(index);
    // The record is stored before forgetting, so the restore path can bring back presentable and
    // suppressed, which forgetAction clears.
    forgetAction(action);

    // Removals within one turn produce a single structureChanged on the next turn; the restore
    // path in actionAdded emits right away.
    if (!m_structureChangePending) {
        m_structureChangePending = true;
        QTimer::singleShot(0, this, [this] {
            m_structureChangePending = false;
            emit structureChanged();
        });
    }
    // The serial stops an older timer from erasing a newer record: removed (serial 3), re-added,
    // removed again (serial 4) in one turn, the first timer sees 4 ≠ 3 and leaves the record.
    const qint64 serial = record.serial;
    QTimer::singleShot(0, this, [this, action, serial] {
        const auto it = m_removedActions.find(action);
        if (it != m_removedActions.end() && it->serial == serial) m_removedActions.erase(it);
    });
}

void CommandActionModel::refreshPresentation(QAction* action) {
    // Ignored for actions no longer tracked.
    if (!m_connections.contains(action)) return;
    QString reason;
    const bool now = canPresentAction(action, &reason);
    const bool before = m_presentable.value(action, false);
    // Only a transition updates the flag; on becoming unpresentable the action is listed as
    // suppressed and logged once, and becoming presentable again clears it.
    if (now != before) {
        m_presentable.insert(action, now);
        if (now) {
            m_suppressedActions.removeAll(action);
        } else if (!m_suppressedActions.contains(action)) {
            m_suppressedActions.append(action);
            qCWarning(lcCommandBar) << "Registered command action suppressed from presentation"
                                    << "reason=" << reason << "action=" << action;
        }
    }
    // Emitted on every changed signal, even without a transition, since text, icon or enabled
    // state may have changed.
    emit presentationChanged();
}

// Any pending removal record is dropped so a later object at this address is not restored from it;
// structureChanged is emitted only if the action was still listed.
void CommandActionModel::handleActionDestroyed(QObject* object) {
    QAction* action = keyOf(object);
    m_removedActions.remove(action);
    for (QList<QAction*>* list : {&m_primaryActions, &m_secondaryActions}) {
        const qsizetype index = list->indexOf(action);
        if (index < 0) continue;
        list->removeAt(index);
        forgetAction(action);
        emit structureChanged();
        return;
    }
    forgetAction(action);
}

void CommandActionModel::removeFromOwner(QAction* action) {
    // Acts only while the owner still exists and holds the action; the guard makes
    // handleActionEvent skip the ActionRemoved event that removeAction sends.
    if (!m_owner || !m_owner->actions().contains(action)) return;
    ++m_eventGuard;
    m_owner->removeAction(action);
    --m_eventGuard;
}

void CommandActionModel::warnRegistrationRejected(QAction* action, const QString& reason) const {
    qCWarning(lcCommandBar) << "Command action registration rejected"
                            << "reason=" << reason << "action=" << action;
}

}  // namespace fluent::menus_toolbars::detail
