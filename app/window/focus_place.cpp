#include "app/window/focus_place.h"

#include <QWidget>

#include "kit/core/keyboard_focus.h"

namespace tovask::ui {

namespace {

// Once parked, the control holds the focus no more, so a refresh that takes
// it away again leaves the place as it is.
void letGoOfFocus(QWidget* control, FocusLoss why) {
    if (!fluent::holdsFocus(control)) return;
    if (why == FocusLoss::StateChange) {
        if (QWidget* next = fluent::nextTabStopAfter(control)) {
            // As Tab would: the page follows, and the ring shows for a keyboard user.
            next->setFocus(fluent::lastInputWasKeyboard() ? Qt::TabFocusReason : Qt::OtherFocusReason);
            return;
        }
    }
    fluent::parkFocusPlace(control);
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
