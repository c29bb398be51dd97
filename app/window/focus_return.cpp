#include "app/window/focus_return.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "kit/core/keyboard_focus.h"

namespace tovask::ui {

namespace {

constexpr char kReturnName[] = "focusReturn";

// Gives the focus back once, on the next turn after the control is shown and
// enabled again.
class FocusReturn : public QObject {
public:
    explicit FocusReturn(QWidget* control) : QObject(control), m_control(control) {
        setObjectName(QLatin1String(kReturnName));
        control->installEventFilter(this);
    }

    // The user acted on another control since: only the latest place is kept.
    void cancel() {
        setObjectName(QString());
        m_control->removeEventFilter(this);
        deleteLater();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool back = event->type() == QEvent::EnabledChange || event->type() == QEvent::Show;
        if (watched != m_control || !back || objectName().isEmpty()) return false;
        const QPointer<QWidget> control = m_control;
        const QPointer<FocusReturn> self = this;
        // A refresh shows and enables a control in separate steps: ask once both are done.
        QTimer::singleShot(0, control, [control, self] {
            if (!self || self->objectName().isEmpty() || !control->isEnabled() || !control->isVisible()) return;
            // Asked of the window, active or not: another window's focus is no claim on this one's.
            QWidget* focus = control->window()->focusWidget();
            const bool unclaimed = !focus || focus == control->window();
            if (unclaimed) control->setFocus(Qt::OtherFocusReason);
            self->cancel();
        });
        return false;
    }

private:
    QWidget* m_control;
};

bool holdsFocus(QWidget* control) {
    QWidget* focus = control->window()->focusWidget();
    return control->hasFocus() || (focus && (focus == control || control->isAncestorOf(focus)));
}

// The stop Tab goes to from the control, in its window, skipping what is
// inside it; null when there is none.
QWidget* nextStopAfter(QWidget* control) {
    QWidget* window = control->window();
    for (QWidget* w = control->nextInFocusChain(); w && w != control; w = w->nextInFocusChain()) {
        if (w == window || w->window() != window || control->isAncestorOf(w)) continue;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(window) && !w->focusProxy()) return w;
    }
    return nullptr;
}

void parkFocus(QWidget* control) {
    QWidget* window = control->window();
    for (QObject* older : window->findChildren<QObject*>(QLatin1String(kReturnName)))
        if (auto* place = dynamic_cast<FocusReturn*>(older)) place->cancel();
    new FocusReturn(control);
    // Parked on the window itself, not cleared: a window that comes back
    // to the front with no focus widget hands the focus to its first Tab
    // stop, and the place would be lost. The window holds Tab stops, so
    // it shows no ring, and Tab goes on from the top.
    if (window != control) window->setFocus(Qt::OtherFocusReason);
    if (window->focusWidget() == control) control->clearFocus();
}

// Once parked, the control holds the focus no more, so a refresh that takes
// it away again leaves the place as it is.
void letGoOfFocus(QWidget* control, FocusLoss why) {
    if (!holdsFocus(control)) return;
    if (why == FocusLoss::StateChange) {
        if (QWidget* next = nextStopAfter(control)) {
            // As Tab would: the page follows, and the ring shows for a keyboard user.
            next->setFocus(fluent::lastInputWasKeyboard() ? Qt::TabFocusReason : Qt::OtherFocusReason);
            return;
        }
    }
    parkFocus(control);
}

}  // namespace

void disableKeepingFocusPlace(QWidget* control) {
    setEnabledKeepingFocusPlace(control, false);
}

void setEnabledKeepingFocusPlace(QWidget* control, bool enabled, FocusLoss why) {
    if (!control) return;
    if (!enabled) letGoOfFocus(control, why);
    control->setEnabled(enabled);
}

void passFocusOn(QWidget* control) {
    if (control) letGoOfFocus(control, FocusLoss::StateChange);
}

void setVisibleKeepingFocusPlace(QWidget* control, bool visible, FocusLoss why) {
    if (!control) return;
    if (!visible && !control->isHidden()) letGoOfFocus(control, why);
    control->setVisible(visible);
}

}  // namespace tovask::ui
