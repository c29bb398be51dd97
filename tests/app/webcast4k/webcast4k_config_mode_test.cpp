/*
 * Runs runWebcast4KConfig inside this process with argv-style vectors and judges it by its exit
 * code, the JSON result file and byte snapshots of the installation. Exit 0 means success and 1 a
 * failure written to the result. Exit 2 means the result itself could not be written. notRunning
 * is passed so that no process is reported as running. The failure tests also confirm the
 * installation is unchanged and, where shown, that no backup folder was created.
 */
#include "app/webcast4k/webcast4k_config_mode.h"

#include <gtest/gtest.h>

#include "app/webcast4k/file_primitives.h"
#include "tests/app/webcast4k/test_helpers.h"
#include "tools/fake_webcast/fake_webcast_installation.h"

namespace fs = std::filesystem;
using namespace tovask::webcast4k;
using webcast4ktest::notRunning;
using webcast4ktest::snapshot;

namespace {

const std::string kEnabledMessage = "本地 4K 画布选项已启用；请重新打开 Webcast Mate 后在画布设置中选择 4K。";
const std::string kRestoredMessage = "已从逐文件原始备份恢复官方分辨率选项。";

std::wstring wide(const fs::path& path) {
    return pathWide(path);
}

// Each test gets a fresh fake installation under its own root, with the backups and the result
// file in separate folders under LocalAppData.
struct ModeFixture {
    testsupport::TestEnvironment env;
    fakewebcast::FakeWebcastInstallation tree = fakewebcast::createFakeWebcastInstallation(env.root() / "install");
    fs::path backups = env.root() / "LocalAppData" / "4k-backups";
    fs::path result = env.root() / "LocalAppData" / "new" / "webcast-4k-control-result.json";

    // The program name comes first, as in argv, followed by the operation and the three paths the
    // mode needs; tests append to this or build their own vectors.
    std::vector<std::wstring> args(const std::wstring& operation) const {
        return {L"vantrel",
                L"--webcast-4k-config",
                operation,
                L"--webcast-install-root",
                wide(tree.installRoot),
                L"--backup-root",
                wide(backups),
                L"--result",
                wide(result)};
    }
    nlohmann::json readResult() const { return readJsonDocument(result); }
};

}  // namespace

TEST(Webcast4kMode, EnablesAndRestoresWithAResultFile) {
    ModeFixture f;
    const auto original = snapshot(f.tree.installRoot);
    ASSERT_EQ(runWebcast4KConfig(f.args(L"enable"), notRunning), 0);
    // The result reports both the install root given and the version folder found under it, with
    // presetFiles and patchedFiles both 2 for the fake's two preset scripts.
    EXPECT_EQ(f.readResult(), (nlohmann::json{{"message", kEnabledMessage},
                                              {"operation", "enable"},
                                              {"patchedFiles", 2},
                                              {"presetFiles", 2},
                                              {"success", true},
                                              {"webcastInstallRoot", f.tree.installRoot.string()},
                                              {"webcastRoot", f.tree.versionDirectory.string()}}));
    // Enabling again succeeds with the same counts.
    ASSERT_EQ(runWebcast4KConfig(f.args(L"enable"), notRunning), 0);
    // A repeat enable still reports 2, so patchedFiles counts scripts in the patched state rather
    // than scripts written by this run.
    EXPECT_EQ(f.readResult()["patchedFiles"], 2);

    ASSERT_EQ(runWebcast4KConfig(f.args(L"restore"), notRunning), 0);
    EXPECT_EQ(f.readResult()["message"], kRestoredMessage);
    EXPECT_EQ(f.readResult()["patchedFiles"], 0);
    // Restore brings back every byte, so the snapshot equals the one taken before the first
    // enable.
    EXPECT_EQ(snapshot(f.tree.installRoot), original);
}

