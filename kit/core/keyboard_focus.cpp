/*
 * Tracks whether the user works by keyboard, and walks the focus chain for Tab stops.
 * InputDeviceTracker, a filter on the application, records the last key or pointer input for
 * lastInputWasKeyboard and KeyboardFocusCue. parkFocusPlace moves the focus from a control to its
 * surface and leaves a FocusPlace child on the control. When that control is shown or enabled
 * again, the place gives the focus back on the next turn if nothing else took it, then deletes
 * itself. The remaining functions find, cycle and test Tab stops within a container or focus
 * surface.
 */
#include "kit/core/keyboard_focus.h"

#include <QApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace fluent {

namespace {

// Watches every key and pointer press of the application; installed once.
class InputDeviceTracker : public QObject {
public:
    static InputDeviceTracker& instance() {
        static auto* tracker = new InputDeviceTracker;
        return *tracker;
    }
    bool keyboard() const { return m_keyboard; }

    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress:
                m_keyboard = true;
                break;
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
            // Wheel and tablet input also count as pointer input here, unlike in
            // KeyboardFocusCue::observe.
            case QEvent::Wheel:
            case QEvent::TouchBegin:
            case QEvent::TabletPress:
                m_keyboard = false;
                break;
            default:
                break;
        }
        return false;
    }

private:
    InputDeviceTracker() {
        if (QCoreApplication* app = QCoreApplication::instance()) {
            setParent(app);
            app->installEventFilter(this);
        }
    }
    bool m_keyboard = false;
};

// Object name that marks a kept place; placeOn finds places by it, and cancel() clears it.
constexpr char kPlaceName[] = "_fluent_focusPlace";

// A control's place on its surface, given back once, on the next turn after
// the control is shown and enabled again.
class FocusPlace : public QObject {
public:
    // Parented to the control, so the place is destroyed along with the control.
    FocusPlace(QWidget* control, QWidget* surface) : QObject(control), m_control(control), m_surface(surface) {
        setObjectName(QLatin1String(kPlaceName));
        control->installEventFilter(this);
    }

    QWidget* control() const { return m_control; }
    QWidget* surface() const { return m_surface; }
    bool kept() const { return !objectName().isEmpty(); }

    void cancel() {
        setObjectName(QString());
        m_control->removeEventFilter(this);
        // Deleted later, since cancel can run from the place's own filter or timer.
        deleteLater();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool back = event->type() == QEvent::EnabledChange || event->type() == QEvent::Show;
        if (watched != m_control || !back || !kept()) return false;
        // The guard covers a place cancelled and deleted before the timer fires. The timer's
        // context is the control, so if the control is deleted the call is dropped.
        const QPointer<FocusPlace> self = this;
        // A refresh shows and enables a control in separate steps: ask once both are done.
        QTimer::singleShot(0, m_control, [self] {
            if (!self || !self->kept()) return;
            QWidget* control = self->m_control;
            if (!control->isEnabled() || !control->isVisible()) return;
            // Asked of the window, active or not: another window's focus is no
            // claim on this one's. A focus on a control is the user's choice.
            QWidget* focus = control->window()->focusWidget();
            // For example, focus still on the surface, where parkFocusPlace left it, counts as
            // unclaimed; focus on another control does not.
            const bool unclaimed = !focus || focus == self->m_surface || focus == control->window();
            // A program's move: no scroll, and the ring only for a keyboard user.
            if (unclaimed) control->setFocus(Qt::OtherFocusReason);
            // The focus is given back at most once, whether or not it moved. self is checked again
            // because setFocus runs other code.
            if (self) self->cancel();
        });
        return false;
    }

private:
    QWidget* m_control;
    QPointer<QWidget> m_surface;
};

FocusPlace* placeOn(QWidget* surface) {
    // Searches every descendant of the surface, since places sit on controls inside it.
    for (QObject* found : surface->findChildren<QObject*>(QLatin1String(kPlaceName)))
        if (auto* place = dynamic_cast<FocusPlace*>(found); place && place->kept() && place->surface() == surface)
            return place;
    return nullptr;
}

}  // namespace

bool isTabStop(const QWidget* container, const QWidget* w) {
    // Requires a strict descendant that is visible relative to the container, enabled, and has a
    // focus policy that includes Tab.
    return container && w && w != container && container->isAncestorOf(w) && w->isVisibleTo(container) &&
           w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
}

