// The Qt-free application libraries link whole into a Windows program (every
// object file, so a platform function without a Win32 backend fails the link)
// and their Windows paths work under the real system calls.

#include <gtest/gtest.h>

#include <string>

#include "app/core/json_files.h"
#include "app/output/diagnostic_summary.h"
#include "app/recording/naming/name_rule.h"
#include "app/webcast4k/file_primitives.h"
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

TEST(ApplicationLibraries, NamesAreCheckedInUtf16Units) {
    EXPECT_EQ(tovask::materials::utf16Length(std::wstring_view(L"名字😀")), 4u);
    EXPECT_TRUE(tovask::materials::validateSingleName("名字").empty());
    EXPECT_FALSE(tovask::materials::validateSingleName("CON.txt").empty());
}

}  // namespace
