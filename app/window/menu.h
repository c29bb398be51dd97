#pragma once

// The application's menu (tray menu, naming editor): the kit's menu as it is.

#include "kit/menus_toolbars/fluent_menu.h"

namespace tovask::ui {

class Menu : public fluent::menus_toolbars::FluentMenu {
public:
    using fluent::menus_toolbars::FluentMenu::FluentMenu;
};

}  // namespace tovask::ui