bool lastInputWasKeyboard() {
    return InputDeviceTracker::instance().keyboard();
}

KeyboardFocusCue::KeyboardFocusCue() {
    InputDeviceTracker::instance();
}

// Returns true only when the state flips: a second KeyPress while already active gives false.
bool KeyboardFocusCue::observe(const QEvent* event) {
    bool next = m_active;
    switch (event->type()) {
        case QEvent::FocusIn:
            switch (static_cast<const QFocusEvent*>(event)->reason()) {
                case Qt::TabFocusReason:
                case Qt::BacktabFocusReason:
                case Qt::ShortcutFocusReason:
                case Qt::MenuBarFocusReason:
                    next = true;
                    break;
                case Qt::MouseFocusReason:
                    next = false;
                    break;
                default:
                    next = lastInputWasKeyboard();
                    break;
            }
            break;
        case QEvent::KeyPress:
            next = true;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
            next = false;
            break;
        default:
            break;
    }
    if (next == m_active) return false;
    m_active = next;
    return true;
}

QWidget* firstTabStop(QWidget* container) {
    if (!container) return nullptr;
    // Makes one lap of the focus chain from the container, ending back at the container or at
    // null.
    for (QWidget* w = container->nextInFocusChain(); w && w != container; w = w->nextInFocusChain())
        if (isTabStop(container, w)) return w;
    return nullptr;
}

bool cycleFocusWithin(QWidget* container, bool next) {
    QWidget* start = container->focusWidget();
    // If the focus widget lies outside the container, the walk starts at the container.
    if (!start || !container->isAncestorOf(start)) start = container;
    for (QWidget* w = start;;) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        // A full lap with no Tab stop returns false and leaves the focus where it is.
        if (!w || w == start) break;
        if (isTabStop(container, w)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
}

bool holdsFocus(const QWidget* control) {
    const QWidget* focus = control->window()->focusWidget();
    return control->hasFocus() || (focus && (focus == control || control->isAncestorOf(focus)));
}

QWidget* focusSurface(QWidget* control) {
    if (!control) return nullptr;
    for (QWidget* up = control->parentWidget(); up; up = up->parentWidget())
        if (up->isWindow() || qobject_cast<QDialog*>(up)) return up;
    return control->window();
}

QWidget* nextTabStopAfter(QWidget* control) {
    QWidget* surface = focusSurface(control);
    if (!surface || surface == control) return nullptr;
    for (QWidget* w = control->nextInFocusChain(); w && w != control; w = w->nextInFocusChain()) {
        // Skips the control's own descendants, widgets that hand their focus to a proxy, and
        // widgets on another surface.
        if (control->isAncestorOf(w) || w->focusProxy() || focusSurface(w) != surface) continue;
        if (isTabStop(surface, w)) return w;
    }
    return nullptr;
}

void parkFocusPlace(QWidget* control) {
    QWidget* surface = focusSurface(control);
    if (!surface || !holdsFocus(control)) return;
    // One place per surface: a newer park cancels the older one.
    if (FocusPlace* older = placeOn(surface)) older->cancel();
    new FocusPlace(control, surface);
    // Parked on the surface itself, not cleared: a window that comes back to
    // the front with no focus widget hands the focus to its first Tab stop,
    // and the place would be lost.
    if (surface != control) surface->setFocus(Qt::OtherFocusReason);
    // Covers a control that is its own surface, and a surface that did not take the focus.
    if (control->window()->focusWidget() == control) control->clearFocus();
}

QWidget* parkedFocusPlace(QWidget* surface) {
    if (!surface) return nullptr;
    FocusPlace* place = placeOn(surface);
    return place ? place->control() : nullptr;
}

bool focusIfAble(QWidget* target, Qt::FocusReason reason) {
    // Hidden, disabled or NoFocus targets are left alone, and the call returns false.
    if (!target || !target->isVisible() || !target->isEnabled() || target->focusPolicy() == Qt::NoFocus) return false;
    target->setFocus(reason);
    return true;
}

bool isSelfOrDescendant(const QWidget* container, const QWidget* widget) {
    return container && widget && (widget == container || container->isAncestorOf(widget));
}

}  // namespace fluent