TEST(Webcast4kMode, ReportsBadArgumentsAsFailures) {
    ModeFixture f;
    const std::wstring root = wide(f.tree.installRoot);
    const std::wstring backups = wide(f.backups);
    const std::wstring result = wide(f.result);
    const std::string missing = "缺少 4K 配置执行参数";
    // Each case lacks or spoils one argument: an operation flag with no value, no backup root, no
    // install root, a wrongly cased operation, an empty root, and the version folder given as the
    // install root, which has no launcher_config.json.
    const std::vector<std::pair<std::vector<std::wstring>, std::string>> cases = {
        {{L"vantrel", L"--webcast-install-root", root, L"--backup-root", backups, L"--result", result,
          L"--webcast-4k-config"},
         missing},
        {{L"vantrel", L"--webcast-4k-config", L"enable", L"--webcast-install-root", root, L"--result", result},
         missing},
        {{L"vantrel", L"--webcast-4k-config", L"enable", L"--backup-root", backups, L"--result", result}, missing},
        {{L"vantrel", L"--webcast-4k-config", L"Enable", L"--webcast-install-root", root, L"--backup-root", backups,
          L"--result", result},
         "未知的 4K 配置操作"},
        {{L"vantrel", L"--webcast-4k-config", L"enable", L"--webcast-install-root", L"", L"--backup-root", backups,
          L"--result", result},
         "Webcast Mate 安装根目录为空"},
        {{L"vantrel", L"--webcast-4k-config", L"enable", L"--webcast-install-root", wide(f.tree.versionDirectory),
          L"--backup-root", backups, L"--result", result},
         "所选目录不是 webcast_mate 根目录（缺少 launcher_config.json）: " + f.tree.versionDirectory.string()},
    };
    const auto original = snapshot(f.tree.installRoot);
    for (const auto& [arguments, error] : cases) {
        // The result is removed first, so each failure must write its own file, holding only error
        // and success.
        fs::remove(f.result);
        EXPECT_EQ(runWebcast4KConfig(arguments, notRunning), 1) << error;
        EXPECT_EQ(f.readResult(), (nlohmann::json{{"error", error}, {"success", false}}));
    }
    EXPECT_EQ(snapshot(f.tree.installRoot), original);
    // Every refusal comes before anything is backed up, so the backup root is never created.
    EXPECT_FALSE(fs::exists(f.backups));

    // Without "--result" a failure still exits with 1 and writes nothing.
    fs::remove(f.result);
    EXPECT_EQ(runWebcast4KConfig({L"vantrel", L"--webcast-4k-config", L"enable"}, notRunning), 1);
    EXPECT_FALSE(fs::exists(f.result));
}

TEST(Webcast4kMode, InstallRootWinsOverTheVersionFolderOption) {
    ModeFixture f;
    auto arguments = f.args(L"enable");
    // --webcast-root names a folder that does not exist, yet the run succeeds and reports the
    // install root, so --webcast-install-root is the one used.
    arguments.insert(arguments.end(), {L"--webcast-root", wide(f.env.root() / "nowhere")});
    ASSERT_EQ(runWebcast4KConfig(arguments, notRunning), 0);
    EXPECT_EQ(f.readResult()["webcastInstallRoot"], f.tree.installRoot.string());

    // With only --webcast-root, the install root is reported empty, and the trailing "." is gone
    // from the reported version folder.
    const std::vector<std::wstring> versionOnly = {
        L"vantrel",       L"--webcast-4k-config", L"restore",  L"--webcast-root", wide(f.tree.versionDirectory / "."),
        L"--backup-root", wide(f.backups),        L"--result", wide(f.result)};
    ASSERT_EQ(runWebcast4KConfig(versionOnly, notRunning), 0);
    EXPECT_EQ(f.readResult()["webcastInstallRoot"], "");
    EXPECT_EQ(f.readResult()["webcastRoot"], f.tree.versionDirectory.string());
}

