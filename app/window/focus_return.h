#pragma once

// Disabling the control that has the keyboard focus makes Qt hand the focus
// to the next control, and a scrolling page then jumps to it. A control
// disabled through this keeps the page where it is: it lets go of the focus
// without passing it on, and takes it back when it is enabled again (unless
// the user has put the focus elsewhere meanwhile).

class QWidget;

namespace tovask::ui {

void disableKeepingFocusPlace(QWidget* control);
// For a control whose enabled state a refresh sets again and again.
void setEnabledKeepingFocusPlace(QWidget* control, bool enabled);

}  // namespace tovask::ui
