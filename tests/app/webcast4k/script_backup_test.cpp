/*
 * Tests the original-script backup. prepareOriginalBackup copies each script about to be patched
 * into a per-version folder with a JSON manifest. loadVerifiedManifest reads that manifest back
 * and refuses it unless its schema, owner folder, file names, sizes and copies all check out.
 * makeBackup builds one backup from a fake installation so each test starts from a verified state,
 * and the cases then rewrite the manifest or the files under it. Failures are compared by message
 * through errorOf, and snapshot comparisons show what a refusal leaves on disk.
 */
#include "app/webcast4k/script_backup.h"

#include <gtest/gtest.h>

#include "app/webcast4k/file_primitives.h"
#include "tests/app/webcast4k/test_helpers.h"
#include "tools/fake_webcast/fake_webcast_installation.h"

namespace fs = std::filesystem;
using namespace tovask::webcast4k;
using webcast4ktest::errorOf;
using webcast4ktest::snapshot;

namespace {

// Shared expected messages: kInvalid for a manifest that is malformed or belongs to another
// folder, kBadName for an unacceptable file name, and kMissing for a copy that is absent or whose
// size does not match.
const std::string kInvalid = "4K 原始备份清单无效或不属于当前版本";
const std::string kBadName = "4K 备份包含无效资源文件名，未恢复任何文件";
const std::string kMissing = "4K 原始备份缺失或大小校验失败，未恢复任何文件";

struct Backed {
    fakewebcast::FakeWebcastInstallation tree;
    fs::path backup;
    nlohmann::json manifest;
};

// backupDirectoryFor names the folder after the version folder, so the backup lands in
// 4k-backups/1.0.0. The scan keeps each file's text because prepareOriginalBackup uses
// currentText.
Backed makeBackup(const fs::path& root) {
    Backed b;
    b.tree = fakewebcast::createFakeWebcastInstallation(root / "install");
    b.backup = backupDirectoryFor(root / "4k-backups", b.tree.versionDirectory);
    b.manifest = prepareOriginalBackup(b.tree.versionDirectory, b.backup,
                                       scanPresetScripts(b.tree.versionDirectory, true).files);
    return b;
}

}  // namespace

TEST(Webcast4kBackup, CreatesAVerifiedByteExactBackup) {
    testsupport::TestEnvironment env;
    const Backed b = makeBackup(env.root());
    EXPECT_EQ(b.backup, env.root() / "4k-backups" / "1.0.0");
    EXPECT_EQ(b.manifest["schema"], 1);
    EXPECT_EQ(b.manifest["webcastRoot"], b.tree.versionDirectory.string());
    EXPECT_EQ(b.manifest["version"], "1.0.0");
    // Only a lower bound is checked, because the creation time changes on every run.
    EXPECT_GT(b.manifest["createdAtMs"].get<uint64_t>(), 1600000000000u);
    // There are two entries, one for each script the fake installation has to patch, and each
    // carries the byte count of the live file it copied.
    ASSERT_EQ(b.manifest["files"].size(), 2u);
    for (const auto& entry : b.manifest["files"]) {
        const std::string name = entry["name"];
        EXPECT_EQ(testsupport::readFile(b.backup / "files" / name), b.tree.readScript(name));
        EXPECT_EQ(entry["size"], b.tree.readScript(name).size());
    }
    EXPECT_EQ(readJsonDocument(b.backup / "manifest.json"), b.manifest);
    EXPECT_EQ(loadVerifiedManifest(b.tree.versionDirectory, b.backup), b.manifest);
    // Only the backup folder is left: the staging folder was renamed into it.
    EXPECT_EQ(std::distance(fs::directory_iterator(env.root() / "4k-backups"), fs::directory_iterator()), 1);

    // Another time: the existing backup is verified and kept as it is.
    const auto before = snapshot(b.backup);
    // A second call with the same scripts returns the stored manifest and rewrites nothing, as the
    // byte snapshot of the backup folder confirms.
    EXPECT_EQ(prepareOriginalBackup(b.tree.versionDirectory, b.backup,
                                    scanPresetScripts(b.tree.versionDirectory, true).files),
              b.manifest);
    EXPECT_EQ(snapshot(b.backup), before);
}

