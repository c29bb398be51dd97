#pragma once

// A private X server (Xvfb) for the tests that need a real window system:
// native windows, their stacking and clipping, and input that the server
// routes to whichever window lies under the pointer. The offscreen platform
// has none of these.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "tests/support/child_guard.h"

struct xcb_connection_t;

namespace testsupport {

class XServer {
public:
    // Starts Xvfb on a free display and waits until it takes connections.
    // Unavailable, with the reason, when Xvfb is not installed or did not start.
    explicit XServer(std::string screen = "1280x1024x24");
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool available() const { return m_reason.empty(); }
    const std::string& unavailableReason() const { return m_reason; }
    // ":<number>", for DISPLAY.
    const std::string& display() const { return m_display; }

private:
    ChildGuard m_process;
    xcb_connection_t* m_keeper = nullptr;
    int m_number = -1;
    std::string m_display;
    std::string m_reason;
};

// Why the program's widgets do not run on an X server of their own; empty
// when they do. Set by the main of the X server tests.
std::string& xServerMissingReason();

}  // namespace testsupport

#define SKIP_WITHOUT_X_SERVER()                                                                                    \
    do {                                                                                                           \
        if (!::testsupport::xServerMissingReason().empty()) GTEST_SKIP() << ::testsupport::xServerMissingReason(); \
    } while (false)
