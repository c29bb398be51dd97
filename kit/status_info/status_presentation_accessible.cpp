/*
 * Exposes info bars and shimmers to assistive technology. A factory gives each widget its own
 * QAccessibleWidget subclass, which reports a name, description and state, plus a dismiss action
 * for info bars, all read from the widget's current properties. Free helpers build the spoken
 * texts. The notify* functions are called after a bar or shimmer property changes and send the
 * state, reorder, name or announcement events that make screen readers refresh. An info bar's
 * accessible children are rebuilt from its visible action widget and close button on every query,
 * so nothing is cached between calls.
 */
#include "kit/status_info/status_presentation_accessible.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <functional>

#include "kit/accessibility/accessibility_compat.h"
#include "kit/accessibility/accessible_events.h"
#include "kit/accessibility/accessible_factory.h"
#include "kit/status_info/info_bar.h"
#include "kit/status_info/shimmer.h"

namespace fluent::status_info::detail {

namespace {

namespace events = accessibility::detail;
namespace compat = accessibility::compat;
using Severity = InfoBar::InfoBarSeverity;

// Every string in this file is translated under the one "StatusPresentationAccessibility" context,
// whichever class uses it.
QString tr(const char* text) {
    return QCoreApplication::translate("StatusPresentationAccessibility", text);
}

// Only direct children named "InfoBarCloseButton" count; a null bar or a bar without such a child
// yields null.
QAbstractButton* closeButtonOf(const InfoBar* bar) {
    return bar ? bar->findChild<QAbstractButton*>(QStringLiteral("InfoBarCloseButton"), Qt::FindDirectChildrenOnly)
               : nullptr;
}

// The state set holds only the flags the callback marks; they tell readers which states may have
// changed, and readers then fetch the new values from state().
void notifyStates(QObject* object, const std::function<void(QAccessible::State&)>& mark) {
    if (!object) return;
    QAccessible::State changes;
    mark(changes);
    events::notifyStateChanged(object, changes);
}

}  // namespace

// ----- texts

const QString& dismissActionName() {
    // Built once, so every caller compares against the same string.
    static const QString name = QStringLiteral("dismiss");
    return name;
}

QString dismissNotificationText() {
    return tr("Dismiss notification");
}

// Title and message are joined with ": " only when both are present; e.g. title "Saved" and
// message "2 files" give "Saved: 2 files". Either one alone is returned unchanged, and both empty
// give an empty string.
QString infoBarText(const InfoBar* infoBar) {
    if (!infoBar) return {};
    const QString title = infoBar->title(), message = infoBar->message();
    if (title.isEmpty()) return message;
    if (message.isEmpty()) return title;
    return title + QStringLiteral(": ") + message;
}

// A value outside the four severities leaves the switch without a match and gives an empty string.
QString infoBarSeverityName(int severity) {
    switch (Severity(severity)) {
        case Severity::Informational:
            return tr("Informational");
        case Severity::Success:
            return tr("Success");
        case Severity::Warning:
            return tr("Warning");
        case Severity::Error:
            return tr("Error");
    }
    return {};
}

// E.g. Warning with text "Disk low" gives "Warning: Disk low"; with no text only the severity name
// remains.
QString infoBarAnnouncementText(const InfoBar* infoBar) {
    if (!infoBar) return {};
    const QString severity = infoBarSeverityName(int(infoBar->severity()));
    const QString text = infoBarText(infoBar);
    return text.isEmpty() ? severity : severity + QStringLiteral(": ") + text;
}

// ----- info bar

InfoBarAccessible::InfoBarAccessible(InfoBar* infoBar) : QAccessibleWidget(infoBar, QAccessible::Notification) {}

InfoBar* InfoBarAccessible::infoBar() const {
    return qobject_cast<InfoBar*>(object());
}

// A closed bar reports no children. The order is action widget, then close button, and child(),
// indexOfChild() and childAt() all depend on it.
QList<QWidget*> InfoBarAccessible::children() const {
    const InfoBar* bar = infoBar();
    if (!bar || !bar->isOpen()) return {};
    QList<QWidget*> out;
    if (QWidget* action = bar->actionWidget(); action && action->isVisible()) out.append(action);
    if (QWidget* close = closeButtonOf(bar); close && close->isVisible()) out.append(close);
    return out;
}

int InfoBarAccessible::childCount() const {
    return int(children().size());
}

// Rebuilds the list on each call; an index outside it gives null.
QAccessibleInterface* InfoBarAccessible::child(int index) const {
    const QList<QWidget*> list = children();
    return index >= 0 && index < list.size() ? QAccessible::queryAccessibleInterface(list.at(index)) : nullptr;
}

int InfoBarAccessible::indexOfChild(const QAccessibleInterface* child) const {
    // The list holds only widgets, so a non-widget object is rejected before the static_cast.
    if (!child || !child->object() || !child->object()->isWidgetType()) return -1;
    return int(children().indexOf(static_cast<QWidget*>(child->object())));
}

QAccessibleInterface* InfoBarAccessible::childAt(int x, int y) const {
    const QList<QWidget*> list = children();
    // Scans back to front, so where rects overlap the close button is chosen over the action
    // widget.
    for (auto it = list.crbegin(); it != list.crend(); ++it) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(*it);
        if (iface && iface->rect().contains(x, y)) return iface;
    }
    return nullptr;
}

