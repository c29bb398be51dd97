#pragma once

// A scrolling page or dialog body that keeps in view what the user is on: the
// control the keyboard moves to, a message shown beside it, a section opened
// below its switch. One rule brings anything into view: the least move that
// shows it whole, 12 px from the view's edge (its top, when it is taller than
// the view); going up to something the page's top shows too, the page goes to
// its top, heading and all; and a focused control that shows whole stays whole.

class QScrollArea;
class QWidget;

namespace tovask::ui {

// On the next turn of the event loop, scrolls the nearest enclosing scroll area
// so that the stretch from `first` down to `last` (siblings or cousins in one
// scroll area; `first` alone when null) shows by the rule above. Nothing moves
// when it already shows whole; dropped when either widget is gone first.
void bringIntoView(QWidget* first, QWidget* last = nullptr);

// From now on, every control inside the area that the keyboard moves the focus
// to (Tab and Shift+Tab, also wrapping round from outside the area, or a
// shortcut) is brought into view at once. Focus that the program gives, a
// click, or an activation never scrolls the area.
void keepFocusInView(QScrollArea* area);

}  // namespace tovask::ui
