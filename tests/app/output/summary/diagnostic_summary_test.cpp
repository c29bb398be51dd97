// The user's diagnostic summary, in process and through vantrel's mode.

#include "app/output/diagnostic_summary.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "app/core/app_paths.h"
#include "app/core/json_files.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include "tests/support/test_env.h"
#include "tools/fake_webcast/fake_webcast_installation.h"

namespace fs = std::filesystem;

namespace {

// Splits on CRLF only, so a lone LF stays inside its line. A trailing CRLF ends the loop without
// adding an empty last element, and empty text gives an empty vector; for example "a\r\n\r\nb\r\n"
// gives {"a", "", "b"}.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find("\r\n", start);
        if (end == std::string::npos) {
            out.push_back(text.substr(start));
            break;
        }
        out.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return out;
}

bool hasLine(const std::vector<std::string>& all, const std::string& line) {
    return std::find(all.begin(), all.end(), line) != all.end();
}

// rfind with position 0 can only match at the start, so this is a prefix test. An empty prefix
// matches any line, but never an empty vector.
bool hasLineStarting(const std::vector<std::string>& all, const std::string& prefix) {
    return std::any_of(all.begin(), all.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

// Writes the value into the 64-bit registry view under LocalMachine, which the summary's Loomcam
// instance line reads.
void setInstanceCount(uint32_t count) {
    platform::writeRegistryValue(platform::RegistryHive::LocalMachine, "SOFTWARE\\Tovask\\Loomcam", "InstanceCount",
                                 count, platform::RegistryView::Force64);
}

// Prefixes that every complete summary must contain, each checked with hasLineStarting. Entries
// such as the debug-mode line carry their full expected value, so they also pin that value.
const char* const kSections[] = {"Vantrel 用户诊断摘要",
                                 "生成时间：",
                                 "Webcast Mate：",
                                 "主画布输出：",
                                 "Windows 登录自启动：",
                                 "主画布启动方式：",
                                 "离线等待超时：",
                                 "分段时长：",
                                 "自定义素材命名：",
                                 "输出实例：",
                                 "当前画布：",
                                 "调试模式：关闭",
                                 "用户环境",
                                 "Windows ",
                                 "系统架构：",
                                 "逻辑处理器：",
                                 "系统显示缩放：",
                                 "显卡",
                                 "Webcast Mate 版本：",
                                 "Webcast Mate SDK（MediaSDK 服务组件）：",
                                 "Webcast Mate SDK（PipeSDK2）：",
                                 "Loomcam 已配置实例：",
                                 "诊断范围："};

}  // namespace

// Fakes a Webcast Mate installation under the test's Program Files and points ProgramFiles at it.
// No session record or status file is written, so every setting shows its default.
TEST(DiagnosticSummary, DefaultsWithoutWebcastMateOrSession) {
    testsupport::TestEnvironment env;
    const auto install = fakewebcast::createFakeWebcastInstallation(env.programFiles());
    env.setEnv("ProgramFiles", platform::pathToUtf8(env.programFiles()));
    const fs::path lib = install.versionDirectory / "resources" / "app" / "app.content" / "node_modules" / "@vevevi" /
                         "mediasdk-client" / "lib";
    // A two-byte file exists where the summary looks for the SDK, but it holds no version data, so
    // its line reports a file without a version number instead of a missing component.
    testsupport::writeFile(lib / "MediaSDK.dll", "MZ");
    setInstanceCount(7);
    // The "deep" folder is never created here, so the writer has to create parent folders itself.
    const fs::path out = env.temp() / "deep" / "summary.txt";

    ASSERT_TRUE(tovask::writeUserDiagnosticSummary(out));
    const std::string text = testsupport::readFile(out);
    // The file must start with the UTF-8 byte order mark and end with CRLF.
    ASSERT_EQ(text.rfind("\xEF\xBB\xBF", 0), 0u);
    ASSERT_EQ(text.substr(text.size() - 2), "\r\n");
    // Skips the three BOM bytes so the first split line is the bare title.
    const auto all = lines(text.substr(3));
    for (const char* section : kSections) EXPECT_TRUE(hasLineStarting(all, section)) << section;
    EXPECT_EQ(all[0], "Vantrel 用户诊断摘要");
    EXPECT_EQ(all[1], "");
    for (const char* line :
         {"Webcast Mate：未打开", "主画布输出：未运行", "Windows 登录自启动：关闭", "主画布启动方式：手动",
          "离线等待超时：300 秒（0 表示不限时）", "分段时长：5 分钟", "自定义素材命名：关闭", "输出实例：Loomcam 2",
          "当前画布：尚未读取", "Webcast Mate 版本：1.0.0", "Webcast Mate SDK（MediaSDK 服务组件）：未找到组件",
          "Webcast Mate SDK（MediaSDK）：文件未提供版本号", "Loomcam 已配置实例：0（注册表记录）"}) {
        EXPECT_TRUE(hasLine(all, line)) << line;
    }
}

// A live sleep process supplies the pid and creation time in the schema 5 record, so the session
// counts as running. The status and canvas then come from the supervisor status and the record's
// size.
TEST(DiagnosticSummary, LiveSessionShowsThePublishersVerdictAndCanvas) {
    testsupport::TestEnvironment env;
    fakewebcast::createFakeWebcastInstallation(env.programFiles());
    env.setEnv("ProgramFiles", platform::pathToUtf8(env.programFiles()));
    platform::LaunchRequest request;
    request.program = "/bin/sleep";
    request.arguments = {"600"};
    platform::Process supervisor = platform::Process::launch(request);
    tovask::writeJsonFile(tovask::outputSessionRecordPath(), {{"schema", 5},
                                                              {"instance", 3},
                                                              {"supervisorPid", supervisor.pid()},
                                                              {"supervisorCreationTime", supervisor.creationTime()},
                                                              {"outputWidth", 1280},
                                                              {"outputHeight", 720},
                                                              {"fps", 30}});
    tovask::writeJsonFile(tovask::supervisorStatusPath(), {{"state", "waiting-for-webcast"}});
    const fs::path out = env.temp() / "summary.txt";

    ASSERT_TRUE(tovask::writeUserDiagnosticSummary(out));
    auto all = lines(testsupport::readFile(out));
    EXPECT_TRUE(hasLine(all, "主画布输出：等待 Webcast Mate"));
    EXPECT_TRUE(hasLine(all, "输出实例：Loomcam 3"));
    EXPECT_TRUE(hasLine(all, "当前画布：1280 × 720 · 30 fps · RGB"));

    // Once a publisher status exists, both its state and its size replace what the supervisor
    // status and the record gave.
    tovask::writeJsonFile(tovask::publisherStatusPath(),
                          {{"state", "instance-occupied"}, {"width", 1920}, {"height", 1080}, {"fps", 60}});
    ASSERT_TRUE(tovask::writeUserDiagnosticSummary(out));
    all = lines(testsupport::readFile(out));
    EXPECT_TRUE(hasLine(all, "主画布输出：Loomcam 实例被占用")) << "the publisher's verdict wins";
    EXPECT_TRUE(hasLine(all, "当前画布：1920 × 1080 · 60 fps · RGB"));
    // Ends the sleep process so it does not outlive the test.
    supervisor.terminate();
    supervisor.wait(10000);
}

// One value goes into both the record's instance and the publisher's width. An integer or a
// whole-number double is accepted. A fraction, 1e20 or a string is treated as missing: the
// instance falls back to 2 and the canvas reads as not yet read. 4294967299 is still shown as the
// instance but is rejected as a width.
TEST(DiagnosticSummary, NumbersTheirFieldsCannotHoldReadAsMissing) {
    testsupport::TestEnvironment env;
    fakewebcast::createFakeWebcastInstallation(env.programFiles());
    env.setEnv("ProgramFiles", platform::pathToUtf8(env.programFiles()));
    platform::LaunchRequest request;
    request.program = "/bin/sleep";
    request.arguments = {"600"};
    platform::Process supervisor = platform::Process::launch(request);
    const fs::path out = env.temp() / "summary.txt";
    const struct {
        nlohmann::json value;
        const char* instanceLine;
        const char* canvasLine;
    } cases[] = {
        {3, "输出实例：Loomcam 3", "当前画布：3 × 720 · 30 fps · RGB"},
        {3.0, "输出实例：Loomcam 3", "当前画布：3 × 720 · 30 fps · RGB"},
        {3.5, "输出实例：Loomcam 2", "当前画布：尚未读取"},
        {1e20, "输出实例：Loomcam 2", "当前画布：尚未读取"},
        {4294967299u, "输出实例：Loomcam 4294967299", "当前画布：尚未读取"},
        {"3", "输出实例：Loomcam 2", "当前画布：尚未读取"},
    };
    // Each case rewrites both files, so no earlier case's values carry over.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.dump());
        tovask::writeJsonFile(tovask::outputSessionRecordPath(),
                              {{"schema", 5},
                               {"instance", c.value},
                               {"supervisorPid", supervisor.pid()},
                               {"supervisorCreationTime", supervisor.creationTime()}});
        tovask::writeJsonFile(tovask::publisherStatusPath(),
                              {{"state", "online"}, {"width", c.value}, {"height", 720}, {"fps", 30}});
        ASSERT_TRUE(tovask::writeUserDiagnosticSummary(out));
        const auto all = lines(testsupport::readFile(out));
        EXPECT_TRUE(hasLine(all, c.instanceLine));
        EXPECT_TRUE(hasLine(all, c.canvasLine));
    }
    supervisor.terminate();
    supervisor.wait(10000);
}

