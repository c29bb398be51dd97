#pragma once

#include <QApplication>
#include <QStyle>
#include <QWidget>

#include "app/window/application_theme.h"

namespace windowtest {

// Every window test runs with the application's theme, as vantrel does.
inline void useApplicationTheme() {
    tovask::ui::initializeApplicationTheme();
}

}  // namespace windowtest
