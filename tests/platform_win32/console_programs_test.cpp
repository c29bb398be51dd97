// The console programs of the Windows build start, read their options and end
// with the codes their callers act on.

#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/kernel_objects.h"
#include "platform/process.h"
#include "platform/strings.h"
#include "tests/support/test_env.h"

namespace {

// Runs the built program with the given arguments and waits up to 30 seconds. A program still
// running by then is terminated and yields nullopt, so a hang fails the comparison instead of
// stalling the suite.
std::optional<uint32_t> run(const std::string& program, const std::vector<std::string>& arguments) {
    platform::Process process = platform::Process::launch({testsupport::program(program), arguments, {}});
    if (process.wait(30000) != platform::WaitStatus::Signaled) {
        process.terminate();
        return std::nullopt;
    }
    return process.exitCode();
}

TEST(ConsolePrograms, PublisherOptionErrorsEndWithTheirCodes) {
    testsupport::TestEnvironment env;
    // The publisher's own executable exists and loads as a library but lacks the entry points the
    // publisher looks up, which gives the "library without the entries" case.
    const std::string self = platform::pathToUtf8(testsupport::program("loomcam-spout-publisher"));
    // Codes by case: argument errors end with 1. A rejected diagnostic option or a stop event that
    // cannot be opened ends with 2. A library that cannot be loaded or lacks its entries ends with
    // 4.
    const struct {
        const char* what;
        std::vector<std::string> args;
        uint32_t code;
    } cases[] = {
        {"no arguments", {}, 1},
        {"library missing", {"--spout-name", "S"}, 1},
        {"fps 121", {"--spout-name", "S", "--spout-library", "x.dll", "--fps", "121"}, 1},
        {"diagnostic option", {"--spout-name", "S", "--spout-library", "x.dll", "--cpu-wall-diagnostics", "1"}, 2},
        {"stop event missing", {"--spout-name", "S", "--spout-library", "x.dll", "--stop-event", "Local\\None"}, 2},
        {"library not found", {"--spout-name", "S", "--spout-library", "Z:\\nonexistent\\SpoutLibrary.dll"}, 4},
        {"library without the entries", {"--spout-name", "S", "--spout-library", self}, 4},
    };
    for (const auto& c : cases) EXPECT_EQ(run("loomcam-spout-publisher", c.args), c.code) << c.what;
}

TEST(ConsolePrograms, ProbeWithoutAProducerEndsWithTwo) {
    testsupport::TestEnvironment env;
    EXPECT_EQ(run("loomcam-shared-frame-probe", {"--instance", "1", "--seconds", "1"}), 2u);
}

// A state block that exists but cannot be mapped for writing (a read-only
// section of the same name) ends the probe with three, not two.
TEST(ConsolePrograms, ProbeWhoseViewCannotBeMappedEndsWithThree) {
    // Under Wine the write mapping succeeds, so the probe would not reach the verdict this test
    // checks.
    if (testsupport::runningUnderWine()) {
        GTEST_SKIP() << "Wine maps a read-only section for writing without complaint; the POSIX backend's "
                        "test (ProbeProgram.AMappingWhoseViewFailsEndsWithThree) covers the probe's answer";
    }
    testsupport::TestEnvironment env;
    // The block name for instance 1 inside this test environment's object namespace, so the probe
    // finds the section created below.
    const std::wstring name = L"Local\\" + platform::utf8ToWideLenient(env.objectNamespace()) +
                              L".Tovask.LOOMCAM.Instance.1.RGB32.v3";
    // A 320-byte section backed by the paging file and created read-only, so the probe can open
    // the name but cannot map it for writing.
    HANDLE section = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READONLY, 0, 320, name.c_str());
    ASSERT_NE(section, nullptr) << ::GetLastError();
    EXPECT_EQ(run("loomcam-shared-frame-probe", {"--instance", "1", "--seconds", "1"}), 3u);
    ::CloseHandle(section);
}

}  // namespace
