/*
 * Tests drive enable4KCanvas and restore4KCanvas against fake Webcast Mate trees built in a
 * temporary environment, and compare whole-tree snapshots before and after each call. Each
 * operation takes a version directory, a backup folder and a predicate that says whether the
 * program is running. notRunning lets the change go ahead, and a predicate returning true makes it
 * refuse. The checks cover the enable, restore and enable-again cycle, refusals that must leave
 * every file as it was, rollback after a failed write, and refusal of links on the path.
 * inspectVersionDirectory reads the resulting state back from disk.
 */
#include "app/webcast4k/canvas_4k_change.h"

#include <gtest/gtest.h>

#include "app/webcast4k/file_primitives.h"
#include "app/webcast4k/inspection.h"
#include "app/webcast4k/script_backup.h"
#include "tests/app/webcast4k/test_helpers.h"
#include "tools/fake_webcast/fake_webcast_installation.h"

namespace fs = std::filesystem;
using namespace tovask::webcast4k;
using webcast4ktest::errorOf;
using webcast4ktest::notRunning;
using webcast4ktest::snapshot;

namespace {

// Scans the version directory afresh on each call, so every check sees the files as they now are
// on disk, not a cached answer.
int32_t stateOf(const fakewebcast::FakeWebcastInstallation& tree) {
    return inspectVersionDirectory(tree.versionDirectory).state;
}

}  // namespace

TEST(Webcast4kChange, EnablesRestoresAndEnablesAgain) {
    testsupport::TestEnvironment env;
    const auto tree = fakewebcast::createFakeWebcastInstallation(env.root());
    const fs::path backups = env.root() / "4k-backups";
    const auto original = snapshot(tree.installRoot);

    enable4KCanvas(tree.versionDirectory, backups, notRunning);
    EXPECT_EQ(stateOf(tree), Inspection::Enabled);
    const auto enabled = snapshot(tree.installRoot);
    // In the standard fake tree only the two preset scripts may change on enable, and every other
    // file must keep its original bytes.
    for (const auto& [name, bytes] : enabled) {
        const bool preset = name.ends_with("canvas_presets.js") || name.ends_with("settings_panel.js");
        EXPECT_EQ(bytes != original.at(name), preset) << name;
    }
    // Taken after the first enable, so the later calls can show that the backup folder stays byte
    // for byte the same.
    const auto backup = snapshot(backups);

    // Enabled already: nothing is written, the backup is not even looked at.
    enable4KCanvas(tree.versionDirectory, backups, notRunning);
    EXPECT_EQ(snapshot(tree.installRoot), enabled);
    EXPECT_EQ(snapshot(backups), backup);

    restore4KCanvas(tree.versionDirectory, backups, notRunning);
    EXPECT_EQ(snapshot(tree.installRoot), original);
    EXPECT_EQ(stateOf(tree), Inspection::NotEnabled);

    // After a restore the existing backup is verified, not made again.
    enable4KCanvas(tree.versionDirectory, backups, notRunning);
    EXPECT_EQ(snapshot(tree.installRoot), enabled);
    EXPECT_EQ(snapshot(backups), backup);
}

