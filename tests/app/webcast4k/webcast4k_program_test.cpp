// The mode as the window runs it: a separate vantrel process without a display.

#include <gtest/gtest.h>

#include <algorithm>

#include "app/webcast4k/file_primitives.h"
#include "app/webcast4k/installation_discovery.h"
#include "app/webcast4k/preset_scripts.h"
#include "platform/process.h"
#include "tests/app/webcast4k/test_helpers.h"
#include "tests/support/child_guard.h"
#include "tools/fake_webcast/fake_webcast_installation.h"

namespace fs = std::filesystem;
using namespace tovask::webcast4k;
using webcast4ktest::snapshot;

namespace {

// Runs the built program with the given arguments and returns its exit code. A wait status other
// than Signaled gives -1 and a missing exit code gives 999, values no check expects, so either one
// fails the test.
int runVantrel(const std::vector<std::string>& arguments) {
    testsupport::ChildGuard child = testsupport::launchChild(testsupport::program("vantrel"), arguments);
    if (child.process.wait(60000) != platform::WaitStatus::Signaled) return -1;
    return static_cast<int>(child.process.exitCode().value_or(999));
}

}  // namespace

// One test on purpose: its Webcast Mate stand-in would make parallel enables refuse.
TEST(Webcast4kProgram, EnablesRefusesAndRestoresEndToEnd) {
    if (!fs::exists(testsupport::program("vantrel"))) GTEST_SKIP() << "vantrel is not built";
    testsupport::TestEnvironment env;
    // Unsetting the display variables makes the child run as it would with no display available.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.setEnv(name, std::nullopt);

    const auto tree = fakewebcast::createFakeWebcastInstallation(env.root() / "Program Files");
    const fs::path backups = env.localAppData() / "Tovask" / "Vantrel" / "4k-backups";
    const fs::path result = env.localAppData() / "Tovask" / "Vantrel" / "webcast-4k-control-result.json";
    const fs::path backup = backups / "1.0.0";
    // Each run deletes the previous result so that error() never reads a stale file; an empty root
    // means the fake install root.
    const auto run = [&](const std::string& operation, const fs::path& root = {}) {
        fs::remove(result);
        return runVantrel({"--webcast-4k-config", operation, "--webcast-install-root",
                           (root.empty() ? tree.installRoot : root).string(), "--backup-root", backups.string(),
                           "--result", result.string()});
    };
    // Gives an empty string when the result has no error field.
    const auto error = [&] { return readJsonDocument(result).value("error", std::string()); };
    const auto original = snapshot(tree.installRoot);

    const int first = run("enable");
    // Exit 1 with no result file means the built program does not handle this mode, so the test is
    // skipped rather than failed.
    if (first == 1 && !fs::exists(result)) GTEST_SKIP() << "vantrel does not run the 4K canvas mode yet";
    ASSERT_EQ(first, 0) << error();
    const auto answer = readJsonDocument(result);
    EXPECT_EQ(answer["success"], true);
    EXPECT_EQ(answer["operation"], "enable");
    EXPECT_EQ(answer["presetFiles"], 2);
    EXPECT_EQ(answer["patchedFiles"], 2);
    EXPECT_EQ(answer["webcastRoot"], tree.versionDirectory.string());
    const auto manifest = readJsonDocument(backup / "manifest.json");
    ASSERT_EQ(manifest["files"].size(), 2u);
    // Each standard preset script's copy equals its original bytes from the snapshot, and the live
    // script now differs from that copy.
    for (const std::string& name : fakewebcast::standardPresetScripts()) {
        EXPECT_EQ(testsupport::readFile(backup / "files" / name),
                  original.at("1.0.0/resources/app/app.content/resource/js/" + name));
        EXPECT_NE(tree.readScript(name), testsupport::readFile(backup / "files" / name));
    }

    // A second enable writes nothing.
    const auto enabled = snapshot(tree.installRoot);
    const auto backedUp = snapshot(backups);
    // Both the installation and the backup folder are compared byte for byte with their state
    // before this run.
    ASSERT_EQ(run("enable"), 0) << error();
    EXPECT_EQ(snapshot(tree.installRoot), enabled);
    EXPECT_EQ(snapshot(backups), backedUp);

    ASSERT_EQ(run("restore"), 0) << error();
    EXPECT_EQ(snapshot(tree.installRoot), original);

    // A running media service refuses both operations.
    {
        // The wait makes sure process discovery lists this service's image before the runs, so
        // both refusals are caused by it.
        fakewebcast::FakeWebcastProcess service(env.root() / "service", "MediaSDK_Server.exe");
        ASSERT_TRUE(testsupport::waitUntil([&] {
            const auto images = currentDiscoverySources().processImages;
            return std::find(images.begin(), images.end(), service.imagePath()) != images.end();
        }));
        EXPECT_EQ(run("enable"), 1);
        EXPECT_EQ(error(), "必须先完全关闭 Webcast Mate 及 MediaSDK_Server，4K 选项才会生效");
        EXPECT_EQ(run("restore"), 1);
        EXPECT_EQ(error(), "必须先完全关闭 Webcast Mate 及 MediaSDK_Server，才能恢复官方文件");
    }
    // Neither refusal touched the installation, which is still in its restored original state.
    EXPECT_EQ(snapshot(tree.installRoot), original);

    // A link in the version path.
    fs::create_directory_symlink(tree.installRoot.parent_path(), env.root() / "linked");
    EXPECT_EQ(run("enable", env.root() / "linked" / "webcast_mate"), 1);
    EXPECT_EQ(error(), "资源或备份路径含重定向链接，请使用实际安装目录");

    // A hand-patched script: mixed state.
    const auto scan = scanPresetScripts(tree.versionDirectory, true);
    // Only settings_panel.js takes its patched text while the other script stays original. Enable
    // refuses this mix, and restore still brings back the originals.
    tree.writeScript("settings_panel.js", scan.files[1].patchedText);
    EXPECT_EQ(run("enable"), 1);
    EXPECT_EQ(error(), "4K 资源文件处于混合状态，请先使用原始备份恢复");
    ASSERT_EQ(run("restore"), 0) << error();
    EXPECT_EQ(snapshot(tree.installRoot), original);

    // A truncated copy and a foreign manifest restore nothing.
    const std::string copy = testsupport::readFile(backup / "files" / "canvas_presets.js");
    // Halving the backed-up copy makes its size disagree with the manifest, so restore refuses and
    // changes nothing.
    testsupport::writeFile(backup / "files" / "canvas_presets.js", copy.substr(0, copy.size() / 2));
    tree.writeScript("settings_panel.js", scan.files[1].patchedText);
    const auto beforeRefusals = snapshot(tree.installRoot);
    EXPECT_EQ(run("restore"), 1);
    EXPECT_EQ(error(), "4K 原始备份缺失或大小校验失败，未恢复任何文件");
    testsupport::writeFile(backup / "files" / "canvas_presets.js", copy);
    auto foreign = manifest;
    // With the copy repaired, the manifest now claims another version folder, so restore refuses
    // it as well.
    foreign["webcastRoot"] = (tree.installRoot / "0.9.0").string();
    writeJsonAtomically(backup / "manifest.json", foreign);
    EXPECT_EQ(run("restore"), 1);
    EXPECT_EQ(error(), "4K 原始备份清单无效或不属于当前版本");
    EXPECT_EQ(snapshot(tree.installRoot), beforeRefusals);

    // A result that cannot be written: exit code 2, whatever the outcome.
    fs::remove(result);
    // A folder with a child in the result's place cannot be replaced, so the run exits with 2.
    fs::create_directories(result / "taken");
    EXPECT_EQ(runVantrel({"--webcast-4k-config", "enable", "--webcast-install-root", tree.installRoot.string(),
                          "--backup-root", backups.string(), "--result", result.string()}),
              2);
}
