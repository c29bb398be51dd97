#include "app/window/focus_return.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace tovask::ui {

namespace {

constexpr char kPending[] = "focusReturnPending";

// Gives the focus back once, on the next turn after the control is enabled.
class FocusReturn : public QObject {
public:
    explicit FocusReturn(QWidget* control) : QObject(control), m_control(control) { control->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_control && event->type() == QEvent::EnabledChange && m_control->isEnabled()) {
            const QPointer<QWidget> control = m_control;
            QTimer::singleShot(0, control, [control] {
                // Asked of the window, active or not: another window's focus is no claim on this one's.
                QWidget* focus = control->window()->focusWidget();
                const bool unclaimed = !focus || focus == control->window();
                if (unclaimed && control->isVisible() && control->isEnabled()) control->setFocus(Qt::OtherFocusReason);
            });
            m_control->setProperty(kPending, false);
            m_control->removeEventFilter(this);
            deleteLater();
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
    const bool holdsFocus = control->hasFocus() || control->window()->focusWidget() == control;
    if (holdsFocus && !control->property(kPending).toBool()) {
        control->setProperty(kPending, true);
        new FocusReturn(control);
        control->clearFocus();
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
