#pragma once

// Keyboard focus for the kit's controls: whether a control's focus came from
// the keyboard (so it shows its focus ring), and Tab moves kept inside a
// transient surface.

#include <Qt>

class QEvent;
class QWidget;

namespace fluent {

// True when the user's last key or pointer press in this application was a key.
// The tracking starts with the first KeyboardFocusCue.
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

// The first widget inside `container` that Tab reaches, or null.
QWidget* firstTabStop(QWidget* container);

// Moves the focus to the next (or previous) Tab stop inside `container`,
// wrapping round. Returns false when the container holds none.
bool cycleFocusWithin(QWidget* container, bool next);

// Gives `target` the focus when it still can take it (visible, enabled,
// focusable); false otherwise.
bool focusIfAble(QWidget* target, Qt::FocusReason reason);

// True for the widget itself and its descendants.
bool isSelfOrDescendant(const QWidget* container, const QWidget* widget);

}  // namespace fluent
