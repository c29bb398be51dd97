#pragma once

#include <QApplication>
#include <QWidget>
#include <functional>

#include "tests/support/test_env.h"

namespace fluent::testing {

inline bool waitFor(const std::function<bool()>& condition) {
    return testsupport::waitUntil([&] {
        QCoreApplication::processEvents();
        return condition();
    });
}

// A shown window covering the whole 800 x 600 screen, so its coordinates are screen coordinates.
struct ScreenWindow {
    QWidget window;
    ScreenWindow() {
        window.setGeometry(0, 0, 800, 600);
        window.show();
        waitFor([this] { return window.isVisible(); });
    }
};

}  // namespace fluent::testing
