/*
 * Tests how Webcast Mate is located. One part reads cur_path from launcher_config.json under an
 * install root to reach the version folder and finds the Spout library. Another traces a running
 * process image back to its install root. A third builds candidate roots from process images,
 * program-files folders and fixed drives, then walks them in order. DiscoverySources lets a test
 * supply these sources directly, while currentDiscoverySources reads them from the environment.
 * firstResolvingInstallRoot calls a resolver on each candidate and returns the first one that does
 * not throw.
 */
#include "app/webcast4k/installation_discovery.h"

#include <gtest/gtest.h>

#include "app/webcast4k/file_primitives.h"
#include "tests/app/webcast4k/test_helpers.h"
#include "tests/support/test_env.h"
#include "tools/fake_webcast/fake_webcast_installation.h"

namespace fs = std::filesystem;
using namespace tovask::webcast4k;
using webcast4ktest::errorOf;

namespace {

// The message shown when every candidate fails, whatever each resolver call threw.
const std::string kNotFound = "未自动找到 Webcast Mate；请手动选择包含 launcher_config.json 的 webcast_mate 根目录";
const std::string kNoLibrary = "当前 Webcast Mate 版本缺少画面输出组件，请检查或重新安装 Webcast Mate";

}  // namespace

TEST(Webcast4kDiscovery, ResolvesTheVersionFolderAndTheSpoutLibrary) {
    testsupport::TestEnvironment env;
    const auto tree = fakewebcast::createFakeWebcastInstallation(env.root() / "apps");
    // The root is given with a trailing "1.0.0/..", which must be normalised before
    // launcher_config.json is read.
    EXPECT_EQ(resolveWebcastVersionDirectory(tree.installRoot / "1.0.0" / ".."), tree.versionDirectory);
    EXPECT_EQ(locateSpoutLibrary(tree.installRoot), tree.spoutLibrary);

    fs::remove(tree.spoutLibrary);
    EXPECT_EQ(errorOf([&] { locateSpoutLibrary(tree.installRoot); }), kNoLibrary);
    // The version folder has no launcher_config.json, so treating it as a root is refused with its
    // path.
    EXPECT_EQ(errorOf([&] { locateSpoutLibrary(tree.versionDirectory); }),
              "所选目录不是 webcast_mate 根目录（缺少 launcher_config.json）: " + tree.versionDirectory.string());
    EXPECT_EQ(errorOf([&] { resolveWebcastVersionDirectory(""); }), "Webcast Mate 安装根目录为空");

    // Removing only resource/js is enough for the version path to be reported as missing. The
    // message names the version folder itself.
    fs::remove_all(tree.jsDirectory);
    EXPECT_EQ(errorOf([&] { resolveWebcastVersionDirectory(tree.installRoot); }),
              "当前 Webcast Mate 版本路径不存在: " + tree.versionDirectory.string());
}

// A root whose path the system refuses for its length says so, not that its configuration is missing.
TEST(Webcast4kDiscovery, ARootOverThePathLengthLimitIsNamedAsSuch) {
    testsupport::TestEnvironment env;
    fs::path root = env.root();
    // Twenty folders of 250 characters each make a path of about five thousand characters.
    for (int i = 0; i < 20; ++i) root /= std::string(250, static_cast<char>('a' + i));
    root /= "webcast_mate";
    std::error_code error;
    (void)fs::status(root / "launcher_config.json", error);
    // The probe shows whether this system rejects the path for its length. If it does not, the
    // case cannot be set up and the test is skipped.
    if (error != std::errc::filename_too_long) GTEST_SKIP() << "this system takes a path of that length";
    EXPECT_EQ(errorOf([&] { resolveWebcastVersionDirectory(root); }),
              "所选安装根目录的路径超出系统允许的长度: " + pathText(normalizePath(root)));
}

TEST(Webcast4kDiscovery, AcceptsOnlyOneRelativeFolderAsCurPath) {
    testsupport::TestEnvironment env;
    // Only a plain single folder name is accepted. Empty, ".", "..", either separator and every
    // drive-letter form get the one invalid message. A non-string value or a non-object document
    // surfaces the library's type_error, and a comment surfaces parse_error.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"cur_path": "1.0.0"})", "ok"},
        {R"({"cur_path": ""})", "invalid"},
        {R"({"other": 1})", "invalid"},
        {R"({"cur_path": "."})", "invalid"},
        {R"({"cur_path": ".."})", "invalid"},
        {R"({"cur_path": "a\\b"})", "invalid"},
        {R"({"cur_path": "a/b"})", "invalid"},
        {R"({"cur_path": "\\a"})", "invalid"},
        {R"({"cur_path": "C:\\a"})", "invalid"},
        {R"({"cur_path": "C:a"})", "invalid"},
        {R"({"cur_path": "D:"})", "invalid"},
        {R"({"cur_path": 1})", "type"},
        {R"([1])", "type"},
        {R"({"cur_path": "1.0.0" // no comments
})",
         "parse"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        fakewebcast::FakeWebcastOptions options;
        options.launcherConfigText = cases[i].first;
        const auto tree = fakewebcast::createFakeWebcastInstallation(env.root() / std::to_string(i), options);
        std::string outcome = "ok";
        try {
            resolveWebcastVersionDirectory(tree.installRoot);
        } catch (const nlohmann::json::type_error&) {
            outcome = "type";
        } catch (const nlohmann::json::parse_error&) {
            outcome = "parse";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "launcher_config.json 中的 cur_path 无效");
            outcome = "invalid";
        }
        EXPECT_EQ(outcome, cases[i].second) << cases[i].first;
    }
}