QAccessibleInterface* InfoBarAccessible::focusChild() const {
    const QWidget* focus = QApplication::focusWidget();
    if (!focus) return nullptr;
    // Matches the child that holds the focus or contains the focused widget, so a focused widget
    // inside the action widget reports the action widget.
    for (QWidget* c : children()) {
        if (c == focus || c->isAncestorOf(focus)) return QAccessible::queryAccessibleInterface(c);
    }
    return nullptr;
}

// A name or description the owner set explicitly wins; only an empty one is filled from the bar's
// text or severity name.
QString InfoBarAccessible::text(QAccessible::Text kind) const {
    const QString base = QAccessibleWidget::text(kind);
    const InfoBar* bar = infoBar();
    if (!base.isEmpty() || !bar) return base;
    if (kind == QAccessible::Name) return infoBarText(bar);
    if (kind == QAccessible::Description) return infoBarSeverityName(int(bar->severity()));
    return base;
}

// A closed bar reads as invisible and offscreen whatever the widget reports, and the bar itself
// never claims focus, only its children can.
QAccessible::State InfoBarAccessible::state() const {
    QAccessible::State st = QAccessibleWidget::state();
    const InfoBar* bar = infoBar();
    const bool open = bar && bar->isOpen();
    st.active = open;
    st.invisible = !open || st.invisible;
    st.offscreen = !open || st.offscreen;
    st.focusable = false;
    st.focused = false;
    return st;
}

// Dismiss is offered only while the bar is open, enabled and closable.
bool InfoBarAccessible::canDismiss() const {
    const InfoBar* bar = infoBar();
    return bar && bar->isOpen() && bar->isEnabled() && bar->isClosable();
}

QStringList InfoBarAccessible::actionNames() const {
    return canDismiss() ? QStringList{dismissActionName()} : QStringList{};
}

QString InfoBarAccessible::localizedActionName(const QString& name) const {
    if (name == dismissActionName()) return tr("Dismiss");
    return QAccessibleActionInterface::localizedActionName(name);
}

QString InfoBarAccessible::localizedActionDescription(const QString& name) const {
    if (name == dismissActionName()) return tr("Dismisses the notification");
    return QAccessibleActionInterface::localizedActionDescription(name);
}

// Dismissal clicks the close button, so it takes the same path as a mouse click; with no button
// nothing happens.
void InfoBarAccessible::doAction(const QString& name) {
    if (name != dismissActionName() || !canDismiss()) return;
    if (QAbstractButton* close = closeButtonOf(infoBar())) close->click();
}

// ----- shimmer

ShimmerAccessible::ShimmerAccessible(Shimmer* shimmer) : QAccessibleWidget(shimmer, QAccessible::Animation) {}

QString ShimmerAccessible::text(QAccessible::Text kind) const {
    const QString base = QAccessibleWidget::text(kind);
    if (!base.isEmpty()) return base;
    if (kind == QAccessible::Name) return tr("Loading");
    if (kind == QAccessible::Description) return tr("Content is loading");
    return base;
}

// Busy needs the shimmer active and enabled. Animated follows isAnimating alone, and an inactive
// shimmer reads as invisible.
QAccessible::State ShimmerAccessible::state() const {
    QAccessible::State st = QAccessibleWidget::state();
    const auto* shimmer = qobject_cast<Shimmer*>(object());
    const bool active = shimmer && shimmer->active();
    st.busy = active && shimmer->isEnabled();
    st.animated = shimmer && shimmer->isAnimating();
    st.invisible = !active || st.invisible;
    st.focusable = false;
    st.focused = false;
    st.readOnly = true;
    return st;
}

QStringList ShimmerAccessible::actionNames() const {
    return {};
}

// ----- factory

