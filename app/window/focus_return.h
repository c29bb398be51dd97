#pragma once

// A control that the keyboard's focus is on can go out of reach: disabled or
// hidden. Qt then hands the focus to the next control, and a scrolling page
// jumps to it. Which is right depends on why the control went:
// - The window's own work (an operation, a check) takes it away for a while:
//   the control lets go of the focus without passing it on (the place is
//   parked on the window) and takes it back once it is shown and enabled
//   again, unless the user has put the focus elsewhere meanwhile.
// - What the window shows changed, with no work of the window running: the
//   control may stay out of reach for good, so the focus moves on to the next
//   stop, as Tab would take it there.

class QWidget;

namespace tovask::ui {

enum class FocusLoss { WindowWork, StateChange };

void disableKeepingFocusPlace(QWidget* control);
// For a control whose state a refresh sets again and again.
void setEnabledKeepingFocusPlace(QWidget* control, bool enabled, FocusLoss why = FocusLoss::WindowWork);
void setVisibleKeepingFocusPlace(QWidget* control, bool visible, FocusLoss why = FocusLoss::WindowWork);

// What the window shows makes the control no stop by other means (a line that
// had a message to read): a focus it holds moves on to the next stop.
void passFocusOn(QWidget* control);

// The loss a refresh reports for a control that the window's work or its state
// may take away: the work, while it runs.
inline FocusLoss focusLossWhile(bool windowWorking) {
    return windowWorking ? FocusLoss::WindowWork : FocusLoss::StateChange;
}

}  // namespace tovask::ui
