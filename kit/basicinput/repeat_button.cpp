/*
 * Turns a Button into an auto-repeating one, 500 ms before the first repeat and 50 ms between
 * repeats; each setter emits its change signal only when the value really changes.
 */
#include "kit/basicinput/repeat_button.h"

namespace fluent::basicinput {

RepeatButton::RepeatButton(QWidget* parent) : Button(QString(), parent) {
    setAutoRepeat(true);
    setAutoRepeatDelay(500);
    setAutoRepeatInterval(50);
}

RepeatButton::~RepeatButton() = default;

void RepeatButton::setDelay(int ms) {
    if (ms == autoRepeatDelay()) return;
    setAutoRepeatDelay(ms);
    emit delayChanged();
}

void RepeatButton::setInterval(int ms) {
    if (ms == autoRepeatInterval()) return;
    setAutoRepeatInterval(ms);
    emit intervalChanged();
}

}  // namespace fluent::basicinput
