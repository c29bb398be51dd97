/*
 * Shared helpers for the recording tests: a naming rule, the names two segments should get under
 * it, a way to drop a recorded file into a folder, a lookup for a folder's only material list, and
 * a runner for the vantrel recovery command. The constants pair each original file name and its
 * start and end time with the expected new name, whose segment number and time come from the
 * original recording.
 */
#pragma once

// A naming rule and recorded files for the recording tests.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/recording/naming/date_time.h"
#include "app/recording/naming/naming_config.h"
#include "platform/strings.h"
#include "tests/support/child_guard.h"
#include "tests/support/test_env.h"

namespace recordingtest {

// Custom naming on, manual account, project "Launch", account "Lin", label "AM",
// default tags: Launch_Lin_<date>_P<segment>_<time>.mp4.
inline nlohmann::json namingRule() {
    // Starts from the default naming config and overrides only the fields the tests depend on.
    nlohmann::json config = tovask::materials::defaultNamingConfig();
    config["enabled"] = true;
    config["accountSource"] = "manual";
    config["profiles"] = nlohmann::json::array({{{"id", "p1"}, {"project", "Launch"}, {"account", "Lin"}}});
    config["selectedProfile"] = "p1";
    config["sessionLabel"] = "AM";
    return config;
}

// Parses an ISO time with offset such as the constants below.
inline tovask::materials::DateTime at(const std::string& iso) {
    return tovask::materials::DateTime::parseIso(iso);
}

// Original names carry the start time with dashes; the expected names keep that time as six digits
// and number the segments P001 and P002.
inline const std::string kFirstOriginal = "2026-10-02 22-01-22.mp4";
inline const std::string kSecondOriginal = "2026-10-02 22-06-24.mp4";
inline const std::string kFirstName = "Launch_Lin_20261002_P001_220122.mp4";
inline const std::string kSecondName = "Launch_Lin_20261002_P002_220624.mp4";
inline const std::string kFirstStart = "2026-10-02T22:01:22.123+08:00";
inline const std::string kFirstEnd = "2026-10-02T22:06:22.500+08:00";
inline const std::string kSecondStart = "2026-10-02T22:06:24.600+08:00";
inline const std::string kSecondEnd = "2026-10-02T22:11:24.601+08:00";

// Creates the folder first, so a test can record into a folder that does not exist yet; returns
// the file's full path.
inline std::filesystem::path record(const std::filesystem::path& folder, const std::string& name,
                                    const std::string& bytes = "mp4 bytes") {
    std::filesystem::create_directories(folder);
    testsupport::writeFile(folder / name, bytes);
    return folder / name;
}

// The single material list in a folder; empty when there is none or several.
inline std::filesystem::path onlyList(const std::filesystem::path& folder) {
    std::filesystem::path found;
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".csv") {
            found = entry.path();
            ++count;
        }
    }
    // Several CSV files count as none, so a test cannot pass on a stray extra list.
    return count == 1 ? found : std::filesystem::path();
}

// Per-user folder under the environment's local app data where the app keeps its naming sessions
// and results.
inline std::filesystem::path userFolder(const testsupport::TestEnvironment& env) {
    return env.localAppData() / "Tovask" / "Vantrel";
}

struct RecoverResult {
    std::optional<uint32_t> exitCode;
    nlohmann::json document;
};

// Runs vantrel in its recovery control mode against the naming-sessions folder and reads back the
// result document it writes.
inline RecoverResult runRecoveryCommand(const testsupport::TestEnvironment& env) {
    const std::filesystem::path result = userFolder(env) / "recover-result.json";
    // Removes a result left by an earlier run so the one read below comes from this child.
    std::filesystem::remove(result);
    auto child = testsupport::launchChild(
        testsupport::program("vantrel"),
        {"--control", "recording-naming-recover", "--journal-root",
         platform::pathToUtf8(userFolder(env) / "naming-sessions"), "--result", platform::pathToUtf8(result)});
    RecoverResult out;
    // Waits up to 60000 ms for the child to exit.
    out.exitCode = child.waitExit(60000);
    out.document = nlohmann::json::parse(testsupport::readFile(result));
    return out;
}

inline std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    // Searching resumes after the inserted text, so a replacement that contains from is not
    // replaced again.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace recordingtest
