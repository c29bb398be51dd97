/*
 * Builds a SplitButton that is checkable from construction; all other behaviour comes from
 * SplitButton.
 */
#include "kit/basicinput/toggle_split_button.h"

namespace fluent::basicinput {

ToggleSplitButton::ToggleSplitButton(const QString& text, QWidget* parent) : SplitButton(text, parent) {
    setCheckable(true);
}

ToggleSplitButton::~ToggleSplitButton() = default;

}  // namespace fluent::basicinput
