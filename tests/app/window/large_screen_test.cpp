// The main window on a 1920 x 1080 screen.

#include <gtest/gtest.h>

#include <QScreen>

#include "app/window/main_window.h"
#include "tests/support/test_env.h"
#include "window_test_support.h"

namespace {

TEST(MainWindowOnLargeScreen, KeepsItsOwnSize) {
    testsupport::TestEnvironment env;
    windowtest::useApplicationTheme();
    auto window = tovask::ui::createMainWindow({});
    ASSERT_EQ(window->screen()->availableGeometry().width(), 1920);
    EXPECT_EQ(window->minimumSize(), QSize(780, 600));
    EXPECT_EQ(window->size(), QSize(860, 720));
}

}  // namespace