QAccessibleInterface* statusPresentationAccessibleFactory(const QString&, QObject* object) {
    // Any other object gets null, so Qt moves on to its other factories.
    if (auto* bar = qobject_cast<InfoBar*>(object)) return new InfoBarAccessible(bar);
    if (auto* shimmer = qobject_cast<Shimmer*>(object)) return new ShimmerAccessible(shimmer);
    return nullptr;
}

void installStatusPresentationAccessibleFactory() {
    events::installAccessibleFactoryOnce<&statusPresentationAccessibleFactory>();
}

// ----- notifications

bool announceInfoBar(InfoBar* infoBar) {
    // Returns false without posting when the bar is closed, hidden or has no text. Error severity
    // is announced assertively, which interrupts speech, and every other severity politely.
    if (!infoBar || !infoBar->isOpen() || !infoBar->isVisible()) return false;
    const QString text = infoBarAnnouncementText(infoBar);
    if (text.isEmpty()) return false;
    compat::AnnouncementEvent event(infoBar, text);
    event.setPoliteness(infoBar->severity() == Severity::Error ? compat::AnnouncementPoliteness::Assertive
                                                               : compat::AnnouncementPoliteness::Polite);
    events::postAccessibleEvent(&event);
    return true;
}

void notifyInfoBarTextChanged(InfoBar* infoBar) {
    if (!infoBar) return;
    // A name change is sent only while the accessible name is derived from the text, that is, when
    // no explicit name is set.
    if (infoBar->accessibleName().isEmpty()) events::notifyAccessibleEvent(infoBar, QAccessible::NameChanged);
    announceInfoBar(infoBar);
}

void notifyInfoBarClosableChanged(InfoBar* infoBar) {
    // A closed bar has no children and no actions, so there is nothing to report.
    if (!infoBar || !infoBar->isOpen()) return;
    events::notifyAccessibleEvent(infoBar, QAccessible::ActionChanged);
    events::notifyObjectReorder(infoBar);
}

void notifyInfoBarEnabledChanged(InfoBar* infoBar) {
    if (!infoBar) return;
    // Enabling changes both the disabled state and whether dismiss is offered, which is why
    // ActionChanged follows when open.
    notifyStates(infoBar, [](QAccessible::State& s) { s.disabled = true; });
    if (infoBar->isOpen()) events::notifyAccessibleEvent(infoBar, QAccessible::ActionChanged);
}

void notifyInfoBarOpenChanged(InfoBar* infoBar) {
    if (!infoBar) return;
    // Opening or closing can flip all three flags, and the dismiss action and the child list both
    // depend on the open state, so both are refreshed.
    notifyStates(infoBar, [](QAccessible::State& s) {
        s.active = true;
        s.invisible = true;
        s.offscreen = true;
    });
    events::notifyAccessibleEvent(infoBar, QAccessible::ActionChanged);
    events::notifyObjectReorder(infoBar);
    // Before Qt 6.8 no platform bridge speaks announcements; the bar's name (its
    // text unless the owner named it) reaches screen readers through a name change.
    if (announceInfoBar(infoBar) && !compat::kQtSpeaksAnnouncements)
        events::notifyAccessibleEvent(infoBar, QAccessible::NameChanged);
}

void notifyInfoBarSeverityChanged(InfoBar* infoBar) {
    if (!infoBar) return;
    // As with the name, the change is sent only while the description comes from the severity.
    if (infoBar->accessibleDescription().isEmpty())
        events::notifyAccessibleEvent(infoBar, QAccessible::DescriptionChanged);
    announceInfoBar(infoBar);
}

void notifyInfoBarActionWidgetChanged(InfoBar* infoBar) {
    // The action widget is one of the bar's children, so replacing it changes the child list.
    if (infoBar && infoBar->isOpen()) events::notifyObjectReorder(infoBar);
}

void notifyShimmerActiveChanged(Shimmer* shimmer) {
    // Activity feeds busy and invisible. Animated is marked as well, since it may change along
    // with activity.
    notifyStates(shimmer, [](QAccessible::State& s) {
        s.busy = true;
        s.animated = true;
        s.invisible = true;
    });
}

void notifyShimmerAnimatedChanged(Shimmer* shimmer) {
    // Only the animated state depends on whether the shimmer is animating.
    notifyStates(shimmer, [](QAccessible::State& s) { s.animated = true; });
}

void notifyShimmerBusyChanged(Shimmer* shimmer) {
    // Busy depends on being enabled; animated is marked with it as a precaution.
    notifyStates(shimmer, [](QAccessible::State& s) {
        s.busy = true;
        s.animated = true;
    });
}

}  // namespace fluent::status_info::detail
