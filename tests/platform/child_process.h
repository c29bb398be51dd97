#pragma once

// Starting the helper program from tests; every child is killed when its
// guard goes, so a failing test leaves nothing running.

#include <string>
#include <vector>

#include "platform/process.h"
#include "tests/support/test_env.h"

namespace platformtest {

struct Child {
    platform::Process process;

    Child() = default;
    explicit Child(platform::Process p) : process(std::move(p)) {}
    Child(Child&&) = default;
    Child& operator=(Child&&) = default;
    ~Child() {
        if (process && process.running()) {
            process.terminate();
            process.wait(10000);
        }
    }
    platform::Process* operator->() { return &process; }
};

inline Child startChild(std::vector<std::string> arguments,
                        const std::filesystem::path& program = testsupport::program("platform_test_child")) {
    platform::LaunchRequest request;
    request.program = program;
    request.arguments = std::move(arguments);
    return Child(platform::Process::launch(request));
}

// Waits until the child created `file` (its way to say it got somewhere).
inline bool waitForFile(const std::filesystem::path& file) {
    return testsupport::waitUntil([&] { return std::filesystem::exists(file); });
}

}  // namespace platformtest
