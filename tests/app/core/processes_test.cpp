/*
 * Tests the process helpers against real child processes. Argument quoting is checked by splitting
 * the built text back with platform::splitCommandLine. Started children are looked up by image
 * name and creation time. A failing process list and a refused elevation are forced through
 * environment variables set on the test environment.
 */
#include "app/core/processes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/core/text.h"
#include "platform/strings.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

TEST(Processes, QuotingRuleRoundTrips) {
    struct Case {
        std::wstring argument;
        std::wstring quoted;
    };
    // Every argument is wrapped in quotes, even a plain one. Backslashes stay as they are unless a
    // quote follows them; then each is doubled and an embedded quote gets one more, so a\"b
    // becomes a\\\"b. A trailing run of backslashes is doubled so the closing quote stays a quote,
    // as with the UNC path ending in two backslashes.
    const std::vector<Case> cases = {
        {L"", L"\"\""},
        {L"plain", L"\"plain\""},
        {L"with blank", L"\"with blank\""},
        {L"C:\\Program Files\\Vantrel\\", L"\"C:\\Program Files\\Vantrel\\\\\""},
        {L"C:\\dir\\file.json", L"\"C:\\dir\\file.json\""},
        {L"say \"hi\"", L"\"say \\\"hi\\\"\""},
        {L"a\\\"b", L"\"a\\\\\\\"b\""},
        {L"\\\\server\\share\\\\", L"\"\\\\server\\share\\\\\\\\\""},
        {L"直播 素材", L"\"直播 素材\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tovask::quoteArgument(c.argument), c.quoted);
        // The receiving side splits it back into exactly the argument.
        const auto split = platform::splitCommandLine("prog " + tovask::wideToUtf8(c.quoted));
        ASSERT_EQ(split.size(), 2u);
        EXPECT_EQ(tovask::utf8ToWide(split[1]), c.argument);
    }
    // The program path is quoted like any argument, an empty argument becomes a quoted empty pair,
    // and the parts are joined by single spaces.
    EXPECT_EQ(tovask::buildCommandLine(L"C:\\Vantrel\\vantrel.exe", {L"--control", L"", L"a b"}),
              L"\"C:\\Vantrel\\vantrel.exe\" \"--control\" \"\" \"a b\"");
}

TEST(Processes, OperationIdsAreSixteenUpperHexDigits) {
    std::set<std::wstring> seen;
    for (int i = 0; i < 20; ++i) {
        const std::wstring id = tovask::newOperationId();
        EXPECT_TRUE(std::regex_match(tovask::wideToUtf8(id), std::regex("[0-9A-F]{16}"))) << tovask::wideToUtf8(id);
        seen.insert(id);
    }
    // All twenty ids must differ, not just match the pattern.
    EXPECT_EQ(seen.size(), 20u);
}

TEST(Processes, StartedChildIsIdentifiedAndFoundByImageName) {
    testsupport::TestEnvironment env;
    const fs::path folder = env.root() / "Webcast Mate";
    fs::create_directories(folder);
    // A name no other test uses: process lists are shared by every test running at once.
    const std::string unique = "Core_Probe_" + std::to_string(platform::currentProcessId()) + ".exe";
#ifdef _WIN32
    // The host's sleep would be no Windows process under Wine.
    const fs::path sleeper = testsupport::program("platform_test_child");
    const std::vector<std::wstring> sleep = {L"hang"};
#else
    const fs::path sleeper = "/bin/sleep";
    const std::vector<std::wstring> sleep = {L"60"};
#endif
    fs::copy_file(sleeper, folder / unique);
    fs::copy_file(sleeper, folder / "Webcast Mate.exe");
    // The lookup is given the lowercased name while the copied file keeps its mixed case, so these
    // checks also show that the match ignores case.
    const std::wstring lowerName = tovask::utf8ToWide(platform::asciiLower(unique));

    EXPECT_FALSE(tovask::isProcessRunning(lowerName));
    tovask::StartedProcess child = tovask::startProcess(folder / unique, sleep);
    ASSERT_TRUE(child.process.valid());
    EXPECT_NE(child.processId, 0u);
    EXPECT_NE(child.creationTime, 0u);
    EXPECT_EQ(child.creationTime, tovask::processCreationTime(child.processId));
    EXPECT_TRUE(tovask::isProcessRunning(lowerName));
    child.process.terminate();
    // After terminate, the wait must report Signaled within ten seconds, and only then does the
    // name drop out of the process list.
    EXPECT_EQ(child.process.wait(10000), platform::WaitStatus::Signaled);
    EXPECT_FALSE(tovask::isProcessRunning(lowerName));

    tovask::StartedProcess mate = tovask::startProcess(folder / "Webcast Mate.exe", sleep);
    // A running image named Webcast Mate.exe is enough, even though it is only a copy of the
    // sleeper.
    EXPECT_TRUE(tovask::isWebcastMateRunning());
    mate.process.terminate();
    mate.process.wait(10000);

    try {
        // A missing executable throws a runtime_error whose text starts with the CreateProcess
        // prefix, with no platform branch in this check.
        tovask::startProcess(folder / "missing.exe", {});
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_TRUE(std::string(error.what()).starts_with("CreateProcess failed: ")) << error.what();
    }
}

// A process list that cannot be taken never says Webcast Mate is closed: that
// answer would let the 4K canvas be changed under a running Webcast Mate.
TEST(Processes, AFailedProcessListCountsAsWebcastMateRunning) {
    testsupport::TestEnvironment env;
    EXPECT_FALSE(tovask::isWebcastMateRunning());
    env.setEnv("VANTREL_TEST_PROCESS_SNAPSHOT", "fail");
    EXPECT_THROW(platform::listProcesses(), platform::SystemError);
    EXPECT_TRUE(tovask::isWebcastMateRunning());
    // isProcessRunning takes the other side on the same failure: the named process counts as not
    // running.
    EXPECT_FALSE(tovask::isProcessRunning(L"MediaSDK_Server.exe"));
}

TEST(Processes, ElevatedRunReportsTheExitCodeOrTheRefusal) {
    testsupport::TestEnvironment env;
    // The elevated child is this test program itself; listing its tests ends with 0.
    EXPECT_EQ(tovask::runElevatedAndWait({L"--gtest_list_tests"}, 60000), 0u);

    // This variable makes the elevation be refused, which must surface as a runtime_error with a
    // fixed user text instead of an exit code.
    env.setEnv("VANTREL_TEST_ELEVATION", "refuse");
    try {
        tovask::runElevatedAndWait({L"--gtest_list_tests"}, 60000);
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "未获得所需的系统权限，操作已取消");
    }
}
