#include "tests/support/x_server.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/process.h"
#include "tests/support/test_env.h"

namespace testsupport {
namespace {

std::filesystem::path findXvfb() {
    const char* path = std::getenv("PATH");
    std::string list = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= list.size()) {
        const size_t end = std::min(list.find(':', start), list.size());
        const std::filesystem::path candidate = std::filesystem::path(list.substr(start, end - start)) / "Xvfb";
        std::error_code ec;
        if (end > start && std::filesystem::is_regular_file(candidate, ec)) return candidate;
        start = end + 1;
    }
    return {};
}

std::filesystem::path lockFile(int number) {
    return "/tmp/.X" + std::to_string(number) + "-lock";
}

// The display's lock names the server that holds it.
bool holdsDisplay(const platform::Process& server, int number) {
    try {
        return std::stoul(readFile(lockFile(number))) == server.pid();
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

XServer::XServer(std::string screen) {
    const std::filesystem::path program = findXvfb();
    if (program.empty()) {
        m_reason = "Xvfb is not installed (Debian package xvfb): this test needs a real X server";
        return;
    }
    // Parallel tests each start their own server: a number another one took
    // first makes this Xvfb exit at once, and the next number is tried.
    const int first = 300 + static_cast<int>(platform::currentProcessId() % 2000);
    for (int number = first; number < first + 40; ++number) {
        std::error_code ec;
        if (std::filesystem::exists(lockFile(number), ec)) continue;
        std::string display(":");
        display += std::to_string(number);
        platform::LaunchRequest request;
        request.program = program;
        // It ends itself once its last client is gone, so a test that dies
        // leaves no server behind: this connection stays open until the end.
        request.arguments = {display, "-screen", "0", screen, "-nolisten", "tcp", "-terminate"};
        ChildGuard child(platform::Process::launch(request));
        xcb_connection_t* keeper = nullptr;
        waitUntil(
            [&] {
                if (!child.process.running()) return true;
                xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
                if (!xcb_connection_has_error(connection) && holdsDisplay(child.process, number)) {
                    keeper = connection;
                    return true;
                }
                xcb_disconnect(connection);
                return false;
            },
            std::chrono::seconds(20));
        if (keeper) {
            m_keeper = keeper;
            m_process = std::move(child);
            m_number = number;
            m_display = display;
            return;
        }
    }
    m_reason = "Xvfb did not start on any of 40 display numbers";
}

XServer::~XServer() {
    if (m_number < 0) return;
    xcb_disconnect(m_keeper);
    m_process.process.terminate();
    m_process.process.wait(10000);
    // A killed server leaves its lock and socket behind.
    std::error_code ec;
    std::filesystem::remove(lockFile(m_number), ec);
    std::filesystem::remove("/tmp/.X11-unix/X" + std::to_string(m_number), ec);
}

std::string& xServerMissingReason() {
    static std::string reason;
    return reason;
}

}  // namespace testsupport
