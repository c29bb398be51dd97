/*
 * Tests runHeadlessMode, which looks at the command line, runs a headless mode through the
 * callbacks in HeadlessModes and returns its exit code. It returns nullopt when the normal window
 * should start. Recorder fakes every callback and logs which ones ran, so each row shows both the
 * chosen mode and that no other mode ran. Failures must leave one fixed line in the user event
 * log, and findOptionValue is checked on its own.
 */
#include "app/core/startup_modes.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/test_env.h"

namespace {

using Args = std::vector<std::wstring>;

// Fakes that record which mode ran; each can be told to fail.
struct Recorder {
    std::vector<std::string> calls;
    // fail makes the summary, start and stop fakes throw; the other fakes ignore it.
    bool fail = false;
    bool autoStartState = false;
    // When autoStartSticks is false, setAutoStart records the call but leaves the state, so the
    // read-back through isAutoStartEnabled disagrees with the wanted value.
    bool autoStartSticks = true;

    tovask::HeadlessModes modes() {
        tovask::HeadlessModes m;
        m.writeUserDiagnosticSummary = [this](const std::wstring&) {
            calls.push_back("summary");
            if (fail) throw std::runtime_error("x");
            return true;
        };
        m.runWebcast4KConfig = [this](const Args&) {
            calls.push_back("4k");
            // The 4K and control fakes return 7 and 5, codes no other path gives, so the rows can
            // see that these codes are passed through unchanged.
            return 7;
        };
        m.dispatchControlCommand = [this](const Args& a) {
            calls.push_back("control " + std::to_string(a.size()));
            return 5;
        };
        m.loadSettings = [] { return tovask::AppSettings{}; };
        m.startMainCanvasOutput = [this](const tovask::AppSettings&) {
            calls.push_back("start");
            if (fail) throw std::runtime_error("x");
        };
        m.stopMainCanvasOutput = [this] {
            calls.push_back("stop");
            if (fail) throw std::runtime_error("x");
        };
        m.setAutoStart = [this](bool on) {
            calls.push_back(on ? "autostart on" : "autostart off");
            if (autoStartSticks) autoStartState = on;
        };
        m.isAutoStartEnabled = [this] { return autoStartState; };
        return m;
    }
};

}  // namespace

