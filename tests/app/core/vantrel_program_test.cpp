// The built vantrel program, run for real in an isolated environment.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/auto_start.h"
#include "app/core/startup_modes.h"
#include "platform/kernel_objects.h"
#include "platform/logon_start.h"
#include "platform/process.h"
#include "platform/strings.h"
#include "tests/support/child_guard.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

// The guard ends the child also when the test fails early.
testsupport::ChildGuard startVantrel(const std::vector<std::string>& arguments) {
    return testsupport::launchChild(testsupport::program("vantrel"), arguments);
}

std::optional<uint32_t> runVantrel(const std::vector<std::string>& arguments) {
    // The guard is a temporary, so it is destroyed as soon as waitExit returns, which ends a child
    // still running after the 60 seconds.
    return startVantrel(arguments).waitExit(60000);
}

}  // namespace

TEST(AutoStart, SwitchingAndReadingBackInProcess) {
    testsupport::TestEnvironment env;
    // With no entry present, auto start reads as off, and switching it off has nothing to remove.
    EXPECT_FALSE(tovask::isAutoStartEnabled());
    EXPECT_NO_THROW(tovask::setAutoStart(false)) << "switching off without an entry succeeds";

    // An entry under the legacy name must disappear once auto start is switched on.
    platform::setLogonStart(tovask::kLegacyAutoStartEntryName, "/old/bridge", {"--hidden"});
    tovask::setAutoStart(true);
    EXPECT_TRUE(tovask::isAutoStartEnabled());
    EXPECT_EQ(platform::readLogonStart(tovask::kLegacyAutoStartEntryName), std::nullopt);
    // The quoted path and the bare switch, as the entry is written by hand too.
    EXPECT_EQ(platform::readLogonStart(tovask::kAutoStartEntryName),
              "\"" + platform::pathToUtf8(platform::modulePath()) + "\" --hidden");

    // An entry of another copy of the program, or without --hidden, reads as off.
    platform::setLogonStart(tovask::kAutoStartEntryName, "/elsewhere/vantrel", {"--hidden"});
    EXPECT_FALSE(tovask::isAutoStartEnabled());
    platform::setLogonStart(tovask::kAutoStartEntryName, platform::modulePath(), {});
    EXPECT_FALSE(tovask::isAutoStartEnabled());

    tovask::setAutoStart(false);
    EXPECT_FALSE(tovask::isAutoStartEnabled());
    EXPECT_EQ(platform::readLogonStart(tovask::kAutoStartEntryName), std::nullopt);
}

// The two failures have their own texts: the entry's place cannot be made, or
// the entry cannot be written there.
TEST(AutoStart, FailuresNameTheirStage) {
#ifdef _WIN32
    GTEST_SKIP() << "the failures are made by breaking the POSIX backend's desktop entry";
#endif
    testsupport::TestEnvironment env;
    const fs::path config = env.home() / ".config";
    fs::create_directories(config);
    struct Case {
        const char* name;
        std::function<void()> breakIt;
        const char* expected;
    };
    // On the POSIX backend the entry is .config/autostart/vantrel.desktop under home. A file in
    // the folder's place breaks the first stage, and a folder in the entry's place breaks the
    // second. Both texts still name the Windows startup setting.
    const Case cases[] = {
        {"autostart folder is a file", [&] { testsupport::writeFile(config / "autostart", "x"); },
         "Could not update Windows startup setting"},
        {"entry is a folder", [&] { fs::create_directories(config / "autostart" / "vantrel.desktop" / "x"); },
         "Could not write Windows startup setting"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without the autostart folder, so the first case's file does not stay in
        // the way of the second.
        fs::remove_all(config / "autostart");
        c.breakIt();
        try {
            tovask::setAutoStart(true);
            ADD_FAILURE() << "the entry was written";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), c.expected);
        }
    }
}

