#pragma once

// The 40 x 40 "More commands" button of a command surface. Its owner keeps its
// expand state (open, available) up to date for assistive technology.

#include "kit/basicinput/button.h"

namespace fluent::menus_toolbars::detail {

class CommandMoreButton : public basicinput::Button {
    Q_OBJECT
public:
    explicit CommandMoreButton(QWidget* parent = nullptr);
    ~CommandMoreButton() override;

    // The commands behind it are open / there are commands behind it.
    void setOverflowState(bool open, bool available);
};

}  // namespace fluent::menus_toolbars::detail
