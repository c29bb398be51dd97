#pragma once

// A button that keeps emitting clicked while held down.

#include "kit/basicinput/button.h"

namespace fluent::basicinput {

class RepeatButton : public Button {
    Q_OBJECT
    Q_PROPERTY(int delay READ delay WRITE setDelay NOTIFY delayChanged)
    Q_PROPERTY(int interval READ interval WRITE setInterval NOTIFY intervalChanged)
public:
    explicit RepeatButton(QWidget* parent = nullptr);
    ~RepeatButton() override;

    // Views of the auto-repeat settings: first repeat after `delay` ms, then every `interval` ms.
    int delay() const { return autoRepeatDelay(); }
    int interval() const { return autoRepeatInterval(); }
    void setDelay(int ms);
    void setInterval(int ms);

signals:
    void delayChanged();
    void intervalChanged();
};

}  // namespace fluent::basicinput