TEST(VantrelProgram, SetAutoStartWritesAndRemovesTheEntry) {
    testsupport::TestEnvironment env;
    platform::setLogonStart(tovask::kLegacyAutoStartEntryName, "/old/bridge", {});

    // The program is run for real; on POSIX the desktop entry file is the visible result.
    EXPECT_EQ(runVantrel({"--set-auto-start", "enable"}), 0u);
#ifndef _WIN32
    ASSERT_TRUE(fs::exists(env.home() / ".config" / "autostart" / "vantrel.desktop"));
#endif
    fs::path vantrel = testsupport::program("vantrel");
    // make_preferred gives the program path native separators before the expected command is built
    // with --hidden.
    EXPECT_EQ(platform::readLogonStart(tovask::kAutoStartEntryName),
              platform::logonStartCommand(vantrel.make_preferred(), {"--hidden"}));
    EXPECT_EQ(platform::readLogonStart(tovask::kLegacyAutoStartEntryName), std::nullopt);

    EXPECT_EQ(runVantrel({"--set-auto-start", "disable"}), 0u);
    EXPECT_EQ(platform::readLogonStart(tovask::kAutoStartEntryName), std::nullopt);

    const fs::path log = env.localAppData() / "Tovask" / "Vantrel" / "user-events.log";
    // The event log does not exist after two successful runs, so the line checked below can only
    // come from the refused value.
    EXPECT_FALSE(fs::exists(log));
    EXPECT_EQ(runVantrel({"--set-auto-start", "Enable"}), 1u);
    EXPECT_EQ(platform::readLogonStart(tovask::kAutoStartEntryName), std::nullopt);
    EXPECT_TRUE(testsupport::readFile(log).ends_with(" 应用自启动设置更新失败，请在主界面重试。\n"));
}

TEST(VantrelProgram, RefusedAndMissingModes) {
    testsupport::TestEnvironment env;
    // An option starting with --ui- or --startup- is refused with 2, and --hidden in front does
    // not change that.
    EXPECT_EQ(runVantrel({"--ui-foo"}), 2u);
    EXPECT_EQ(runVantrel({"--hidden", "--startup-delay"}), 2u);
    // The summary mode exits 1 here, not the 2 of a refusal.
    EXPECT_EQ(runVantrel({"--write-user-diagnostic-summary", (env.root() / "s.txt").string()}), 1u);
}

TEST(VantrelProgram, SecondStartActivatesTheRunningInstanceAndExitsZero) {
    testsupport::TestEnvironment env;
    const fs::path marker = env.root() / "activated";
    // The marker path tells the program where to record an activation, which is how this test sees
    // the second start reach the first.
    env.setEnv("VANTREL_TEST_ACTIVATION_MARKER", platform::pathToUtf8(marker));
    // The offscreen Qt platform lets the window run without a display.
    env.setEnv("QT_QPA_PLATFORM", "offscreen");

    testsupport::ChildGuard first = startVantrel({"--hidden"});
    // The first instance counts as ready once its single-instance mutex can be opened by name with
    // only synchronize access.
    ASSERT_TRUE(testsupport::waitUntil([] {
        return platform::Mutex::open(tovask::kSingleInstanceMutexName, platform::ObjectAccess::Synchronize).valid();
    })) << "the first instance never took its lock";

    // Headless modes run beside the window without touching it.
    EXPECT_EQ(runVantrel({"--set-auto-start", "disable"}), 0u);

    // The lock exists a moment before the window listens; repeat the second start until it is heard.
    bool everyExitZero = true;
    // Every repeated second start must exit 0, including those made before the first window
    // listens; everyExitZero keeps that result across all tries.
    const bool activated = testsupport::waitUntil([&] {
        everyExitZero = everyExitZero && runVantrel({}) == 0u;
        return fs::exists(marker);
    });
    EXPECT_TRUE(everyExitZero);
    ASSERT_TRUE(activated);
    // The marker text must report both the activation and that the window was shown.
    EXPECT_NE(testsupport::readFile(marker).find("activated visible"), std::string::npos)
        << "the window started hidden must show";
    EXPECT_TRUE(first.process.running()) << "activation only brings the window forward";
}
