#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <functional>

#include "tests/support/test_env.h"

namespace fluent::testing {

// A shown window covering the whole 800 x 600 screen, so its coordinates are screen coordinates.
struct ScreenWindow {
    QWidget window;
    ScreenWindow() {
        window.setGeometry(0, 0, 800, 600);
        window.show();
        EXPECT_TRUE(QTest::qWaitFor([this] { return window.isVisible(); }));
    }
};

}  // namespace fluent::testing
