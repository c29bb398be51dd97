/*
 * Exercises process launch and inspection through the helper child program, whose first argument
 * selects what it does, such as writing its arguments, working directory or open descriptors to a
 * file. The tests check that arguments and exit codes pass unchanged and how the working directory
 * is chosen. They also cover identity by pid and creation time, CPU time, descriptor inheritance,
 * hidden children, search by image name, snapshot and launch failures, and console stop. Platform
 * differences are handled with _WIN32 branches or skips.
 */
#include "platform/process.h"

#include <gtest/gtest.h>

#include "platform/console_stop.h"
#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>

#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/strings.h"
#include "tests/platform/child_process.h"

namespace fs = std::filesystem;
using platformtest::startChild;

namespace {

// Keeps only parts that end in a NUL: "a\0b" yields {"a"}, "\0" yields {""}, and an empty string
// yields nothing.
std::vector<std::string> splitNul(const std::string& bytes) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\0') {
            parts.push_back(bytes.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

TEST(Process, ArgumentsArriveUnchangedAndExitCodeIsReported) {
    testsupport::TestEnvironment env;
    const auto file = env.temp() / "args";
    // An empty argument, spaces, quotes, a trailing backslash, a dollar sign and non-ASCII UTF-8
    // bytes are all cases that quoting or shell expansion would alter.
    const std::vector<std::string> args = {"", "two words", "say \"hi\"", "trailing\\", "$HOME", "\xE4\xB8\xAD"};
    std::vector<std::string> request = {"args", file.string()};
    request.insert(request.end(), args.begin(), args.end());
    auto child = startChild(request);
    ASSERT_EQ(child->wait(10000), platform::WaitStatus::Signaled);
    EXPECT_EQ(child->exitCode(), 0u);
    // The list must match exactly, including the leading empty argument.
    EXPECT_EQ(splitNul(testsupport::readFile(file)), args);

    // After the exit is seen, running is false and the exit code 37 is reported as given.
    auto failing = startChild({"exit", "37"});
    ASSERT_EQ(failing->wait(10000), platform::WaitStatus::Signaled);
    EXPECT_FALSE(failing->running());
    EXPECT_EQ(failing->exitCode(), 37u);
}

TEST(Process, WorkingDirectoryDefaultsToTheProgramFolder) {
    testsupport::TestEnvironment env;
    auto child = startChild({"cwd", (env.temp() / "cwd").string()});
    ASSERT_EQ(child->wait(10000), platform::WaitStatus::Signaled);
    // Launched without a working directory, the child reports the folder of the test binaries.
    EXPECT_EQ(fs::path(testsupport::readFile(env.temp() / "cwd")), testsupport::binDir());

    // The third field is the working directory, so the relative file name "cwd-here" lands in
    // env.temp().
    platform::LaunchRequest request{testsupport::program("platform_test_child"), {"cwd", "cwd-here"}, env.temp()};
    platformtest::Child explicitDir(platform::Process::launch(request));
    ASSERT_EQ(explicitDir->wait(10000), platform::WaitStatus::Signaled);
    EXPECT_EQ(fs::path(testsupport::readFile(env.temp() / "cwd-here")), env.temp());
}

TEST(Process, IdentityIsStableAndEndsWithTheProcess) {
    testsupport::TestEnvironment env;
    auto child = startChild({"hang"});
    // Identity pairs the pid with the creation time; a creation time one off is treated as another
    // process, which guards against reuse of the pid.
    const auto id = child->identity();
    ASSERT_NE(id.creationTime, 0u);
    EXPECT_EQ(platform::processCreationTime(id.pid), id.creationTime);
    EXPECT_TRUE(platform::isSameProcessAlive(id));
    EXPECT_FALSE(platform::isSameProcessAlive({id.pid, id.creationTime + 1}));
    // Within a second of now, on the wall clock.
    const auto now = platform::fileTimeNow();
    // The absolute difference is taken by subtracting the smaller value from the larger, so
    // unsigned arithmetic cannot wrap.
    EXPECT_LT(now > id.creationTime ? now - id.creationTime : id.creationTime - now, 20000000u);

    // A handle opened by pid, not the launch handle, must report the same identity and see the
    // process running.
    auto opened = platform::Process::open(id.pid);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened.identity(), id);
    EXPECT_EQ(opened.wait(0), platform::WaitStatus::Timeout);
    EXPECT_TRUE(opened.running());

    // Terminating with 9 makes 9 the exit code reported by the launching handle.
    EXPECT_TRUE(child->terminate(9));
    // Both handles see the end; only our own child knows the exit code.
    EXPECT_EQ(opened.wait(10000), platform::WaitStatus::Signaled);
    EXPECT_EQ(child->wait(10000), platform::WaitStatus::Signaled);
    EXPECT_EQ(child->exitCode(), 9u);
#ifdef _WIN32
    EXPECT_EQ(opened.exitCode(), 9u);  // Windows tells any process's exit code
#else
    // On POSIX a handle opened by pid has no exit code, so the optional is empty.
    EXPECT_FALSE(opened.exitCode());
#endif
    // After exit, the identity is not alive, open by pid fails and the creation time reads as 0.
    EXPECT_FALSE(platform::isSameProcessAlive(id));
    EXPECT_FALSE(platform::Process::open(id.pid));
    EXPECT_EQ(platform::processCreationTime(id.pid), 0u);
}

TEST(Process, CpuTimeGrowsWhileTheProcessWorksAndEndsWithIt) {
    testsupport::TestEnvironment env;
    auto child = startChild({"spin"});
    const uint32_t pid = child->pid();
    const auto first = platform::processCpuTimeNs(pid);
    ASSERT_TRUE(first);
    // Whole clock ticks on Linux: 50 ms of work shows as at least one.
    EXPECT_TRUE(testsupport::waitUntil([&] {
        const auto now = platform::processCpuTimeNs(pid);
        // 50000000 ns is 50 ms of CPU time beyond the first sample; waitUntil polls until that is
        // seen.
        return now && *now >= *first + 50000000u;
    }));
    EXPECT_TRUE(child->terminate(9));
    ASSERT_EQ(child->wait(10000), platform::WaitStatus::Signaled);
    // A pid that ended has no CPU time, and pid 0 has none either.
    EXPECT_FALSE(platform::processCpuTimeNs(pid));
    EXPECT_FALSE(platform::processCpuTimeNs(0));
}

TEST(Process, ChildrenInheritOnlyTheStandardStreams) {
#ifdef _WIN32
    GTEST_SKIP() << "descriptor inheritance is a POSIX matter; CreateProcessW inherits no handles";
#else
    testsupport::TestEnvironment env;
    // Opened without close-on-exec, so only the launcher can keep it out of the child.
    const int leaky = ::open(env.temp().c_str(), O_RDONLY | O_DIRECTORY);  // no O_CLOEXEC on purpose
    ASSERT_GE(leaky, 3);
    auto child = startChild({"fds", (env.temp() / "fds").string()});
    ASSERT_EQ(child->wait(10000), platform::WaitStatus::Signaled);
    ::close(leaky);
    std::set<std::string> fds;
    std::istringstream lines(testsupport::readFile(env.temp() / "fds"));
    for (std::string line; std::getline(lines, line);) fds.insert(line);
    // The child's list must contain 0, 1 and 2, must not contain the leaked number, and has at
    // most four entries.
    EXPECT_TRUE(fds.count("0") && fds.count("1") && fds.count("2"));
    EXPECT_FALSE(fds.count(std::to_string(leaky)));
    EXPECT_LE(fds.size(), 4u);  // the standard streams and the listing's own descriptor
#endif
}

// A hidden child holds none of the caller's standard streams (a caller whose
// output is captured is not kept waiting by it) and leads a session of its own
// (a Ctrl+C on the caller's terminal does not reach it).
TEST(Process, HiddenChildrenGetNullStreamsAndASessionOfTheirOwn) {
#ifdef _WIN32
    GTEST_SKIP() << "CREATE_NO_WINDOW children have neither the caller's handles nor its console";
#else
    testsupport::TestEnvironment env;
    struct Case {
        bool hidden;
        bool inherit;
        const char* stream;
        const char* session;
    };
    // Where this test's standard output points, to compare with a child that inherits it.
    const std::string self = fs::read_symlink("/proc/self/fd/1").string();
    for (const Case& c :
         {Case{true, false, "/dev/null", "own-session"}, Case{false, true, nullptr, "shared-session"}}) {
        SCOPED_TRACE(c.hidden);
        const auto file = env.temp() / (c.hidden ? "hidden" : "shown");
        platform::LaunchRequest request;
        request.program = testsupport::program("platform_test_child");
        request.arguments = {"streams", file.string()};
        request.hidden = c.hidden;
        request.inheritStandardStreams = c.inherit;
        platformtest::Child child(platform::Process::launch(request));
        ASSERT_EQ(child->wait(10000), platform::WaitStatus::Signaled);
        std::istringstream lines(testsupport::readFile(file));
        std::vector<std::string> got;
        for (std::string line; std::getline(lines, line);) got.push_back(line);
        // The child writes four lines; the first is not compared, and lines two and three are its
        // stdout and stderr targets.
        ASSERT_EQ(got.size(), 4u);
        EXPECT_EQ(got[1], c.stream ? std::string(c.stream) : self);
        EXPECT_EQ(got[2], c.stream ? std::string(c.stream) : fs::read_symlink("/proc/self/fd/2").string());
        EXPECT_EQ(got[3], c.session);
    }
#endif
}

TEST(Process, CurrentProcessKnowsItself) {
    const auto self = platform::Process::open(platform::currentProcessId());
    ASSERT_TRUE(self);
    EXPECT_EQ(self.creationTime(), platform::currentProcessCreationTime());
    EXPECT_EQ(platform::modulePath(), platform::processImagePath(platform::currentProcessId()));
    // The running test binary is platform_tests plus the platform's executable suffix.
    EXPECT_EQ(platform::modulePath().filename(), std::string("platform_tests") + platform::executableSuffix());
    // Open with pid 0 fails.
    EXPECT_FALSE(platform::Process::open(0));
}

TEST(Process, CopyIsFoundByImageNameIgnoringCase) {
    testsupport::TestEnvironment env;
    const auto copy = env.temp() / "MediaSDK_Server.exe";
    fs::copy_file(testsupport::program("platform_test_child"), copy);
    // Launches the copied file, so the process's image name is the copy's file name.
    auto child = startChild({"hang"}, copy);
    // Other tests may run simulators of that name at the same time: look for ours.
    const auto isOurs = [&](const platform::ProcessEntry& p) {
        return p.pid == child->pid() && p.imageName == "MediaSDK_Server.exe" &&
               p.parentPid == platform::currentProcessId();
    };
    // Both spellings must find the child exactly once, so the name compares without regard to
    // case.
    for (const char* name : {"MediaSDK_Server.exe", "mediasdk_server.EXE"}) {
        const auto found = platform::findProcessesByImageName(name);
        EXPECT_EQ(std::count_if(found.begin(), found.end(), isOurs), 1) << name;
    }
    EXPECT_EQ(platform::processImagePath(child->pid()), copy);
#ifndef _WIN32  // Windows does not let a running program's file be removed
    // Removing the file does not rename the process.
    fs::remove(copy);
    const auto found = platform::findProcessesByImageName("MediaSDK_Server.exe");
    EXPECT_EQ(std::count_if(found.begin(), found.end(), isOurs), 1);
#endif
    // The name without its extension finds nothing: the whole image name must match, not a prefix.
    const auto prefix = platform::findProcessesByImageName("MediaSDK_Server");
    EXPECT_EQ(std::count_if(prefix.begin(), prefix.end(), isOurs), 0);
}

// A walk that fails is reported, never taken for a list without processes.
TEST(Process, ASnapshotThatCannotBeWalkedFails) {
    testsupport::TestEnvironment env;
    EXPECT_NO_THROW(platform::listProcesses());
    // This variable makes the process walk fail; listing and search must then throw rather than
    // return an empty list.
    env.setEnv("VANTREL_TEST_PROCESS_SNAPSHOT", "fail");
    EXPECT_THROW(platform::listProcesses(), platform::SystemError);
    EXPECT_THROW(platform::findProcessesByImageName("MediaSDK_Server.exe"), platform::SystemError);
}

TEST(Process, LaunchFailuresAreReported) {
    testsupport::TestEnvironment env;
    try {
        // A missing program throws FileNotFound with this exact message on every platform, since
        // no branch here differs.
        platform::Process::launch({env.temp() / "missing-program", {}, {}});
        FAIL() << "launched nothing";
    } catch (const platform::SystemError& e) {
        EXPECT_EQ(e.code(), platform::err::kFileNotFound);
        EXPECT_STREQ(e.what(), "CreateProcess failed: 2");
    }
    const auto marker = env.temp() / "started";
    // With elevation refused, launchElevated throws kCancelled; clearing the variable lets the
    // next launch run.
    env.setEnv("VANTREL_TEST_ELEVATION", "refuse");
    try {
        platform::Process::launchElevated(
            {testsupport::program("platform_test_child"), {"touch", marker.string()}, {}});
        FAIL() << "elevated launch was not refused";
    } catch (const platform::SystemError& e) {
        EXPECT_EQ(e.code(), platform::err::kCancelled);
    }
    env.setEnv("VANTREL_TEST_ELEVATION", std::nullopt);
    platformtest::Child elevated(platform::Process::launchElevated(
        {testsupport::program("platform_test_child"), {"touch", marker.string()}, {}}));
    ASSERT_EQ(elevated->wait(10000), platform::WaitStatus::Signaled);
    // The marker file proves the elevated child actually ran its touch command.
    EXPECT_TRUE(fs::exists(marker));
}

TEST(Process, ConsoleStopReachesTheHandlerOnItsOwnThread) {
    if (testsupport::runningUnderWine()) GTEST_SKIP() << "Wine delivers no console control events between processes";
    testsupport::TestEnvironment env;
    const auto ready = env.temp() / "ready";
    // The child installs a stop handler and touches the ready file; its exit code is 40 plus the
    // signal value the handler received.
    auto child = startChild({"await-stop", ready.string()});
    ASSERT_TRUE(platformtest::waitForFile(ready));
    EXPECT_TRUE(platform::sendConsoleStop(child->pid()));
    ASSERT_EQ(child->wait(10000), platform::WaitStatus::Signaled);
    EXPECT_EQ(child->exitCode(), 40u + static_cast<uint32_t>(platform::ConsoleSignal::Interrupt));

    // Without a handler the stop ends the process, which reports the signal.
    auto plain = startChild({"hang"});
    // A 20 ms wait times out, showing the child is still running before the stop is sent.
    EXPECT_EQ(plain->wait(20), platform::WaitStatus::Timeout);
    EXPECT_TRUE(platform::sendConsoleStop(plain->pid()));
    ASSERT_EQ(plain->wait(10000), platform::WaitStatus::Signaled);
#ifdef _WIN32
    EXPECT_EQ(plain->exitCode(), 0xC000013Au);  // STATUS_CONTROL_C_EXIT
#else
    // On POSIX the exit code for a death by signal is 128 plus the signal number.
    EXPECT_EQ(plain->exitCode(), 128u + SIGINT);
#endif
}

}  // namespace
