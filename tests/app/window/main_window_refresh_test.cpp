// The window's refresh against real status files, a stand-in media service,
// fake Webcast Mate installations and real processes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "app/core/app_paths.h"
#include "app/core/app_settings.h"
#include "app/core/processes.h"
#include "app/output/vcam_identifiers.h"
#include "app/window/button.h"
#include "app/window/main_window.h"
#include "keyboard_walk.h"
#include "kit/basicinput/combobox/combo_box.h"
#include "kit/textfields/line_edit.h"
#include "platform/clock.h"
#include "platform/kernel_objects.h"
#include "platform/registry.h"
#include "publisher/records/loomcam_records.h"
#include "refresh_stand_ins.h"
#include "tests/app/output/supervisor/media_sim_process.h"
#include "tests/support/qt_wait.h"
#include "tests/support/test_env.h"
#include "tools/fake_webcast/fake_webcast_installation.h"
#include "window_test_support.h"

namespace fs = std::filesystem;
using windowtest::installCamera;
using windowtest::quietBeacon;
using windowtest::sessionRecord;
using windowtest::writeJson;

namespace {

platform::Process launchSleeper() {
    platform::LaunchRequest request;
#ifdef _WIN32
    // The host's sleep would be no Windows process under Wine.
    request.program = testsupport::program("platform_test_child");
    request.arguments = {"hang"};
#else
    request.program = "/bin/sleep";
    request.arguments = {"600"};
#endif
    return platform::Process::launch(request);
}

struct Sleeper {
    platform::Process process = launchSleeper();
    ~Sleeper() { stop(); }
    void stop() {
        if (process.valid() && process.running()) {
            process.terminate();
            process.wait(10000);
        }
    }
};

uint64_t nowMs() {
    return static_cast<uint64_t>(platform::wallClockMs());
}

struct RefreshFixture : ::testing::Test {
    testsupport::TestEnvironment env;
    std::unique_ptr<QWidget> window;

    void SetUp() override { windowtest::useApplicationTheme(); }
    void TearDown() override {
        window.reset();
        waitForWorkers();
    }

    QWidget* open(int initialInspectionDelayMs = 0) {
        tovask::ui::MainWindowOptions options;
        options.initialInspectionDelayMs = initialInspectionDelayMs;
        window = tovask::ui::createMainWindow(options);
        // The tick's work is what is under test, not its period.
        window->findChild<QTimer*>(QStringLiteral("tickTimer"))->setInterval(20);
        return window.get();
    }
    static void waitForWorkers() {
        ASSERT_TRUE(testsupport::waitUntil([] { return tovask::ui::runningMainWindowWorkersForTesting() == 0; }));
        // Deliver what the workers posted; a destroyed window must simply be skipped.
        QCoreApplication::processEvents();
    }

    QLabel* label(const QString& text) const {
        for (auto* candidate : window->findChildren<QLabel*>())
            if (candidate->text() == text) return candidate;
        return nullptr;
    }
    // A pill with this text and state word is shown somewhere in the window.
    bool pill(const QString& text, const char* state) const {
        for (auto* candidate : window->findChildren<QLabel*>(QStringLiteral("statusPill")))
            if (candidate->text() == text && candidate->property("state").toString() == QLatin1String(state))
                return true;
        return false;
    }
    QLabel* headerPill() const { return window->findChild<QLabel*>(QStringLiteral("statusPill")); }
    fluent::basicinput::ComboBox* instanceCombo() const {
        for (auto* box : window->findChildren<fluent::basicinput::ComboBox*>())
            if (box->itemText(0).startsWith(QStringLiteral("Loomcam")) ||
                box->itemText(0) == QStringLiteral("暂无可用实例") || box->itemText(0) == QStringLiteral("正在检测…"))
                return box;
        return nullptr;
    }
    fluent::textfields::LineEdit* rootEdit() const {
        for (auto* edit : window->findChildren<fluent::textfields::LineEdit*>())
            if (edit->placeholderText().contains(QStringLiteral("webcast_mate"))) return edit;
        return nullptr;
    }
    void typeInstallRoot(const fs::path& root) { typeInstallRoot(QString::fromStdString(platform::pathToUtf8(root))); }
    void typeInstallRoot(const QString& text) {
        rootEdit()->setText(text);
        emit rootEdit()->editingFinished();
    }
    // The local 4K page's card, its state pill and the label whose text begins so.
    QWidget* local4kCard() const { return rootEdit()->parentWidget(); }
    QLabel* local4kPill() const { return local4kCard()->findChild<QLabel*>(QStringLiteral("statusPill")); }
    QString local4kText(const QString& prefix) const {
        for (auto* candidate : local4kCard()->findChildren<QLabel*>())
            if (candidate->text().startsWith(prefix)) return candidate->text();
        return {};
    }
};

QStringList itemTexts(const QComboBox* box) {
    QStringList texts;
    for (int i = 0; i < box->count(); ++i) texts << box->itemText(i);
    return texts;
}

constexpr int kTwoTicks = 3000;  // wait timeouts: the probes answer within two 20 ms ticks with room to spare

}  // namespace

