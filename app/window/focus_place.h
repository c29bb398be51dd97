#pragma once

// A control that the keyboard's focus is on can go out of reach: disabled or
// hidden. Qt then hands the focus to the next control, and a scrolling page
// jumps to it. Which is right depends on why the control went:
// - The work of the window or of a dialog (an operation, a check, a download)
//   takes it away for a while: its place is kept on the surface that holds it
//   (the dialog, for a control inside one) and it takes the focus back once it
//   is shown and enabled again, unless the user has put the focus elsewhere
//   meanwhile.
// - What the window shows changed, with no work running: the control may stay
//   out of reach for good, so the focus moves on to the next stop, as Tab would
//   take it there (the page follows and the ring shows for a keyboard user).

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
