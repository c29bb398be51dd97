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
    explicit FocusReturn(QWidget* control) : QObject(control), m_control(control) {
        control->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_control && event->type() == QEvent::EnabledChange && m_control->isEnabled()) {
            const QPointer<QWidget> control = m_control;
            QTimer::singleShot(0, control, [control] {
                QWidget* focus = QApplication::focusWidget();
                const bool unclaimed = !focus || focus == control->window();
                if (unclaimed && control->isVisible() && control->isEnabled())
                    control->setFocus(Qt::OtherFocusReason);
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
    if (control->hasFocus() && !control->property(kPending).toBool()) {
        control->setProperty(kPending, true);
        new FocusReturn(control);
        control->clearFocus();
    }
    control->setEnabled(false);
}

}  // namespace tovask::ui
