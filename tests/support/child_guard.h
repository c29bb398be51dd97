#pragma once

// A child process started by a test is ended (terminated, then waited for)
// when its guard goes, so a failing test leaves nothing running.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/process.h"

namespace testsupport {

struct ChildGuard {
    platform::Process process;

    ChildGuard() = default;
    explicit ChildGuard(platform::Process p) : process(std::move(p)) {}
    ChildGuard(ChildGuard&&) = default;
    ChildGuard& operator=(ChildGuard&&) = default;
    ~ChildGuard() {
        if (process.valid() && process.running()) {
            process.terminate();
            process.wait(10000);
        }
    }
    // The exit code, or nullopt when it did not end in time.
    std::optional<uint32_t> waitExit(uint32_t ms) {
        if (process.wait(ms) != platform::WaitStatus::Signaled) return std::nullopt;
        return process.exitCode();
    }
};

inline ChildGuard launchChild(const std::filesystem::path& program, std::vector<std::string> arguments) {
    platform::LaunchRequest request;
    request.program = program;
    request.arguments = std::move(arguments);
    return ChildGuard(platform::Process::launch(request));
}

}  // namespace testsupport
