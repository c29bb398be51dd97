#pragma once

// A SplitButton whose primary part toggles: checked, the whole button takes
// the accent colours. The secondary part never toggles it.

#include "kit/basicinput/split_button.h"

namespace fluent::basicinput {

class ToggleSplitButton : public SplitButton {
    Q_OBJECT
public:
    explicit ToggleSplitButton(const QString& text = QString(), QWidget* parent = nullptr);
    ~ToggleSplitButton() override;
};

}  // namespace fluent::basicinput