TEST(Webcast4kDiscovery, TracesAnImageBackAtMostSixteenFolders) {
    testsupport::TestEnvironment env;
    const auto tree = fakewebcast::createFakeWebcastInstallation(env.root());
    fs::path folder = tree.installRoot;
    // The image lies level folders below the root. At 15 the root is the sixteenth folder checked,
    // counting the image's own folder. At 16 it would be the seventeenth, which is past the limit.
    for (int level = 1; level <= 16; ++level) {
        folder /= "l" + std::to_string(level);
        const auto found = installRootAboveImage(folder / "webcast_mate.exe");
        if (level <= 15) {
            EXPECT_EQ(found, tree.installRoot) << level;
        } else {
            EXPECT_FALSE(found) << level;
        }
    }
}

TEST(Webcast4kDiscovery, WalksCandidatesInOrderAndTriesEachFolderOnce) {
    testsupport::TestEnvironment env;
    DiscoverySources sources;
    const fs::path drive = env.root() / "drives" / "C";
    sources.programFolders = {drive / "Program Files (x86)", drive / "Program Files"};
    sources.fixedDriveRoots = {drive, env.root() / "drives" / "D"};
    // Drive C's own candidates repeat the two program-files roots. firstResolvingInstallRoot skips
    // a root it has already tried, so the 8 candidates lead to 6 attempts.
    const auto candidates = installRootCandidates(sources);
    ASSERT_EQ(candidates.size(), 8u);
    EXPECT_EQ(candidates[2], drive / "Program Files (x86)" / "webcast_mate");
    EXPECT_EQ(candidates[7], env.root() / "drives" / "D" / "webcast_mate");

    std::vector<fs::path> tried;
    const auto found = [&](const fs::path& good) {
        return firstResolvingInstallRoot(candidates, [&](const fs::path& root) {
            tried.push_back(root);
            if (root != good) throw std::runtime_error("no");
        });
    };
    // Every call throws, and the separate errors are replaced by the one not-found message.
    EXPECT_EQ(errorOf([&] { found(env.root() / "nowhere"); }), kNotFound);
    EXPECT_EQ(tried.size(), 6u);  // the two program-files candidates come again from drive C
    tried.clear();
    // The walk stops at the first root whose resolver call returns, here the third one tried.
    EXPECT_EQ(found(drive / "webcast_mate"), drive / "webcast_mate");
    EXPECT_EQ(tried.size(), 3u);
}

TEST(Webcast4kDiscovery, SearchesProgramFoldersThenFixedDrives) {
    testsupport::TestEnvironment env;
    const fs::path drive = env.root() / "drives" / "C";
    const auto unusual = fakewebcast::createFakeWebcastInstallation(env.root() / "apps");
    const auto standard = fakewebcast::createFakeWebcastInstallation(drive / "Program Files");
    // Only ProgramFiles points at the fake drive, so the standard tree is found through the
    // program-folder sources.
    env.setEnv("ProgramFiles(x86)", std::nullopt);
    env.setEnv("ProgramFiles", (drive / "Program Files").string());
    // Processes of other tests are left out: this checks the folders only.
    const auto foldersOnly = [] {
        DiscoverySources sources = currentDiscoverySources();
        sources.processImages.clear();
        return firstResolvingInstallRoot(installRootCandidates(sources), resolveWebcastVersionDirectory);
    };
    EXPECT_EQ(foldersOnly(), standard.installRoot);

    // A running Webcast Mate comes before every standard folder.
    DiscoverySources sources;
    // The image sits in the version folder and traces up to unusual's root, which comes before the
    // program folder.
    sources.processImages = {unusual.versionDirectory / "webcast_mate.exe"};
    sources.programFolders = {drive / "Program Files"};
    EXPECT_EQ(firstResolvingInstallRoot(installRootCandidates(sources), resolveWebcastVersionDirectory),
              unusual.installRoot);

    // An empty ProgramFiles gives no program folder, and the machine's real fixed drives do not
    // hold the fake tree.
    env.setEnv("ProgramFiles", "");
    EXPECT_EQ(errorOf(foldersOnly), kNotFound);
    // Setting VANTREL_FIXED_DRIVES to the fake drive lets that drive's own program-files
    // candidates reach the standard tree.
    env.setEnv("VANTREL_FIXED_DRIVES", drive.string());
    EXPECT_EQ(foldersOnly(), standard.installRoot);
}