// A summary that fails half-way (here: no Webcast Mate to describe, after the
// status lines) leaves the user's file as it was, or none, and no temporary.
TEST(DiagnosticSummary, FailureHalfWayLeavesTheFileAsItWas) {
    testsupport::TestEnvironment env;
    const fs::path folder = env.temp() / "summaries";
    const fs::path out = folder / "summary.txt";
    // No fake installation exists, so writing throws after the status lines. The folder does not
    // exist yet either, and no file may appear.
    EXPECT_THROW(tovask::writeUserDiagnosticSummary(out), std::runtime_error);
    EXPECT_FALSE(fs::exists(out));
    testsupport::writeFile(out, "the last summary");
    // A second failure over an existing file must keep its old content byte for byte.
    EXPECT_THROW(tovask::writeUserDiagnosticSummary(out), std::runtime_error);
    EXPECT_EQ(testsupport::readFile(out), "the last summary");
    std::vector<std::string> names;
    // Only the user's file may remain; any temporary left beside it would show up here.
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"summary.txt"});
}

TEST(DiagnosticSummary, TextsAreCleaned) {
    // CR, LF and DEL each become one space, and a 200-character text is cut to 160.
    EXPECT_EQ(tovask::sanitizeSummaryText(L"GPU\r\nName\x7f"), L"GPU  Name ");
    EXPECT_EQ(tovask::sanitizeSummaryText(std::wstring(200, L'x')).size(), 160u);
    testsupport::TestEnvironment env;
    EXPECT_EQ(tovask::fileVersionText(env.temp() / "missing.dll"), L"未找到组件");
    // In the test environment this Windows version value is expected to read as empty.
    EXPECT_EQ(tovask::readWindowsVersionValue("EditionID"), L"");
}

