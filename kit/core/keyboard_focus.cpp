#include "kit/core/keyboard_focus.h"

#include <QApplication>
#include <QFocusEvent>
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

bool isTabStop(const QWidget* container, const QWidget* w) {
    return w && w != container && container->isAncestorOf(w) && w->isVisibleTo(container) && w->isEnabled() &&
           (w->focusPolicy() & Qt::TabFocus);
}

}  // namespace

bool lastInputWasKeyboard() {
    return InputDeviceTracker::instance().keyboard();
}

KeyboardFocusCue::KeyboardFocusCue() {
    InputDeviceTracker::instance();
}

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
    for (QWidget* w = container->nextInFocusChain(); w && w != container; w = w->nextInFocusChain())
        if (isTabStop(container, w)) return w;
    return nullptr;
}

bool cycleFocusWithin(QWidget* container, bool next) {
    QWidget* start = container->focusWidget();
    if (!start || !container->isAncestorOf(start)) start = container;
    for (QWidget* w = start;;) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == start) break;
        if (isTabStop(container, w)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
}

bool focusIfAble(QWidget* target, Qt::FocusReason reason) {
    if (!target || !target->isVisible() || !target->isEnabled() || target->focusPolicy() == Qt::NoFocus) return false;
    target->setFocus(reason);
    return true;
}

bool isSelfOrDescendant(const QWidget* container, const QWidget* widget) {
    return container && widget && (widget == container || container->isAncestorOf(widget));
}

}  // namespace fluent
