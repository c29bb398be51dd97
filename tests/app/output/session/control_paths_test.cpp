// The elevated control children write only inside the per-user folder.

#include <gtest/gtest.h>

#include "app/core/app_paths.h"
#include "app/core/json_files.h"
#include "app/output/control_dispatcher.h"
#include "platform/strings.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

TEST(ControlPaths, OnlyInsideThePerUserFolderAndNeverThroughALink) {
    testsupport::TestEnvironment env;  // no media service: a permitted stop fails at the pipe
    const fs::path user = tovask::appDataDirectory();
    fs::create_directories(user);
    fs::create_directories(env.temp());
    // A link inside the per-user folder that points outside it, used by the link cases.
    fs::create_directory_symlink(env.temp(), user / "linked");
    const fs::path result = user / "result.json";
    auto wide = [](const fs::path& path) { return platform::utf8ToWideChecked(platform::pathToUtf8(path)).value(); };
    // With no media service, even a permitted stop returns 1, so only the error text in the result
    // file tells a refusal from a pipe failure.
    auto stop = [&](std::vector<std::wstring> options) {
        std::vector<std::wstring> arguments = {L"vantrel", L"--control", L"stop", L"--spout-name", L"S"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        return tovask::dispatchControlCommand(arguments);
    };
    const std::string refused = "Control path outside the per-user folder or through a link: ";

    struct Case {
        const char* name;
        fs::path backup;
        bool permitted;
    };
    const std::vector<Case> cases = {
        {"inside", user / "backup.json", true},
        {"outside", env.temp() / "backup.json", false},
        {"through a link", user / "linked" / "backup.json", false},
        {"climbing out", user / ".." / ".." / "backup.json", false},
        {"relative", "backup.json", false},
        {"the folder itself", user, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the file first keeps a stale result from an earlier case from being read.
        fs::remove(result);
        EXPECT_EQ(stop({L"--backup", wide(c.backup), L"--result", wide(result)}), 1);
        const std::string error = tovask::readJsonFile(result).value("error", "");
        // rfind(refused, 0) == 0 tests whether the error starts with the refusal text.
        EXPECT_EQ(error.rfind(refused, 0) == 0, !c.permitted) << error;
    }

    // A result that may not be written is not written; the child only fails.
    for (const fs::path& outside : {env.temp() / "result.json", user / "linked" / "result.json"}) {
        // Both targets lead to env.temp()/result.json, since linked points at env.temp(), so a
        // single existence check covers both.
        EXPECT_EQ(stop({L"--result", wide(outside)}), 1);
        EXPECT_FALSE(fs::exists(env.temp() / "result.json"));
    }
}

// A per-user folder that itself sits behind a link (a home on another disk) is
// the user's own setup: paths in it are taken, links below it still are not.
TEST(ControlPaths, PerUserFolderBehindALinkIsResolvedOnce) {
    testsupport::TestEnvironment env;
    const fs::path real = env.root() / "other-disk";
    fs::create_directories(real);
    fs::create_directories(env.temp());
    // The per-user folder is reached through this link, which VANTREL_LOCAL_APPDATA then names.
    fs::create_directory_symlink(real, env.root() / "linked-appdata");
    env.setEnv("VANTREL_LOCAL_APPDATA", platform::pathToUtf8(env.root() / "linked-appdata"));
    const fs::path user = tovask::appDataDirectory();
    fs::create_directories(user);
    fs::create_directory_symlink(env.temp(), user / "linked");
    auto wide = [](const fs::path& path) { return platform::utf8ToWideChecked(platform::pathToUtf8(path)).value(); };
    const std::string refused = "Control path outside the per-user folder or through a link: ";
    const fs::path result = user / "result.json";
    // The path through the folder's own link and its weakly_canonical resolved form are both
    // accepted. A link created below the folder is still refused.
    for (const auto& [backup, permitted] :
         std::vector<std::pair<fs::path, bool>>{{user / "backup.json", true},
                                                {fs::weakly_canonical(user) / "backup.json", true},
                                                {user / "linked" / "backup.json", false}}) {
        SCOPED_TRACE(backup.string());
        // Cleared each pass so that only this call's result is read.
        fs::remove(result);
        EXPECT_EQ(tovask::dispatchControlCommand({L"vantrel", L"--control", L"stop", L"--spout-name", L"S", L"--backup",
                                                  wide(backup), L"--result", wide(result)}),
                  1);
        const std::string error = tovask::readJsonFile(result).value("error", "");
        EXPECT_EQ(error.rfind(refused, 0) == 0, !permitted) << error;
    }
}
