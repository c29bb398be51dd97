/*
 * Starts the built console programs as guarded children and reads the JSON status files they
 * write. readJson turns a missing or unparsable file into no value; stateOf and waitForState build
 * on it to poll a status file's "state" field until it matches or time runs out.
 */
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
#include "tests/support/child_guard.h"
#include "tests/support/test_env.h"

namespace pubtest {

using Child = testsupport::ChildGuard;

inline Child launch(const std::string& program, const std::vector<std::string>& args) {
    return testsupport::launchChild(testsupport::program(program), args);
}

inline std::optional<nlohmann::json> readJson(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    // Parsed without exceptions, so invalid JSON comes back as a discarded value rather than
    // throwing.
    auto v = nlohmann::json::parse(in, nullptr, false);
    if (v.is_discarded()) return std::nullopt;
    return v;
}

inline std::string stateOf(const std::filesystem::path& statusFile) {
    auto v = readJson(statusFile);
    // Returns an empty string when the file, the document or the "state" key is missing.
    return v && v->contains("state") ? (*v)["state"].get<std::string>() : std::string();
}

inline bool waitForState(const std::filesystem::path& statusFile, const std::string& state,
                         std::chrono::milliseconds timeout = std::chrono::milliseconds(15000)) {
    // Polls stateOf until it equals state; gives up after the timeout, 15 seconds unless the
    // caller gives one.
    return testsupport::waitUntil([&] { return stateOf(statusFile) == state; }, timeout);
}

inline std::string spoutLibrary() {
    return platform::pathToUtf8(testsupport::binDir() / "SpoutLibrary.dll");
}

}  // namespace pubtest
