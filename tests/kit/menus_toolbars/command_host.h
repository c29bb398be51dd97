#pragma once

// A widget that hands its action events to a command-action model, as the
// command surfaces do.

#include <QActionEvent>
#include <QWidget>

#include "kit/menus_toolbars/command_action_model.h"

namespace fluent::testing {

class CommandHost : public QWidget {
public:
    CommandHost() : model(this) {}
    menus_toolbars::detail::CommandActionModel model;

protected:
    void actionEvent(QActionEvent* event) override {
        QWidget::actionEvent(event);
        model.handleActionEvent(event);
    }
};

}  // namespace fluent::testing