// Checks that opening the summary runs at most one request at a time: a request made while another
// is still opening is dropped, not queued.
TEST(DiagnosticSummary, OneWindowRequestAtATime) {
    testsupport::TestEnvironment env;
    fakewebcast::createFakeWebcastInstallation(env.programFiles());
    env.setEnv("ProgramFiles", platform::pathToUtf8(env.programFiles()));
    // Shared with the detached threads, which may outlive this test's frame.
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        int opened = 0;
        bool release = false;
    };
    // Captured by value in the callback, so the detached threads keep the shared state alive on
    // their own.
    auto shared = std::make_shared<Shared>();
    // Counts each open, wakes the test, then blocks until release is set, which holds the first
    // request in progress.
    auto open = [shared](const fs::path&) {
        std::unique_lock lock(shared->mutex);
        ++shared->opened;
        shared->changed.notify_all();
        shared->changed.wait(lock, [&] { return shared->release; });
    };
    tovask::openUserDiagnosticSummaryAsync(open);
    std::unique_lock lock(shared->mutex);
    // Waits up to 20 seconds for the first request to reach the callback.
    ASSERT_TRUE(shared->changed.wait_for(lock, std::chrono::seconds(20), [&] { return shared->opened == 1; }));
    lock.unlock();
    // Made while the first request is still blocked in its callback, so the count must stay at 1.
    tovask::openUserDiagnosticSummaryAsync(open);  // dropped while the first runs
    lock.lock();
    EXPECT_EQ(shared->opened, 1);
    // Lets the first request finish; the lock is held so the waiting thread cannot miss the
    // change.
    shared->release = true;
    shared->changed.notify_all();
    lock.unlock();
    // Once the first has finished, a new request runs again.
    // (No request after the second has opened: a thread must not outlive this test's folders.)
    EXPECT_TRUE(testsupport::waitUntil([&] {
        {
            std::lock_guard guard(shared->mutex);
            if (shared->opened >= 2) return true;
        }
        tovask::openUserDiagnosticSummaryAsync(open);
        return false;
    }));
}

// Runs the summary through vantrel's command-line mode in a separate process.
TEST(DiagnosticSummary, VantrelWritesItOnRequest) {
    testsupport::TestEnvironment env;
    fakewebcast::createFakeWebcastInstallation(env.programFiles());
    env.setEnv("ProgramFiles", platform::pathToUtf8(env.programFiles()));
    const fs::path out = env.temp() / "out.txt";
    platform::LaunchRequest request;
    request.program = testsupport::program("vantrel");
    request.arguments = {"--write-user-diagnostic-summary", platform::pathToUtf8(out)};
    platform::Process vantrel = platform::Process::launch(request);
    // Signaled means the process ended within 60 seconds; its exit code must also be 0.
    ASSERT_EQ(vantrel.wait(60000), platform::WaitStatus::Signaled);
    EXPECT_EQ(vantrel.exitCode(), 0u);
    // The BOM is skipped before splitting, as in the in-process test.
    const auto all = lines(testsupport::readFile(out).substr(3));
    for (const char* section : kSections) EXPECT_TRUE(hasLineStarting(all, section)) << section;
}