TEST(Webcast4kBackup, RefusesManifestsThatDoNotBelongOrAreUnsafe) {
    testsupport::TestEnvironment env;
    const Backed b = makeBackup(env.root());
    const std::string first = b.manifest["files"][0]["name"];
    const auto withFiles = [&](nlohmann::json files) {
        nlohmann::json m = b.manifest;
        m["files"] = std::move(files);
        return m;
    };
    const auto entry = [](const std::string& name, nlohmann::json size) {
        return nlohmann::json{{"name", name}, {"size", size}};
    };
    // A valid name and size, reused below to build a duplicate and the over-long list.
    const auto firstEntry = b.manifest["files"][0];
    nlohmann::json otherCase = b.manifest;
    std::string upper = b.tree.versionDirectory.string();
    // Upper-casing the whole root still loads, so the owner folder is compared without regard to
    // case.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    otherCase["webcastRoot"] = upper;

    nlohmann::json tooMany = nlohmann::json::array();
    // 1025 copies of one entry are refused as invalid rather than as duplicates, so the count
    // limit is met before duplicate detection.
    for (int i = 0; i < 1025; ++i) tooMany.push_back(firstEntry);

    // Names match without case, so CANVAS_PRESETS.JS duplicates the first entry. A name must be a
    // bare .js file name, which rules out traversal, a drive prefix, a slash, a trailing dot or
    // space, another extension, a tab, an empty name and a 256-character name (253 + ".js"). The
    // sizes 12.0, "12" and an absent size get their own message. 134217729 is one byte over
    // kMaxFileBytes (128 MiB, 134217728); it, -1, a size one byte off, and an entry with no copy
    // all give kMissing, even at size 0.
    const std::vector<std::pair<nlohmann::json, std::string>> cases = {
        {otherCase, "ok"},
        {[&] {
             auto m = b.manifest;
             m["webcastRoot"] = (b.tree.installRoot / "2.0.0").string();
             return m;
         }(),
         kInvalid},
        {nlohmann::json::array(), kInvalid},
        {[&] {
             auto m = b.manifest;
             m["schema"] = 2;
             return m;
         }(),
         kInvalid},
        {[&] {
             auto m = b.manifest;
             m.erase("schema");
             return m;
         }(),
         kInvalid},
        {[&] {
             auto m = b.manifest;
             m.erase("files");
             return m;
         }(),
         kInvalid},
        {withFiles(nlohmann::json::array()), kInvalid},
        {withFiles(nlohmann::json::object()), kInvalid},
        {withFiles(tooMany), kInvalid},
        {withFiles({firstEntry, entry("CANVAS_PRESETS.JS", 1)}), "4K 备份包含重复资源文件，未恢复任何文件"},
        {withFiles({entry("..\\x.js", 1)}), kBadName},
        {withFiles({entry("C:x.js", 1)}), kBadName},
        {withFiles({entry("a/b.js", 1)}), kBadName},
        {withFiles({entry("x.js.", 1)}), kBadName},
        {withFiles({entry("x.js ", 1)}), kBadName},
        {withFiles({entry("x.txt", 1)}), kBadName},
        {withFiles({entry("a\tb.js", 1)}), kBadName},
        {withFiles({entry("", 1)}), kBadName},
        {withFiles({entry(std::string(253, 'a') + ".js", 1)}), kBadName},
        {withFiles({entry(first, 12.0)}), "4K 原始备份大小无效"},
        {withFiles({entry(first, "12")}), "4K 原始备份大小无效"},
        {withFiles({nlohmann::json{{"name", first}}}), "4K 原始备份大小无效"},
        {withFiles({entry(first, 134217729)}), kMissing},
        {withFiles({entry(first, -1)}), kMissing},
        {withFiles({entry(first, firstEntry["size"].get<int64_t>() + 1)}), kMissing},
        {withFiles({entry("layout.js", 10)}), kMissing},  // no copy
        {withFiles({entry("absent.js", 0)}), kMissing},   // no copy, no live script
    };
    for (const auto& [manifest, expected] : cases) {
        // Each case replaces only the manifest on disk, and the copies under files/ stay the same
        // throughout.
        writeJsonAtomically(b.backup / "manifest.json", manifest);
        const std::string outcome = errorOf([&] { loadVerifiedManifest(b.tree.versionDirectory, b.backup); });
        // "ok" marks the one case expected to load, which errorOf reports as "no error".
        EXPECT_EQ(outcome, expected == "ok" ? "no error" : expected) << manifest.dump();
    }
    // A missing name and a string schema are not turned into messages: the json library's own
    // out_of_range and type_error escape loadVerifiedManifest.
    writeJsonAtomically(b.backup / "manifest.json", withFiles({nlohmann::json{{"size", 1}}}));
    EXPECT_THROW(loadVerifiedManifest(b.tree.versionDirectory, b.backup), nlohmann::json::out_of_range);
    writeJsonAtomically(b.backup / "manifest.json", [&] {
        auto m = b.manifest;
        m["schema"] = "1";
        return m;
    }());
    EXPECT_THROW(loadVerifiedManifest(b.tree.versionDirectory, b.backup), nlohmann::json::type_error);
}

