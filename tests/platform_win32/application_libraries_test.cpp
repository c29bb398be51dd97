// The Qt-free application libraries link whole into a Windows program (every
// object file, so a platform function without a Win32 backend fails the link)
// and their Windows paths work under the real system calls.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>

#include "app/core/auto_start.h"
#include "app/core/app_paths.h"
#include "app/core/json_files.h"
#include "app/core/processes.h"
#include "app/core/user_events.h"
#include "app/output/diagnostic_summary.h"
#include "app/output/media_sdk_pipe.h"
#include "app/recording/recording_status.h"
#include "app/recording/naming/name_rule.h"
#include "app/webcast4k/file_primitives.h"
#include "platform/file_handle.h"
#include "platform/pipe.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include "tests/support/test_env.h"

namespace {

TEST(ApplicationLibraries, FilesAreReplacedWholeThroughTheWindowsBackend) {
    testsupport::TestEnvironment env;
    const auto path = env.temp() / "nested" / "state.json";
    tovask::writeJsonFile(path, {{"b", 1}, {"a", "中文"}});
    tovask::writeJsonFile(path, {{"a", 2}});
    EXPECT_EQ(tovask::readJsonFile(path), (nlohmann::json{{"a", 2}}));

    const auto resource = env.temp() / "preset.js";
    tovask::webcast4k::replaceResourceFile(resource, "old");
    tovask::webcast4k::replaceResourceFile(resource, "new");
    EXPECT_EQ(tovask::webcast4k::readWholeFile(resource), "new");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(env.temp()), {}), 2) << "a temporary file was left";
}

TEST(ApplicationLibraries, TheEnvironmentSummaryReadsTheSystem) {
    testsupport::TestEnvironment env;
    const std::string text = platform::wideToUtf8Lenient(tovask::describeUserEnvironment(env.temp() / "1.0.0"));
    EXPECT_NE(text.find("系统架构：x64"), std::string::npos) << text;
    EXPECT_EQ(text.find("逻辑处理器：0"), std::string::npos) << text;
    EXPECT_NE(text.find("内存：总计 "), std::string::npos) << text;
    EXPECT_NE(text.find("系统时区："), std::string::npos) << text;
    EXPECT_EQ(tovask::fileVersionText(env.temp() / "missing.dll"), L"未找到组件");
}

// The Run value in the form a user or an earlier version writes it reads as
// on; the same text as an expandable string reads as off.
TEST(ApplicationLibraries, TheLogOnStartValueIsReadByItsTypeAndText) {
    testsupport::TestEnvironment env;
    constexpr char kRun[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    const std::string expected = "\"" + platform::pathToUtf8(platform::modulePath()) + "\" --hidden";
    tovask::setAutoStart(true);
    EXPECT_EQ(platform::readRegistryValue(platform::RegistryHive::CurrentUser, kRun, "TovaskVantrel"),
              platform::RegistryValue(expected));
    platform::writeRegistryValue(platform::RegistryHive::CurrentUser, kRun, "TovaskVantrel", expected);
    EXPECT_TRUE(tovask::isAutoStartEnabled());
    platform::writeRegistryValue(platform::RegistryHive::CurrentUser, kRun, "TovaskVantrel",
                                 platform::RegistryExpandString{expected});
    EXPECT_FALSE(tovask::isAutoStartEnabled());
    tovask::setAutoStart(false);
    EXPECT_EQ(platform::readRegistryValue(platform::RegistryHive::CurrentUser, kRun, "TovaskVantrel"), std::nullopt);
}

// Process32FirstW failing is a failed list, never an empty one.
TEST(ApplicationLibraries, AProcessListThatCannotBeWalkedCountsAsWebcastMateRunning) {
    testsupport::TestEnvironment env;
    EXPECT_FALSE(tovask::isWebcastMateRunning());
    env.setEnv("VANTREL_TEST_PROCESS_SNAPSHOT", "fail");
    EXPECT_TRUE(tovask::isWebcastMateRunning());
}

// The trace and the event log are appended to while another process holds
// them open with delete access (a reader, a renamer): the lines still arrive.
TEST(ApplicationLibraries, LogLinesAreAppendedWhileOthersHoldTheFile) {
    testsupport::TestEnvironment env;
    const auto trace = env.temp() / "recording-diagnostic.jsonl";
    const auto events = tovask::userEventLogPath();
    std::filesystem::create_directories(events.parent_path());
    testsupport::writeFile(trace, "");
    testsupport::writeFile(events, "");
    {
        auto traceHolder = platform::FileHandle::openExisting(trace, platform::FileAccess::ReadDelete,
                                                              platform::FileSharing::ReadWriteDelete);
        auto eventsHolder = platform::FileHandle::openExisting(events, platform::FileAccess::ReadDelete,
                                                               platform::FileSharing::ReadWriteDelete);
        tovask::traceRecordingStatusEvent(env.temp() / "segmented-recording-status.json", "recording_phase",
                                          "recording", 1);
        tovask::appendUserEvent(L"主画布输出已停止");
    }
    EXPECT_NE(testsupport::readFile(trace).find("\"event\":\"recording_phase\""), std::string::npos);
    EXPECT_TRUE(testsupport::readFile(events).ends_with(" 主画布输出已停止\n"));
}

// A media service that closes the pipe after the request: Windows' read fails
// with ERROR_BROKEN_PIPE, and the exchange reports that read failure.
TEST(ApplicationLibraries, AMediaServiceThatHangsUpFailsTheReadWithItsNumber) {
    testsupport::TestEnvironment env;
    auto server = platform::PipeServer::listen(tovask::kMediaSdkPipeName);
    std::thread service([&] {
        platform::PipeConnection connection = server.accept(10000);
        char buffer[4096];
        if (connection) connection.read(buffer, sizeof buffer, 10000);
    });
    auto connection = platform::connectPipe(tovask::kMediaSdkPipeName, 3000);
    std::string error;
    try {
        tovask::mediaSdkPipeInvoke(connection, "C", nullptr, tovask::MediaSdkLimits{});
    } catch (const std::runtime_error& e) {
        error = e.what();
    }
    service.join();
    EXPECT_EQ(error, "ReadFile failed, win32=109");
}

TEST(ApplicationLibraries, NamesAreCheckedInUtf16Units) {
    EXPECT_EQ(tovask::materials::utf16Length(std::wstring_view(L"名字😀")), 4u);
    EXPECT_TRUE(tovask::materials::validateSingleName("名字").empty());
    EXPECT_FALSE(tovask::materials::validateSingleName("CON.txt").empty());
}

}  // namespace
