/*
 * Gives Qt accessibility interfaces to popups and coach marks so assistive tools can see whether a
 * transient surface is open, dismiss it, and find the widget it belongs to. The factory picks
 * CoachMarkAccessible for objects whose class inherits the coach-mark class name and
 * PopupAccessible for any other Popup. Both interfaces report open or closed through the active,
 * invisible and offscreen state bits. While dismissal is allowed, they add a "dismiss" action
 * bound to Escape and append a relation to the related widget. The notify functions send the
 * state-change and event notifications that match these reports.
 */
#include "kit/dialogs_flyouts/popup_accessible.h"

#include <QCoreApplication>

#include "kit/accessibility/accessibility_compat.h"
#include "kit/accessibility/accessible_events.h"
#include "kit/accessibility/accessible_factory.h"
#include "kit/dialogs_flyouts/flyout.h"
#include "kit/dialogs_flyouts/popup.h"
#include "kit/dialogs_flyouts/teaching_tip.h"

namespace fluent::dialogs_flyouts::detail {

namespace {

using RelationList = QList<QPair<QAccessibleInterface*, QAccessible::Relation>>;

// Reads the "target" property through the meta-object; a null object, a missing property or a
// non-widget value all give nullptr.
QWidget* coachMarkTarget(const QObject* coachMark) {
    return coachMark ? coachMark->property("target").value<QWidget*>() : nullptr;
}

// The widget the surface belongs to and how it relates to it.
std::pair<QWidget*, QAccessible::Relation> relatedWidget(QWidget* surface) {
    // Each branch pairs the owning widget with the relation exposed for it: teaching tips use
    // their anchor with DescriptionFor, flyouts their anchor with Controlled, coach marks their
    // "target" property with DescriptionFor.
    if (!surface) return {nullptr, QAccessible::Relation()};
    if (surface->inherits(kTeachingTipClass))
        return {static_cast<Popup*>(surface)->anchorWidget(),
                QAccessible::Relation(accessibility::compat::DescriptionFor)};
    if (auto* flyout = qobject_cast<Flyout*>(surface)) return {flyout->anchor(), QAccessible::Controlled};
    if (surface->inherits(kCoachMarkClass))
        return {coachMarkTarget(surface), QAccessible::Relation(accessibility::compat::DescriptionFor)};
    return {nullptr, QAccessible::Relation()};
}

// Appends the related widget's interface to the base list when its relation overlaps match. For
// example, match = Label against a flyout's Controlled relation gives 0, so the list comes back
// unchanged. The loop at the end prevents a duplicate when the base list already holds that
// interface with an overlapping relation.
RelationList withRelated(RelationList result, QWidget* surface, QAccessible::Relation match) {
    const auto [other, relation] = relatedWidget(surface);
    if (!other || !(match & relation)) return result;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(other);
    if (!iface) return result;
    for (const auto& entry : result)
        if (entry.first == iface && (entry.second & relation)) return result;
    result.append({iface, relation});
    return result;
}

// Closed gives active off, invisible on and offscreen on. Open clears invisible and sets active,
// but keeps whatever offscreen bit the base state reported.
QAccessible::State openState(QAccessible::State st, bool open) {
    st.active = open;
    st.invisible = !open;
    st.offscreen = !open || st.offscreen;
    return st;
}

// Appends "dismiss" at most once, even if the base list already carries it.
QStringList withDismiss(QStringList names) {
    if (!names.contains(dismissActionName())) names << dismissActionName();
    return names;
}

// Shares the "TransientSurfaceAccessibility" translation context with the action descriptions
// below.
QString dismissLabel() {
    return QCoreApplication::translate("TransientSurfaceAccessibility", "Dismiss");
}

}  // namespace

// Built once on first call and returned by reference, so every comparison against the action name
// uses the same string.
const QString& dismissActionName() {
    static const QString name = QStringLiteral("dismiss");
    return name;
}

PopupAccessible::PopupAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

// nullptr when the widget is gone or is not a Popup, which every caller checks before use.
Popup* PopupAccessible::popup() const {
    return qobject_cast<Popup*>(widget());
}

// Requires CloseOnEscape in the close policy. For a TeachingTip this holds only while light
// dismiss is enabled, because setLightDismissEnabled is what switches the policy.
bool PopupAccessible::dismissAllowed() const {
    const Popup* p = popup();
    return p && p->isOpen() && p->isEnabled() && p->closePolicy().testFlag(Popup::CloseOnEscape);
}

RelationList PopupAccessible::relations(QAccessible::Relation match) const {
    return withRelated(QAccessibleWidget::relations(match), widget(), match);
}

// Ignores the role passed to the constructor: teaching tips report HelpBalloon and every other
// popup reports Pane.
QAccessible::Role PopupAccessible::role() const {
    return widget() && widget()->inherits(kTeachingTipClass) ? QAccessible::HelpBalloon : QAccessible::Pane;
}

// The modal and focus bits are forced false while closed, so a hidden popup never claims focus or
// modality.
QAccessible::State PopupAccessible::state() const {
    const Popup* p = popup();
    const bool open = p && p->isOpen();
    QAccessible::State st = openState(QAccessibleWidget::state(), open);
    st.modal = open && p->isModal();
    st.focusable = open && p->isEnabled() && p->focusPolicy() != Qt::NoFocus;
    st.focused = open && p->hasFocus();
    return st;
}

QStringList PopupAccessible::actionNames() const {
    const Popup* p = popup();
    // A closed or disabled popup exposes no actions at all, not even the base class's.
    if (!p || !p->isOpen() || !p->isEnabled()) return {};
    QStringList names = QAccessibleWidget::actionNames();
    return dismissAllowed() ? withDismiss(names) : names;
}

QString PopupAccessible::localizedActionName(const QString& name) const {
    return name == dismissActionName() ? dismissLabel() : QAccessibleWidget::localizedActionName(name);
}

QString PopupAccessible::localizedActionDescription(const QString& name) const {
    if (name == dismissActionName())
        return QCoreApplication::translate("TransientSurfaceAccessibility", "Closes the transient surface");
    return QAccessibleWidget::localizedActionDescription(name);
}

void PopupAccessible::doAction(const QString& name) {
    if (name != dismissActionName()) {
        QAccessibleWidget::doAction(name);
        return;
    }
    // Teaching tips close with LightDismiss so their closing signal reports that reason; other
    // popups close with Popup::Escape.
    if (!dismissAllowed()) return;
    Popup* p = popup();
    if (auto* tip = qobject_cast<TeachingTip*>(p)) {
        tip->closeWithReason(TeachingTip::LightDismiss);
        return;
    }
    p->closeWithReason(Popup::Escape);
}

QStringList PopupAccessible::keyBindingsForAction(const QString& name) const {
    // Escape is listed only while dismissal is allowed, which keeps it consistent with
    // actionNames.
    if (name == dismissActionName() && dismissAllowed()) return {QStringLiteral("Escape")};
    return QAccessibleWidget::keyBindingsForAction(name);
}

CoachMarkAccessible::CoachMarkAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

// A missing "open" property converts to false, so the coach mark then reads as closed.
bool CoachMarkAccessible::isOpen() const {
    return widget() && widget()->property("open").toBool();
}

bool CoachMarkAccessible::dismissAllowed() const {
    return isOpen() && widget()->isEnabled();
}

RelationList CoachMarkAccessible::relations(QAccessible::Relation match) const {
    return withRelated(QAccessibleWidget::relations(match), widget(), match);
}

// Coach marks are never reported as focusable or focused, whatever the widget's own focus state.
QAccessible::State CoachMarkAccessible::state() const {
    QAccessible::State st = openState(QAccessibleWidget::state(), isOpen());
    st.focusable = false;
    st.focused = false;
    return st;
}

QStringList CoachMarkAccessible::actionNames() const {
    if (!dismissAllowed()) return {};
    return withDismiss(QAccessibleWidget::actionNames());
}

QString CoachMarkAccessible::localizedActionName(const QString& name) const {
    return name == dismissActionName() ? dismissLabel() : QAccessibleWidget::localizedActionName(name);
}

QString CoachMarkAccessible::localizedActionDescription(const QString& name) const {
    if (name == dismissActionName())
        return QCoreApplication::translate("TransientSurfaceAccessibility", "Closes the help surface");
    return QAccessibleWidget::localizedActionDescription(name);
}

void CoachMarkAccessible::doAction(const QString& name) {
    if (name == dismissActionName() && dismissAllowed()) {
        // Calls the coach mark's "close" slot synchronously by name. When dismissal is not
        // allowed, the name falls through to the base doAction instead.
        QMetaObject::invokeMethod(widget(), "close", Qt::DirectConnection);
        return;
    }
    QAccessibleWidget::doAction(name);
}

QStringList CoachMarkAccessible::keyBindingsForAction(const QString& name) const {
    if (name == dismissActionName() && dismissAllowed()) return {QStringLiteral("Escape")};
    return QAccessibleWidget::keyBindingsForAction(name);
}

// The key is ignored. The coach-mark name is tested first, so an object that matches both checks
// gets CoachMarkAccessible. Returning nullptr for other objects leaves them to other factories.
QAccessibleInterface* popupAccessibleFactory(const QString&, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (object->inherits(kCoachMarkClass)) return new CoachMarkAccessible(widget, QAccessible::HelpBalloon);
    if (qobject_cast<Popup*>(object)) return new PopupAccessible(widget, QAccessible::Pane);
    return nullptr;
}

void installPopupAccessibleFactory() {
    accessibility::detail::installAccessibleFactoryOnce<&popupAccessibleFactory>();
}

// The change mask flags invisible and active, the bits openState flips. Modal is flagged only for
// modal popups, since state() reports modal only while open. ActionChanged is sent because the
// action list empties on close.
void notifyPopupOpenChanged(QObject* object, bool open) {
    if (!object) return;
    QAccessible::State changes;
    changes.invisible = true;
    changes.active = true;
    if (auto* p = qobject_cast<Popup*>(object); p && p->isModal()) changes.modal = true;
    accessibility::detail::notifyStateChanged(object, changes);
    accessibility::detail::notifyAccessibleEvent(object, QAccessible::ActionChanged);
    if (object->inherits(kTeachingTipClass))
        accessibility::detail::notifyAccessibleEvent(
            object, open ? QAccessible::ContextHelpStart : QAccessible::ContextHelpEnd);
}

// Nothing is sent while closed, because a closed popup's action list is empty either way.
void notifyPopupActionsChanged(Popup* popup) {
    if (popup && popup->isOpen()) accessibility::detail::notifyAccessibleEvent(popup, QAccessible::ActionChanged);
}

// Only while open, because state() reports modal as false for a closed popup.
void notifyPopupModalChanged(Popup* popup) {
    if (!popup || !popup->isOpen()) return;
    QAccessible::State changes;
    changes.modal = true;
    accessibility::detail::notifyStateChanged(popup, changes);
}

// Unlike generic popups, every coach mark gets context-help start/end events, and an Alert is
// added only on opening.
void notifyCoachMarkOpenChanged(QObject* object, bool open) {
    if (!object) return;
    QAccessible::State changes;
    changes.invisible = true;
    changes.active = true;
    accessibility::detail::notifyStateChanged(object, changes);
    accessibility::detail::notifyAccessibleEvent(object, QAccessible::ActionChanged);
    accessibility::detail::notifyAccessibleEvent(object,
                                                 open ? QAccessible::ContextHelpStart : QAccessible::ContextHelpEnd);
    if (open) accessibility::detail::notifyAccessibleEvent(object, QAccessible::Alert);
}

}  // namespace fluent::dialogs_flyouts::detail
