#pragma once

// Running the console programs and simulators in tests: every child is ended
// when the test leaves, also when it fails.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/process.h"
#include "platform/strings.h"
#include "tests/support/test_env.h"

namespace pubtest {

struct Child {
    platform::Process process;
    Child() = default;
    explicit Child(platform::Process p) : process(std::move(p)) {}
    Child(Child&&) = default;
    Child& operator=(Child&&) = default;
    ~Child() { kill(); }
    void kill() {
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

inline Child launch(const std::string& program, const std::vector<std::string>& args) {
    platform::LaunchRequest r;
    r.program = testsupport::program(program);
    r.arguments = args;
    return Child(platform::Process::launch(r));
}

inline std::optional<nlohmann::json> readJson(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    auto v = nlohmann::json::parse(in, nullptr, false);
    if (v.is_discarded()) return std::nullopt;
    return v;
}

inline std::string stateOf(const std::filesystem::path& statusFile) {
    auto v = readJson(statusFile);
    return v && v->contains("state") ? (*v)["state"].get<std::string>() : std::string();
}

inline bool waitForState(const std::filesystem::path& statusFile, const std::string& state,
                         std::chrono::milliseconds timeout = std::chrono::milliseconds(15000)) {
    return testsupport::waitUntil([&] { return stateOf(statusFile) == state; }, timeout);
}

inline std::string spoutLibrary() {
    return platform::pathToUtf8(testsupport::binDir() / "SpoutLibrary.dll");
}

}  // namespace pubtest