TEST(Webcast4kChange, RefusesBeforeTouchingAnything) {
    testsupport::TestEnvironment env;
    const fs::path backups = env.root() / "4k-backups";
    // Reports the program as running, so both operations must refuse before reading or writing
    // anything.
    const auto running = [] { return true; };
    const auto tree = fakewebcast::createFakeWebcastInstallation(env.root() / "a");
    const auto original = snapshot(env.root());
    EXPECT_EQ(errorOf([&] { enable4KCanvas(tree.versionDirectory, backups, running); }),
              "必须先完全关闭 Webcast Mate 及 MediaSDK_Server，4K 选项才会生效");
    EXPECT_EQ(errorOf([&] { restore4KCanvas(tree.versionDirectory, backups, running); }),
              "必须先完全关闭 Webcast Mate 及 MediaSDK_Server，才能恢复官方文件");
    // No backup exists yet, so restore fails and names the manifest it expected under the backup
    // folder's "1.0.0" subfolder, the fake tree's version name.
    EXPECT_EQ(errorOf([&] { restore4KCanvas(tree.versionDirectory, backups, notRunning); }),
              "无法读取文件: " + (backups / "1.0.0" / "manifest.json").string());

    // The only script has the marker comment but no preset list, so enable finds nothing it can
    // patch.
    fakewebcast::FakeWebcastOptions noLists;
    noLists.jsFiles = {{"a.js", "// resolutionPresets\nvar x=[1,2];"}};
    const auto bare = fakewebcast::createFakeWebcastInstallation(env.root() / "b", noLists);
    EXPECT_EQ(errorOf([&] { enable4KCanvas(bare.versionDirectory, backups, notRunning); }),
              "未识别到当前版本的分辨率预设，未修改任何文件");

    // A hand-patched script makes the set mixed.
    const auto mixed = fakewebcast::createFakeWebcastInstallation(env.root() / "c");
    // Scanning with true yields each preset file's patched text. Writing only the first one leaves
    // one script patched and one unpatched.
    const auto scan = scanPresetScripts(mixed.versionDirectory, true);
    mixed.writeScript("canvas_presets.js", scan.files[0].patchedText);
    const auto beforeMixed = snapshot(env.root());
    EXPECT_EQ(errorOf([&] { enable4KCanvas(mixed.versionDirectory, backups, notRunning); }),
              "4K 资源文件处于混合状态，请先使用原始备份恢复");
    EXPECT_EQ(snapshot(env.root()), beforeMixed);
    // The refusal comes before any backup is written, so the backup folder is never created.
    EXPECT_FALSE(fs::exists(backups));

    // A backup made for another version folder restores nothing.
    enable4KCanvas(tree.versionDirectory, backups, notRunning);
    const auto other = fakewebcast::createFakeWebcastInstallation(env.root() / "d");
    const auto beforeOther = snapshot(other.installRoot);
    // other has the same default version name, so restore reaches tree's manifest. It refuses
    // because that manifest names a different folder.
    EXPECT_EQ(errorOf([&] { restore4KCanvas(other.versionDirectory, backups, notRunning); }),
              "4K 原始备份清单无效或不属于当前版本");
    EXPECT_EQ(snapshot(other.installRoot), beforeOther);
}

TEST(Webcast4kChange, AFailedWriteRollsBackWhatWasWritten) {
    testsupport::TestEnvironment env;
    fakewebcast::FakeWebcastOptions options;
    // Copying canvas_presets.js under a third name gives three preset scripts. The blocked
    // replacement then falls after one that was already written, so the rollback has something to
    // undo.
    options.jsFiles["third_presets.js"] = options.jsFiles["canvas_presets.js"];
    const auto tree = fakewebcast::createFakeWebcastInstallation(env.root(), options);
    const auto original = snapshot(tree.installRoot);
    // The second script's temporary name is taken by a folder, so its replacement fails.
    const fs::path blocked = tree.script("settings_panel.js").string() + ".tovask4k." +
                             std::to_string(platform::currentProcessId()) + ".tmp";
    // A non-empty folder cannot be opened as a file or removed as an empty entry, so creating the
    // temporary file fails.
    fs::create_directories(blocked / "x");
    EXPECT_EQ(errorOf([&] { enable4KCanvas(tree.versionDirectory, env.root() / "4k-backups", notRunning); }),
              "无法创建临时文件: " + blocked.string());
    EXPECT_EQ(snapshot(tree.installRoot), original);
    // The backup is written before any script and is kept after the scripts are rolled back.
    EXPECT_TRUE(fs::exists(env.root() / "4k-backups" / "1.0.0" / "manifest.json"));
}

TEST(Webcast4kChange, RefusesLinksOnTheWayToTheScripts) {
    testsupport::TestEnvironment env;
    const auto tree = fakewebcast::createFakeWebcastInstallation(env.root() / "real");
    // A directory link inside the install root points at the real version folder.
    fs::create_directory_symlink(tree.versionDirectory, tree.installRoot / "linked");
    const auto original = snapshot(env.root());
    // Both operations share one signature, so one loop checks that each refuses the linked version
    // path.
    for (const auto& operation : {enable4KCanvas, restore4KCanvas}) {
        EXPECT_EQ(errorOf([&] { operation(tree.installRoot / "linked", env.root() / "4k-backups", notRunning); }),
                  "资源或备份路径含重定向链接，请使用实际安装目录");
    }
    // A single script that is a link is refused before any backup is made.
    fs::rename(tree.script("settings_panel.js"), env.root() / "elsewhere.js");
    // The folder path stays free of links, but one script is now a file link to a copy outside the
    // tree.
    fs::create_symlink(env.root() / "elsewhere.js", tree.script("settings_panel.js"));
    EXPECT_EQ(errorOf([&] { enable4KCanvas(tree.versionDirectory, env.root() / "4k-backups", notRunning); }),
              "资源或备份路径含重定向链接，请使用实际安装目录");
    // The link is caught before the backup step, so the backup folder never appears.
    EXPECT_FALSE(fs::exists(env.root() / "4k-backups"));
}
