/*
 * Tests how AppSettings are read from and written to the settings file. loadSettings falls back to
 * defaults on a missing or unreadable file, clamps numbers into range, stops at the first badly
 * typed key, and reads the earlier location when the current file is absent. saveSettings writes
 * every key to the current path. The recording naming default comes from a provider that each test
 * can replace.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/core/app_paths.h"
#include "app/core/app_settings.h"
#include "app/core/json_files.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Expected defaults are a default AppSettings whose recordingNaming comes from namingDefaults,
// which returns whatever the provider installed at the time of the call gives.
tovask::AppSettings defaults() {
    tovask::AppSettings settings;
    settings.recordingNaming = tovask::namingDefaults();
    return settings;
}

}  // namespace

TEST(AppSettings, ReadingRulesAndClamping) {
    testsupport::TestEnvironment env;
    tovask::setNamingDefaultsProvider([] { return json{{"enabled", false}, {"version", 1}}; });
    const auto d = defaults();
    EXPECT_EQ(d.recordingNaming, (json{{"enabled", false}, {"version", 1}}));

    struct Case {
        const char* file;  // nullptr: no file at all
        tovask::AppSettings expected;
    };
    const auto with = [&](auto change) {
        auto s = d;
        change(s);
        return s;
    };
    // A missing file, an empty object, a top-level array and truncated JSON all give the defaults.
    // Keys are read in a fixed order, shown by where each stopping row ends: instance,
    // offlineTimeoutSeconds, vcamFollowWebcast, recordingIntervalMinutes, recordingFollowLive,
    // then webcastInstallRoot. instance is clamped to 1 through 4 and recordingIntervalMinutes to
    // 1 through 180, while -1e20 stops the reading instead of becoming 1. offlineTimeoutSeconds
    // keeps 0 and 900 but raises 120 to 300.
    const std::vector<Case> cases = {
        {nullptr, d},
        {"{}", d},
        {"[1, 2]", d},
        {"{\"instance\": ", d},
        {R"({"instance": 9})", with([](auto& s) { s.instance = 4; })},
        {R"({"instance": 0})", with([](auto& s) { s.instance = 1; })},
        {R"({"instance": -3})", with([](auto& s) { s.instance = 1; })},
        {R"({"offlineTimeoutSeconds": 120})", with([](auto& s) { s.offlineTimeoutSeconds = 300; })},
        {R"({"offlineTimeoutSeconds": 0})", with([](auto& s) { s.offlineTimeoutSeconds = 0; })},
        {R"({"offlineTimeoutSeconds": 900})", with([](auto& s) { s.offlineTimeoutSeconds = 900; })},
        {R"({"recordingIntervalMinutes": 0})", with([](auto& s) { s.recordingIntervalMinutes = 1; })},
        {R"({"recordingIntervalMinutes": 500})", with([](auto& s) { s.recordingIntervalMinutes = 180; })},
        // A wrongly typed key ends the reading: earlier keys keep their values, later ones their defaults.
        {R"({"instance": "2", "offlineTimeoutSeconds": 60})", d},
        // So does a number no int can hold.
        {R"({"instance": 1e300, "offlineTimeoutSeconds": 60})", d},
        {R"({"instance": 2, "offlineTimeoutSeconds": 4294967296, "vcamFollowWebcast": true})",
         with([](auto& s) { s.instance = 2; })},
        {R"({"recordingIntervalMinutes": -1e20})", d},
        // And one with a fraction.
        {R"({"instance": 3, "recordingIntervalMinutes": 7.5, "recordingFollowLive": false})",
         with([](auto& s) { s.instance = 3; })},
        {R"({"instance": 3, "offlineTimeoutSeconds": 60, "vcamFollowWebcast": "yes", "recordingIntervalMinutes": 9})",
         with([](auto& s) {
             s.instance = 3;
             s.offlineTimeoutSeconds = 60;
         })},
        {R"({"recordingNaming": [1, "x"], "webcastInstallRoot": "D:\\直播\\webcast_mate", "extra": 1})",
         with([](auto& s) {
             // recordingNaming accepts any JSON value, here an array, and unknown keys such as
             // extra are ignored.
             s.recordingNaming = json::array({1, "x"});
             s.webcastInstallRoot = L"D:\\直播\\webcast_mate";
         })},
        {R"({"vcamFollowWebcast": true, "recordingFollowLive": false, "webcastInstallRoot": 5})", with([](auto& s) {
             // A number for webcastInstallRoot stops the reading only after the two booleans read
             // before it were taken.
             s.vcamFollowWebcast = true;
             s.recordingFollowLive = false;
         })},
    };
    for (const auto& c : cases) {
        // The file is removed before each row, so a previous row's file never becomes the input of
        // the next.
        fs::remove(tovask::settingsPath());
        if (c.file) testsupport::writeFile(tovask::settingsPath(), c.file);
        EXPECT_EQ(tovask::loadSettings(), c.expected) << (c.file ? c.file : "(no file)");
    }
}

TEST(AppSettings, EarlierLocationIsReadAndTheNextSaveMovesToTheCurrentOne) {
    testsupport::TestEnvironment env;
    // The earlier location is the native-tray-settings.json file under LocalAppData in
    // Tovask/LoomcamWebcastMate.
    const fs::path earlier = env.localAppData() / "Tovask" / "LoomcamWebcastMate" / "native-tray-settings.json";
    EXPECT_EQ(tovask::earlierSettingsPath(), earlier);
    const std::string earlierText = R"({"instance": 3, "recordingIntervalMinutes": 15})";
    testsupport::writeFile(earlier, earlierText);

    // With only the earlier file present, loadSettings reads it as it would the current one.
    auto settings = tovask::loadSettings();
    EXPECT_EQ(settings.instance, 3);
    EXPECT_EQ(settings.recordingIntervalMinutes, 15);

    settings.instance = 4;
    tovask::saveSettings(settings);
    EXPECT_EQ(testsupport::readFile(earlier), earlierText) << "the earlier file stays untouched";
    EXPECT_EQ(tovask::readJsonFile(tovask::settingsPath())["instance"], 4);
    EXPECT_EQ(tovask::loadSettings().instance, 4) << "the current file wins once it exists";
}

TEST(AppSettings, SaveWritesAllSevenKeysAndRoundTrips) {
    testsupport::TestEnvironment env;
    tovask::AppSettings settings;
    settings.instance = 1;
    settings.offlineTimeoutSeconds = 60;
    settings.vcamFollowWebcast = true;
    settings.recordingIntervalMinutes = 30;
    settings.recordingFollowLive = false;
    settings.recordingNaming = json{{"enabled", true}};
    settings.webcastInstallRoot = L"C:\\Program Files\\webcast_mate";
    tovask::saveSettings(settings);
    // The saved text is exact: keys in alphabetical order, two-space indentation, the naming
    // object nested as given, backslashes escaped and a final newline.
    EXPECT_EQ(testsupport::readFile(tovask::settingsPath()),
              "{\n"
              "  \"instance\": 1,\n"
              "  \"offlineTimeoutSeconds\": 60,\n"
              "  \"recordingFollowLive\": false,\n"
              "  \"recordingIntervalMinutes\": 30,\n"
              "  \"recordingNaming\": {\n"
              "    \"enabled\": true\n"
              "  },\n"
              "  \"vcamFollowWebcast\": true,\n"
              "  \"webcastInstallRoot\": \"C:\\\\Program Files\\\\webcast_mate\"\n"
              "}\n");
    EXPECT_EQ(tovask::loadSettings(), settings);
}
