#pragma once

// A scrolling page or dialog body that keeps in view what the user is on: the
// control the keyboard moves to, a message shown beside it, a section opened
// below its switch.

class QScrollArea;
class QWidget;

namespace tovask::ui {

// On the next turn of the event loop, scrolls the nearest enclosing scroll
// area so that the widget is visible (dropped when the widget is gone first).
void scrollIntoView(QWidget* widget);

// On the next turn, shows the stretch of the page from `first` down to `last`
// (siblings or cousins in one scroll area) without cutting anything above it:
// nothing moves when it already shows; the page goes to its top when the
// stretch shows from there; otherwise `first` goes to the top edge.
void revealFromTop(QWidget* first, QWidget* last);

// On the next turn, scrolls the widget into view, but only so far that the
// focused control stays whole in view (12 px from the edge, or as near as it
// already was): a message shown beside it never takes it out of sight.
void revealBesideFocus(QWidget* widget);

// From now on, every control inside the area that the keyboard moves the focus
// to (Tab and Shift+Tab, also wrapping round from outside the area, or a
// shortcut) is scrolled whole into view at once.
void keepFocusInView(QScrollArea* area);

}  // namespace tovask::ui
