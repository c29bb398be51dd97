#pragma once

// Keyboard focus for the kit's controls: whether a control's focus came from
// the keyboard (so it shows its focus ring), what a Tab stop is, Tab moves kept
// inside a transient surface, and a control's place kept on its surface while
// the control is out of reach.

#include <Qt>

class QEvent;
class QWidget;

namespace fluent {

// True when the user's last key or pointer press in this application was a key;
// a wheel turn counts as using the pointer. The tracking starts with the first
// KeyboardFocusCue.
bool lastInputWasKeyboard();

// Whether a control's focus came from the keyboard. Tab, Backtab, a shortcut or
// a key pressed on the control turn the cue on; a pointer press turns it off;
// focus given by code follows the device the user used last.
class KeyboardFocusCue {
public:
    KeyboardFocusCue();
    // Feeds an event the control received; true when the cue changed.
    bool observe(const QEvent* event);
    bool active() const { return m_active; }

private:
    bool m_active = false;
};

// Whether Tab reaches `widget` inside `container`: a descendant shown in it,
// enabled, that takes the focus by Tab.
bool isTabStop(const QWidget* container, const QWidget* widget);

// The first widget inside `container` that Tab reaches, or null.
QWidget* firstTabStop(QWidget* container);

// Whether the focus of the control's window is on the control or inside it,
// its window active or not.
bool holdsFocus(const QWidget* control);

// The surface that holds a control: the dialog it sits in, else its window.
// Tab stays inside a modal dialog, so a place kept for a control in one stays there.
QWidget* focusSurface(QWidget* control);

// The stop Tab goes to from `control` on its surface, skipping what lies inside
// the control and in other surfaces; null when there is none.
QWidget* nextTabStopAfter(QWidget* control);

// Keeps the place of `control`, which is about to go out of reach (disabled or
// hidden) for a while: the focus is parked on its surface, which shows no
// ring, so Tab goes on from the surface's top and never leaves a modal dialog.
// The control takes the focus back once it is shown and enabled again, unless
// the user moved the focus meanwhile. Only a surface's latest place is kept.
void parkFocusPlace(QWidget* control);

// The control whose place is parked on `surface`, or null.
QWidget* parkedFocusPlace(QWidget* surface);

// Moves the focus to the next (or previous) Tab stop inside `container`,
// wrapping round. Returns false when the container holds none.
bool cycleFocusWithin(QWidget* container, bool next);

// Gives `target` the focus when it still can take it (visible, enabled,
// focusable); false otherwise.
bool focusIfAble(QWidget* target, Qt::FocusReason reason);

// True for the widget itself and its descendants.
bool isSelfOrDescendant(const QWidget* container, const QWidget* widget);

}  // namespace fluent
