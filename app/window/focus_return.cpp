#include "app/window/focus_return.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace tovask::ui {

namespace {

constexpr char kReturnName[] = "focusReturn";

// Gives the focus back once, on the next turn after the control is enabled.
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
        if (watched == m_control && event->type() == QEvent::EnabledChange && m_control->isEnabled()) {
            const QPointer<QWidget> control = m_control;
            QTimer::singleShot(0, control, [control] {
                // Asked of the window, active or not: another window's focus is no claim on this one's.
                QWidget* focus = control->window()->focusWidget();
                const bool unclaimed = !focus || focus == control->window();
                if (unclaimed && control->isVisible() && control->isEnabled()) control->setFocus(Qt::OtherFocusReason);
            });
            cancel();
        }
        return false;
    }

private:
    QWidget* m_control;
};

}  // namespace

void disableKeepingFocusPlace(QWidget* control) {
    if (!control) return;
    // Qt moves the focus on from the window's focus widget even while the
    // window is not active, so that is the focus to keep in place.
    QWidget* window = control->window();
    const bool holdsFocus = control->hasFocus() || window->focusWidget() == control;
    // Once parked the control holds the focus no more, so a refresh that
    // disables it again leaves the place as it is.
    if (holdsFocus) {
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
    control->setEnabled(false);
}

void setEnabledKeepingFocusPlace(QWidget* control, bool enabled) {
    if (!control) return;
    if (enabled)
        control->setEnabled(true);
    else
        disableKeepingFocusPlace(control);
}

}  // namespace tovask::ui