TEST_F(RefreshFixture, StatusRowsFollowTheFiles) {
    installCamera(0b1010);
    testsupport::MediaSimProcess media(env.temp() / "media", testsupport::defaultMediaScript());
    ASSERT_TRUE(media.ready());
    open();

    // Idle: the installed instances, ready while the media service runs.
    ASSERT_EVENTUALLY_EQ(itemTexts(instanceCombo()), (QStringList{"Loomcam 2", "Loomcam 4"}), kTwoTicks);
    ASSERT_EVENTUALLY(pill(QStringLiteral("已就绪"), "success"), kTwoTicks);
    ASSERT_EVENTUALLY_EQ(headerPill()->text(), QStringLiteral("Webcast Mate 在线"), kTwoTicks);

    // A live session waiting for the companion on instance 2.
    Sleeper supervisor;
    const uint32_t publisherPid = 4242;
    const uint64_t publisherTime = 99;
    const platform::FileMapping beacon = quietBeacon(publisherPid, publisherTime);
    nlohmann::json record = sessionRecord(supervisor.process, publisherPid, publisherTime);
    record.update({{"outputWidth", 1920}, {"outputHeight", 1080}, {"fps", 60}});
    writeJson(tovask::outputSessionRecordPath(), record);
    // Began 64.1 s ago: "3 分 55 秒" shows for a whole second, starting within a second.
    writeJson(tovask::supervisorStatusPath(),
              {{"state", "waiting-for-webcast"}, {"offlineTimeoutSeconds", 300}, {"offlineSinceMs", nowMs() - 64'100}});
    ASSERT_EVENTUALLY(label(QStringLiteral("Loomcam 2 已释放；3 分 55 秒后停止等待。")), 2500);
    EXPECT_TRUE(pill(QStringLiteral("等待 Webcast Mate"), "waiting"));
    EXPECT_EQ(headerPill()->text(), QStringLiteral("等待 Webcast Mate"));
    EXPECT_TRUE(label(QStringLiteral("1920 × 1080 · 60 fps · RGB")));
    bool stopOffered = false;
    for (auto* button : window->findChildren<tovask::ui::Button*>(QStringLiteral("primary")))
        stopOffered |= button->text() == QStringLiteral("停止 Loomcam 主画布输出") && button->isEnabled();
    EXPECT_TRUE(stopOffered);
    EXPECT_FALSE(instanceCombo()->isEnabled());

    writeJson(
        tovask::supervisorStatusPath(),
        {{"state", "waiting-for-webcast"}, {"offlineTimeoutSeconds", 300}, {"offlineSinceMs", nowMs() - 400'000}});
    ASSERT_EVENTUALLY(label(QStringLiteral("Loomcam 2 已释放；0 秒后停止等待。")), kTwoTicks);

    // The publisher's word takes over once the supervisor runs normally.
    writeJson(tovask::supervisorStatusPath(), {{"state", "running"}});
    writeJson(tovask::publisherStatusPath(),
              {{"state", "consumer-mode-mismatch"}, {"width", 1280}, {"height", 720}, {"fps", 30}});
    ASSERT_EVENTUALLY(pill(QStringLiteral("输出已启动，客户端需刷新"), "waiting"), kTwoTicks);
    EXPECT_TRUE(label(QStringLiteral("1280 × 720 · 30 fps · RGB")));

    // A live session is never cleaned up.
    EXPECT_TRUE(fs::exists(tovask::outputSessionRecordPath()));
}

TEST_F(RefreshFixture, ReconciliationRemovesADeadSessionOnly) {
    installCamera(0b1111);
    open();
    Sleeper live;
    writeJson(tovask::outputSessionRecordPath(), sessionRecord(live.process, 0, 0));
    writeJson(tovask::supervisorStatusPath(), {{"state", "running"}});
    // No publisher was recorded, so its safe state cannot be read.
    ASSERT_EVENTUALLY(pill(QStringLiteral("无法确认输出安全状态"), "waiting"), kTwoTicks);
    QTest::qWait(200);  // several ticks with a live session
    EXPECT_TRUE(fs::exists(tovask::outputSessionRecordPath()));
    EXPECT_TRUE(fs::exists(tovask::supervisorStatusPath()));

    // The supervisor stopped itself after the offline time-out: its last words
    // are written before it exits, so a tick never sees a dead session without them.
    writeJson(tovask::supervisorStatusPath(), {{"state", "offline-timeout"}});
    writeJson(tovask::publisherStatusPath(), {{"state", "stopped"}});
    live.stop();
    // The worker removes the record first and the status files after it.
    ASSERT_EVENTUALLY(!fs::exists(tovask::outputSessionRecordPath()) && !fs::exists(tovask::supervisorStatusPath()) &&
                          !fs::exists(tovask::publisherStatusPath()),
                      5000);
    ASSERT_EVENTUALLY(!pill(QStringLiteral("正在整理输出状态"), "waiting"), kTwoTicks);
}

TEST_F(RefreshFixture, RecordingLineFollowsItsSupervisor) {
    open();
    auto supervisor = std::make_shared<tovask::StartedProcess>();
    supervisor->process = launchSleeper();
    supervisor->processId = supervisor->process.pid();
    supervisor->creationTime = supervisor->process.creationTime();
    const fs::path status = tovask::appDataDirectory() / "segmented-recording-status.json";
    // A file of an earlier run is never shown.
    writeJson(status, {{"pid", supervisor->processId + 1}, {"state", "failed"}});
    tovask::ui::adoptRecordingSupervisorForTesting(window.get(), supervisor, platform::Event());
    QTest::qWait(100);
    EXPECT_FALSE(pill(QStringLiteral("需要检查"), "error"));

    writeJson(status, {{"pid", supervisor->processId},
                       {"creationTime", supervisor->creationTime},
                       {"state", "recording"},
                       {"detail", "正在录制第 1 段"},
                       {"segments", 1},
                       {"remainingSeconds", 305}});
    ASSERT_EVENTUALLY(label(QStringLiteral("已开始 1 段 · 下一段 5:05")), kTwoTicks);
    EXPECT_TRUE(pill(QStringLiteral("录制中"), "success"));
    EXPECT_TRUE(label(QStringLiteral("正在录制第 1 段")));

    // The supervisor ends after a failure: its last word stays, the handle goes.
    writeJson(status, {{"pid", supervisor->processId},
                       {"creationTime", supervisor->creationTime},
                       {"state", "failed"},
                       {"detail", "录制失败"}});
    supervisor->process.terminate();
    supervisor->process.wait(10000);
    ASSERT_EVENTUALLY(pill(QStringLiteral("需要检查"), "error"), kTwoTicks);

    // Gone without a trusted word.
    fs::remove(status);
    ASSERT_EVENTUALLY(pill(QStringLiteral("任务已结束"), "error"), kTwoTicks);
}

TEST_F(RefreshFixture, Local4KPillThroughItsStates) {
    const std::string constants = "// resolutionPresets\nvar A=[1280,720],B=[1920,1080];\n";
    const std::string list = constants + "L=[A,B]            ;\n";
    const std::string patched = constants + "L=[A,B,[3840,2160]];\n";
    const std::vector<std::map<std::string, std::string>> scripts = {
        {{"a.js", "var x=[1,2];"}},
        {{"a.js", list}, {"b.js", list}},
        {{"a.js", patched}, {"b.js", patched}},
        {{"a.js", list}, {"b.js", patched}},
    };
    struct Look {
        const char16_t* pill;
        const char* state;
    };
    const std::vector<Look> looks = {
        {u"不可用", "error"}, {u"未启用", "neutral"}, {u"已启用", "success"}, {u"文件状态异常", "error"}};
    open();
    for (size_t i = 0; i < scripts.size(); ++i) {
        SCOPED_TRACE(i);
        fakewebcast::FakeWebcastOptions options;
        options.version = "3." + std::to_string(i);
        options.jsFiles = scripts[i];
        const auto tree =
            fakewebcast::createFakeWebcastInstallation(env.root() / ("tree" + std::to_string(i)), options);
        typeInstallRoot(tree.installRoot);
        // The page's own pill: the recording page starts with a "未启用" of its own.
        QLabel* statePill = rootEdit()->parentWidget()->findChild<QLabel*>(QStringLiteral("statusPill"));
        ASSERT_EVENTUALLY_EQ(statePill->text(), QString::fromUtf16(looks[i].pill), kTwoTicks);
        EXPECT_EQ(statePill->property("state").toString(), QLatin1String(looks[i].state));
        EXPECT_TRUE(label(QStringLiteral("当前版本：3.%1").arg(i)));
    }
}

// A root that cannot be inspected ends its inspection like any other: the
// page says so in its own words, and the next root typed is inspected. The
// root is saved, so the next start inspects it again and must not stick either.
TEST_F(RefreshFixture, BadInstallRootsEndTheirInspectionAndTheNextOneRuns) {
    fakewebcast::FakeWebcastOptions good;
    good.version = "3.0";
    good.jsFiles = {{"a.js", "// resolutionPresets\nvar A=[1280,720],B=[1920,1080];\nL=[A,B];\n"}};
    const auto goodTree = fakewebcast::createFakeWebcastInstallation(env.root() / "good", good);
    const QString guidance =
        QStringLiteral("无法确认 Webcast Mate 安装目录，请在“本地 4K 画布”页面选择安装根目录后重试。");

    struct BadRoot {
        const char* name;
        // Makes the root and gives the text typed; empty when the case cannot fail here.
        std::function<QString()> make;
    };
    const auto text = [](const fs::path& path) { return QString::fromStdString(platform::pathToUtf8(path)); };
    const std::vector<BadRoot> roots = {
        {"emoji", [] { return QStringLiteral("🎮🎮"); }},
        {"not existing", [&] { return text(env.root() / "missing" / "webcast_mate"); }},
        {"a file",
         [&] {
             testsupport::writeFile(env.root() / "file", "not a folder");
             return text(env.root() / "file");
         }},
        {"no permission",
         [&] {
             const auto tree = fakewebcast::createFakeWebcastInstallation(env.root() / "locked", good);
             fs::permissions(tree.installRoot, fs::perms::none, fs::perm_options::replace);
             std::error_code error;
             // As root (and on Windows) the folder still opens: the case cannot fail.
             if (fs::exists(tree.launcherConfig, error)) return QString();
             return text(tree.installRoot);
         }},
        {"over the length limit",
         [&] {
             // Longer than any path the system takes: a name over 255 bytes, a path over 4096 (and 260).
             fs::path root = env.root();
             for (int i = 0; i < 20; ++i) root /= std::string(250, 'a' + i);
             return text(root / "webcast_mate");
         }},
        {"version folder is a link",
         [&] {
             const auto tree = fakewebcast::createFakeWebcastInstallation(env.root() / "linked", good);
             const fs::path real = env.root() / "elsewhere" / "3.0";
             fs::create_directories(real.parent_path());
             fs::rename(tree.versionDirectory, real);
             std::error_code error;
             fs::create_directory_symlink(real, tree.versionDirectory, error);
             return error ? QString() : text(tree.installRoot);
         }},
    };
    for (const BadRoot& bad : roots) {
        SCOPED_TRACE(bad.name);
        const QString root = bad.make();
        if (root.isEmpty()) {
            std::printf("skipped \"%s\": it cannot fail on this system\n", bad.name);
            continue;
        }
        for (const bool restarted : {false, true}) {
            SCOPED_TRACE(restarted ? "after a restart" : "as typed");
            if (restarted) {
                window.reset();
                waitForWorkers();
                open();
                ASSERT_EQ(QString::fromStdWString(tovask::loadSettings().webcastInstallRoot), root);
            } else {
                if (!window) open();
                typeInstallRoot(root);
            }
            ASSERT_EVENTUALLY_EQ(local4kPill()->text(), QStringLiteral("不可用"), kTwoTicks);
            EXPECT_EQ(local4kPill()->property("state").toString(), QLatin1String("error"));
            EXPECT_FALSE(local4kText(QStringLiteral("当前版本：")).endsWith(QStringLiteral("正在检查")));
            EXPECT_EQ(local4kText(QStringLiteral("无法确认")), guidance);
            for (auto* button : local4kCard()->findChildren<tovask::ui::Button*>(QStringLiteral("primary")))
                EXPECT_FALSE(button->isEnabled());
        }
        // The next root is inspected as usual.
        typeInstallRoot(goodTree.installRoot);
        ASSERT_EVENTUALLY_EQ(local4kPill()->text(), QStringLiteral("未启用"), kTwoTicks);
        EXPECT_EQ(local4kText(QStringLiteral("当前版本：")), QStringLiteral("当前版本：3.0"));
    }
    std::error_code ignored;
    fs::permissions(env.root() / "locked" / "webcast_mate", fs::perms::owner_all, fs::perm_options::replace, ignored);
}

// Each kind of background work still running when the window goes: the
// account read and the installation probe (futures), the 4K inspection and
// the state reconciliation (threads posting back).
TEST_F(RefreshFixture, DestroyedWhileBackgroundWorkRuns) {
    installCamera(0b1111);
    for (int turns = 0; turns < 6; ++turns) {
        SCOPED_TRACE(turns);
        Sleeper ended;
        const nlohmann::json record = sessionRecord(ended.process, 0, 0);
        ended.stop();
        writeJson(tovask::outputSessionRecordPath(), record);
        // The inspection waits before it looks, so it is surely still running.
        open(turns % 2 == 0 ? 150 : 0);
        for (int i = 0; i < turns; ++i) QCoreApplication::processEvents();
        window.reset();
        waitForWorkers();
    }
    // The reconciliation still finished its clean-up without a window.
    EXPECT_FALSE(fs::exists(tovask::outputSessionRecordPath()));
}

namespace {

// A control that what the window shows takes away, with no work of the window
// running, hands the focus on to the next stop, ring shown: the focus is not
// parked on the window for good.
TEST_F(RefreshFixture, ControlsTakenAwayByWhatTheWindowShowsHandTheFocusOn) {
    // Whatever an earlier test left in the registry (under Wine one for all):
    // the camera's server file is gone, so the camera needs installing.
    for (const auto classId : tovask::vcam::kInstanceClassIds)
        platform::writeRegistryValue(platform::RegistryHive::ClassesRoot, tovask::vcam::serverKeyPath(classId), "",
                                     platform::pathToUtf8(env.root() / "gone.dll"), platform::RegistryView::Force64);
    open();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    tovask::ui::showMainWindowPage(window.get(), tovask::ui::OutputPage);
    const auto button = [this](const char* text) {
        return windowtest::buttonWithText(window.get(), QString::fromUtf8(text));
    };
    // The focus went on to `next`, the stop after the control, shown with its ring.
    const auto handedOn = [](QWidget* next) {
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(QApplication::focusWidget(), next)
            << "the focus is on " << windowtest::describe(windowtest::currentStop());
        EXPECT_TRUE(windowtest::stopIsShown(next));
    };

    // The camera installed while Webcast Mate is closed: "前往 Loomcam 官网"
    // becomes a start that cannot run.
    ASSERT_EVENTUALLY(button("前往 Loomcam 官网") && button("前往 Loomcam 官网")->isEnabled(), kTwoTicks);
    QWidget* output = button("前往 Loomcam 官网");
    ASSERT_TRUE(windowtest::tabUntil(output));
    installCamera(0b1111);
    tovask::ui::advanceMainWindowClockForTesting(std::chrono::seconds(5));
    ASSERT_EVENTUALLY(button("启动 Loomcam 主画布输出") && !output->isEnabled(), kTwoTicks);
    // The next stop, not the top of the window.
    handedOn(button("重新检测"));

    // An output started elsewhere hides "重新检测".
    QWidget* redetect = button("重新检测");
    ASSERT_NE(redetect, nullptr);
    ASSERT_EVENTUALLY(redetect->isEnabled(), kTwoTicks);
    ASSERT_TRUE(windowtest::tabUntil(redetect));
    Sleeper supervisor;
    const platform::FileMapping beacon = quietBeacon(4242, 99);
    writeJson(tovask::outputSessionRecordPath(), sessionRecord(supervisor.process, 4242, 99));
    ASSERT_EVENTUALLY(redetect->isHidden(), kTwoTicks);
    // The last stop of the page while the output runs: Tab goes on to the page's sidebar entry.
    handedOn(button("Loomcam 主画布"));
}

}  // namespace
