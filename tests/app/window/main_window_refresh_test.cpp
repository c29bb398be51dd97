// The window's refresh against real status files, a stand-in media service,
// fake Webcast Mate installations and real processes.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/core/app_paths.h"
#include "app/core/processes.h"
#include "app/output/vcam_identifiers.h"
#include "app/window/button.h"
#include "app/window/main_window.h"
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
    void typeInstallRoot(const fs::path& root) {
        rootEdit()->setText(QString::fromStdString(platform::pathToUtf8(root)));
        emit rootEdit()->editingFinished();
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
                       {"state", "recording"},
                       {"detail", "正在录制第 1 段"},
                       {"segments", 1},
                       {"remainingSeconds", 305}});
    ASSERT_EVENTUALLY(label(QStringLiteral("已开始 1 段 · 下一段 5:05")), kTwoTicks);
    EXPECT_TRUE(pill(QStringLiteral("录制中"), "success"));
    EXPECT_TRUE(label(QStringLiteral("正在录制第 1 段")));

    // The supervisor ends after a failure: its last word stays, the handle goes.
    writeJson(status, {{"pid", supervisor->processId}, {"state", "failed"}, {"detail", "录制失败"}});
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