TEST(Webcast4kBackup, LimitsTheTotalSize) {
    testsupport::TestEnvironment env;
    const Backed b = makeBackup(env.root());
    // Four full-size copies (sparse files) reach 512 MiB; one byte more is refused.
    nlohmann::json files = nlohmann::json::array();
    // Each copy is kMaxFileBytes long, so four total exactly 512 MiB. Each live script holds one
    // byte, and the load below still succeeds, so live sizes are not compared with the manifest
    // here.
    for (int i = 0; i < 4; ++i) {
        const std::string name = "big" + std::to_string(i) + ".js";
        testsupport::writeFile(b.backup / "files" / name, "");
        fs::resize_file(b.backup / "files" / name, kMaxFileBytes);
        b.tree.writeScript(name, "x");
        files.push_back({{"name", name}, {"size", kMaxFileBytes}});
    }
    // A fifth one-byte entry takes the declared total one byte past 512 MiB. Erasing it at index 4
    // brings the load back to success.
    files.push_back({{"name", "layout.js"}, {"size", 1}});
    nlohmann::json m = b.manifest;
    m["files"] = files;
    writeJsonAtomically(b.backup / "manifest.json", m);
    EXPECT_EQ(errorOf([&] { loadVerifiedManifest(b.tree.versionDirectory, b.backup); }), kMissing);
    m["files"].erase(4);
    writeJsonAtomically(b.backup / "manifest.json", m);
    EXPECT_EQ(errorOf([&] { loadVerifiedManifest(b.tree.versionDirectory, b.backup); }), "no error");
}

TEST(Webcast4kBackup, RefusesToCreateOrKeepAnUnsafeBackup) {
    testsupport::TestEnvironment env;
    const auto tree = fakewebcast::createFakeWebcastInstallation(env.root() / "install");
    const fs::path backup = env.root() / "4k-backups" / "1.0.0";
    auto files = scanPresetScripts(tree.versionDirectory, true).files;

    // A copy that reads back differently removes the whole staging folder.
    auto changed = files;
    // Altering one file's text after the scan fails the backup check. The failure names that
    // file's path, and neither a staging folder nor the backup remains.
    changed[1].currentText += "changed after the scan";
    EXPECT_EQ(errorOf([&] { prepareOriginalBackup(tree.versionDirectory, backup, changed); }),
              "原始文件备份校验失败: " + files[1].path.string());
    EXPECT_TRUE(snapshot(env.root() / "4k-backups").empty());
    EXPECT_FALSE(fs::exists(backup));

    // This process's staging folder left behind blocks it.
    const fs::path staging = backup.string() + ".creating-" + std::to_string(platform::currentProcessId());
    fs::create_directories(staging);
    EXPECT_EQ(errorOf([&] { prepareOriginalBackup(tree.versionDirectory, backup, files); }),
              "发现未完成的备份，请保留并检查该目录后重试");
    fs::remove(staging);

    // A backup folder without a manifest is left untouched.
    testsupport::writeFile(backup / "files" / "canvas_presets.js", "partial");
    EXPECT_EQ(errorOf([&] { prepareOriginalBackup(tree.versionDirectory, backup, files); }),
              "4K 备份目录存在但缺少 manifest.json，拒绝继续");
    EXPECT_EQ(testsupport::readFile(backup / "files" / "canvas_presets.js"), "partial");
    fs::remove_all(backup);

    // An existing backup must still match unpatched live scripts...
    prepareOriginalBackup(tree.versionDirectory, backup, files);
    tree.writeScript("settings_panel.js", files[1].currentText + "// edited\n");
    files = scanPresetScripts(tree.versionDirectory, true).files;
    EXPECT_EQ(errorOf([&] { prepareOriginalBackup(tree.versionDirectory, backup, files); }),
              "当前官方文件与既有原始备份不一致，拒绝覆盖备份");
    // ...and must hold the original of every script about to be patched.
    tree.writeScript("settings_panel.js", testsupport::readFile(backup / "files" / "settings_panel.js"));
    tree.writeScript("new_presets.js", tree.readScript("canvas_presets.js"));
    files = scanPresetScripts(tree.versionDirectory, true).files;
    EXPECT_EQ(errorOf([&] { prepareOriginalBackup(tree.versionDirectory, backup, files); }),
              "现有 4K 原始备份未包含待修改的资源文件，拒绝修改；请先从备份恢复并移除该备份: " +
                  tree.script("new_presets.js").string());
}

TEST(Webcast4kBackup, RefusesABackupReachedThroughALink) {
    testsupport::TestEnvironment env;
    const Backed b = makeBackup(env.root());
    // linked-backups points at the real backups folder. Both loading and creating through it are
    // refused, and the create leaves nothing at the real 2.0.0 path.
    fs::create_directory_symlink(env.root() / "4k-backups", env.root() / "linked-backups");
    EXPECT_EQ(errorOf([&] { loadVerifiedManifest(b.tree.versionDirectory, env.root() / "linked-backups" / "1.0.0"); }),
              "资源或备份路径含重定向链接，请使用实际安装目录");
    const auto files = scanPresetScripts(b.tree.versionDirectory, true).files;
    EXPECT_EQ(errorOf([&] {
                  prepareOriginalBackup(b.tree.versionDirectory, env.root() / "linked-backups" / "2.0.0", files);
              }),
              "资源或备份路径含重定向链接，请使用实际安装目录");
    EXPECT_FALSE(fs::exists(env.root() / "4k-backups" / "2.0.0"));
}