TEST(Webcast4kMode, AResultThatCannotBeWrittenExitsWithTwoAndChangesNothing) {
    ModeFixture f;
    const auto original = snapshot(f.tree.installRoot);
    // A folder in the result's place cannot be replaced, not even by root.
    fs::create_directories(f.result / "taken");
    // Enable itself could succeed here, but the run exits with 2, and nothing in the installation
    // changed and no backup was made.
    EXPECT_EQ(runWebcast4KConfig(f.args(L"enable"), notRunning), 2);
    EXPECT_EQ(snapshot(f.tree.installRoot), original);
    EXPECT_FALSE(fs::exists(f.backups));
    // An unknown operation with only --result also gives 2 when its failure cannot be written;
    // this call relies on runWebcast4KConfig's default for the second argument.
    EXPECT_EQ(runWebcast4KConfig({L"vantrel", L"--webcast-4k-config", L"x", L"--result", wide(f.result)}), 2);

    // A link planted in the per-user folder does not redirect the result, and
    // the installation is left as it was.
    fs::create_directories(f.env.root() / "elsewhere");
    fs::create_directory_symlink(f.env.root() / "elsewhere", f.env.root() / "LocalAppData" / "planted");
    f.result = f.env.root() / "LocalAppData" / "planted" / "result.json";
    // planted links to elsewhere, and writing the result through it gives 2 rather than a file in
    // elsewhere.
    EXPECT_EQ(runWebcast4KConfig(f.args(L"enable"), notRunning), 2);
    EXPECT_EQ(snapshot(f.tree.installRoot), original);
    EXPECT_FALSE(fs::exists(f.backups));
    EXPECT_TRUE(fs::is_empty(f.env.root() / "elsewhere"));

    // Nor the backups.
    fs::remove_all(f.env.root() / "LocalAppData" / "new");
    f.result = f.env.root() / "LocalAppData" / "result.json";
    f.backups = f.env.root() / "LocalAppData" / "planted" / "4k-backups";
    // The result path is writable now and only the backup root runs through the link, so the run
    // fails with 1 and the link message, and elsewhere stays empty.
    EXPECT_EQ(runWebcast4KConfig(f.args(L"enable"), notRunning), 1);
    EXPECT_EQ(f.readResult()["error"], "资源或备份路径含重定向链接，请使用实际安装目录");
    EXPECT_TRUE(fs::is_empty(f.env.root() / "elsewhere"));
    EXPECT_EQ(snapshot(f.tree.installRoot), original);
}

TEST(Webcast4kMode, AFullDiskLeavesEveryScriptOriginalAndNoTemporaryFile) {
    // A separate 256 KiB filesystem makes running out of space real; the test is skipped where one
    // cannot be made.
    testsupport::SmallFileSystem disk(256 * 1024);
    if (!disk.available()) GTEST_SKIP() << disk.unavailableReason();
    testsupport::TestEnvironment env;
    // The second script to patch needs more room than is left once the first is patched.
    fakewebcast::FakeWebcastOptions options;
    options.jsFiles["settings_panel.js"] += "\n// " + std::string(5 * 4096, 'x') + "\n";
    const auto tree = fakewebcast::createFakeWebcastInstallation(disk.path(), options);
    // The backups and the result stay on the normal test root, so only writes inside the
    // installation run out of room.
    const fs::path backups = env.root() / "4k-backups";
    const fs::path result = env.root() / "result.json";
    // Taken before the disk is filled, so the comparison below is with the untouched scripts.
    const auto original = snapshot(tree.installRoot);
    disk.fillLeaving(2 * 4096);

    EXPECT_EQ(runWebcast4KConfig({L"vantrel", L"--webcast-4k-config", L"enable", L"--webcast-install-root",
                                  wide(tree.installRoot), L"--backup-root", wide(backups), L"--result", wide(result)},
                                 notRunning),
              1);
    // The error names the temporary file for settings_panel.js, the write that ran out of room.
    EXPECT_EQ(readJsonDocument(result)["error"],
              "无法完整写入临时文件: " + resourceTemporaryPath(tree.script("settings_panel.js")).string());
    // The whole installation matches its original snapshot, so the script patched before the
    // failure is back to its original bytes too.
    EXPECT_EQ(snapshot(tree.installRoot), original);
    // No .tmp file is left in the js folder after the failed write.
    for (const auto& entry : fs::directory_iterator(tree.jsDirectory)) {
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
    }
}