TEST(StartupModes, FirstApplicableModeWinsWithItsExitCode) {
    testsupport::TestEnvironment env;
    struct Case {
        Args args;
        std::optional<int> exitCode;
        std::vector<std::string> calls;
        bool fail = false;
    };
    // Precedence shown by the rows: the summary, when followed by a path, runs even beside a --ui-
    // option. The 4K configuration beats --control, --control beats start and receives the whole
    // argument list, and start beats stop. Options starting with --ui- or --startup- are refused
    // with 2, even as the first element or with nothing after the prefix. That check is
    // case-sensitive, and --start-output=1 is no match. The auto-start value must be exactly
    // enable or disable; anything else gives 1 without calling setAutoStart.
    const std::vector<Case> cases = {
        {{L"vantrel"}, std::nullopt, {}},
        {{L"vantrel", L"--hidden"}, std::nullopt, {}},
        {{L"vantrel", L"--write-user-diagnostic-summary", L"out.txt", L"--ui-x"}, 0, {"summary"}},
        {{L"vantrel", L"--write-user-diagnostic-summary", L"out.txt"}, 1, {"summary"}, true},
        // As the last element it is no mode; the refusal comes next.
        {{L"vantrel", L"--ui-theme", L"--write-user-diagnostic-summary"}, 2, {}},
        {{L"--startup-x"}, 2, {}},
        {{L"vantrel", L"--ui-"}, 2, {}},
        {{L"vantrel", L"--UI-x"}, std::nullopt, {}},
        {{L"vantrel", L"--control", L"--webcast-4k-config"}, 7, {"4k"}},
        {{L"vantrel", L"--start-output", L"--control"}, 5, {"control 3"}},
        {{L"vantrel", L"--stop-output", L"--start-output"}, 0, {"start"}},
        {{L"vantrel", L"--start-output"}, 1, {"start"}, true},
        {{L"vantrel", L"--stop-output"}, 1, {"stop"}, true},
        {{L"vantrel", L"--set-auto-start", L"enable"}, 0, {"autostart on"}},
        {{L"vantrel", L"--set-auto-start", L"disable"}, 0, {"autostart off"}},
        {{L"vantrel", L"--set-auto-start", L"Enable"}, 1, {}},
        // Without a value it is no mode: the main window starts.
        {{L"vantrel", L"--set-auto-start"}, std::nullopt, {}},
        {{L"--start-output=1"}, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        Recorder recorder;
        recorder.fail = c.fail;
        const auto code = tovask::runHeadlessMode(c.args, recorder.modes());
        EXPECT_EQ(code, c.exitCode) << testing::PrintToString(c.args);
        EXPECT_EQ(recorder.calls, c.calls) << testing::PrintToString(c.args);
    }
}

TEST(StartupModes, FailuresLeaveOnlyTheirFixedUserEventLine) {
    testsupport::TestEnvironment env;
    const auto log = env.localAppData() / "Tovask" / "Vantrel" / "user-events.log";
    struct Case {
        Args args;
        const char* line;
    };
    // The value on is neither enable nor disable, so this row fails before setAutoStart is reached
    // and still leaves the auto-start line.
    const std::vector<Case> cases = {
        {{L"v", L"--start-output"}, " 主画布输出启动失败，请打开主界面查看提示。\n"},
        {{L"v", L"--stop-output"}, " 主画布输出停止失败，请打开主界面重试。\n"},
        {{L"v", L"--set-auto-start", L"on"}, " 应用自启动设置更新失败，请在主界面重试。\n"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(log);
        Recorder recorder;
        recorder.fail = true;
        EXPECT_EQ(tovask::runHeadlessMode(c.args, recorder.modes()), 1);
        const std::string text = testsupport::readFile(log);
        // The log holds exactly one line: a 19-byte prefix and the fixed text, with nothing from
        // the thrown exception.
        EXPECT_EQ(text.size(), 19 + std::string(c.line).size());
        EXPECT_TRUE(text.ends_with(c.line)) << text;
    }

    // The read-back must agree with the wanted state.
    std::filesystem::remove(log);
    Recorder recorder;
    recorder.autoStartSticks = false;
    EXPECT_EQ(tovask::runHeadlessMode({L"v", L"--set-auto-start", L"enable"}, recorder.modes()), 1);
    EXPECT_TRUE(testsupport::readFile(log).ends_with(" 应用自启动设置更新失败，请在主界面重试。\n"));
}

TEST(StartupModes, ModesNotInThisBuildFailWithExitCodeOne) {
    testsupport::TestEnvironment env;
    // A default HeadlessModes has no callbacks at all; every mode then exits 1 instead of running
    // anything.
    const tovask::HeadlessModes none;
    for (const Args& args : {Args{L"v", L"--write-user-diagnostic-summary", L"p"}, Args{L"v", L"--webcast-4k-config"},
                             Args{L"v", L"--control", L"start"}, Args{L"v", L"--start-output"},
                             Args{L"v", L"--stop-output"}, Args{L"v", L"--set-auto-start", L"enable"}}) {
        EXPECT_EQ(tovask::runHeadlessMode(args, none), 1) << testing::PrintToString(args);
    }
}

TEST(StartupModes, FindOptionValue) {
    // findOptionValue returns the element after the first exact match, even when that element
    // looks like an option. A match in last place, a differently cased name or an empty list give
    // nullopt.
    const Args args = {L"--a", L"1", L"--b", L"--a", L"2", L"--last"};
    EXPECT_EQ(tovask::findOptionValue(args, L"--a"), L"1");
    EXPECT_EQ(tovask::findOptionValue(args, L"--b"), L"--a");
    EXPECT_EQ(tovask::findOptionValue(args, L"--last"), std::nullopt);
    EXPECT_EQ(tovask::findOptionValue(args, L"--A"), std::nullopt);
    EXPECT_EQ(tovask::findOptionValue({}, L"--a"), std::nullopt);
}
