// The window's elevated actions against a stand-in: the elevated launch on
// Linux starts this test program itself, which then records its command line
// and plays the recording supervisor or the 4K executor as the environment says.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/core/app_paths.h"
#include "app/core/app_settings.h"
#include "app/core/json_files.h"
#include "app/core/output_state_texts.h"
#include "app/core/text.h"
#include "app/recording/naming/naming_config.h"
#include "app/window/button.h"
#include "app/window/main_window.h"
#include "app/window/naming_dialog.h"
#include "app/window/naming_summary.h"
#include "keyboard_work.h"
#include "kit/basicinput/combobox/combo_box.h"
#include "kit/core/focus_visual.h"
#include "kit/textfields/number_box.h"
#include "message_box_answer.h"
#include "naming_test_support.h"
#include "platform/kernel_objects.h"
#include "platform/process.h"
#include "tests/support/qt_wait.h"
#include "tests/support/test_env.h"
#include "window_test_support.h"

namespace fs = std::filesystem;

namespace {

std::string envText(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Runs before main when this program was started as the elevated child.
struct ElevatedStandIn {
    ElevatedStandIn() {
        std::ifstream in("/proc/self/cmdline", std::ios::binary);
        std::vector<std::string> args;
        for (std::string arg; std::getline(in, arg, '\0');) args.push_back(arg);
        if (args.size() < 3) return;
        const bool supervisor = args[1] == "--control" && args[2] == "recording-supervise";
        const bool recovery = args[1] == "--control" && args[2] == "recording-naming-recover";
        const bool executor = args[1] == "--webcast-4k-config";
        if (!supervisor && !recovery && !executor) return;
        {
            std::ofstream log(envText("VANTREL_TEST_LAUNCH_LOG"), std::ios::app | std::ios::binary);
            for (size_t i = 1; i < args.size(); ++i) log << args[i] << (i + 1 < args.size() ? '\x1f' : '\n');
        }
        int code = 0;
        if (supervisor && args.size() > 14) {
            std::ofstream(envText("VANTREL_TEST_LAUNCH_LOG") + ".pid") << platform::currentProcessId();
            if (const std::string hold = envText("VANTREL_TEST_SUPERVISOR_HOLD"); !hold.empty())
                if (platform::Event release = platform::Event::open(hold)) release.wait(60000);
            // The real supervisor's first status follows its reading of the naming request.
            std::ifstream in(args[14], std::ios::binary);
            const std::string request((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::ofstream(envText("VANTREL_TEST_LAUNCH_LOG") + ".request", std::ios::binary) << request;
            const bool read = nlohmann::json::accept(request);
            std::ofstream(args[4], std::ios::binary) << nlohmann::json{
                {"pid", platform::currentProcessId()},
                {"creationTime", platform::currentProcessCreationTime()},
                {"state", read ? "waiting" : "failed"}}.dump();
        }
        if (recovery && args.size() > 6) {
            if (const std::string hold = envText("VANTREL_TEST_RECOVERY_HOLD"); !hold.empty())
                if (platform::Event release = platform::Event::open(hold)) release.wait(60000);
            // Written whole, as the real result document is.
            const std::string result = envText("VANTREL_TEST_RECOVERY_RESULT");
            const fs::path target = args[6];
            const fs::path temporary = target.parent_path() / ("." + target.filename().string() + ".tmp");
            std::ofstream(temporary, std::ios::binary)
                << (result.empty() ? R"({"ok":true,"data":{"warning":""}})" : result);
            fs::rename(temporary, target);
        }
        if (supervisor && args.size() > 6) {
            // Ends when the window sets the stop event, as the real supervisor does after its segment.
            platform::Event stop = platform::Event::open(args[6]);
            if (stop) stop.wait(60000);
        }
        if (executor && args.size() > 8) {
            if (const std::string hold = envText("VANTREL_TEST_4K_HOLD"); !hold.empty())
                if (platform::Event release = platform::Event::open(hold)) release.wait(60000);
            if (const std::string result = envText("VANTREL_TEST_4K_RESULT"); !result.empty())
                std::ofstream(args[8], std::ios::binary) << result;
            code = std::atoi(envText("VANTREL_TEST_4K_EXIT").c_str());
        }
        std::_Exit(code);
    }
} standIn;

std::vector<std::vector<std::string>> launches(const fs::path& log) {
    std::vector<std::vector<std::string>> lines;
    std::ifstream in(log, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> args;
        size_t start = 0;
        for (size_t end; (end = line.find('\x1f', start)) != std::string::npos; start = end + 1)
            args.push_back(line.substr(start, end - start));
        args.push_back(line.substr(start));
        lines.push_back(args);
    }
    return lines;
}

std::string argumentAfter(const std::vector<std::string>& args, const std::string& flag) {
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == flag) return args[i + 1];
    return {};
}

using windowtest::answerNextBox;

struct WindowActions : ::testing::Test {
    testsupport::TestEnvironment env;
    std::unique_ptr<QWidget> window;
    fs::path launchLog;

    void SetUp() override {
#ifdef _WIN32
        GTEST_SKIP() << "the elevated stand-in is this program started on Linux";
#endif
        windowtest::useApplicationTheme();
        launchLog = env.root() / "launches.txt";
        env.setEnv("VANTREL_TEST_LAUNCH_LOG", launchLog.string());
        // Valid naming rules without an account tag, so a launch needs no Webcast Mate.
        tovask::AppSettings settings = tovask::loadSettings();
        settings.recordingNaming = tovask::materials::defaultNamingConfig();
        tovask::saveSettings(settings);
        tovask::ui::MainWindowOptions options;
        window = tovask::ui::createMainWindow(options);
    }
    tovask::ui::Button* buttonWithText(const QString& text) const {
        return windowtest::buttonWithText(window.get(), text);
    }
    QLabel* labelWithText(const QString& text) const {
        for (auto* label : window->findChildren<QLabel*>())
            if (label->text() == text) return label;
        return nullptr;
    }
};

TEST_F(WindowActions, RecordingLaunchCarriesTheSettingsAndStopsThroughItsEvent) {
    auto* record = buttonWithText(QStringLiteral("启用分段录制"));
    ASSERT_NE(record, nullptr);
    ASSERT_EVENTUALLY(record->isEnabled(), 5000);
    window->findChild<fluent::textfields::NumberBox*>()->setValue(5);

    record->click();
    EXPECT_FALSE(record->isEnabled());
    EXPECT_EQ(record->text(), QStringLiteral("正在启动…"));
    EXPECT_NE(labelWithText(QStringLiteral("正在检查录制设置，可能需要确认系统权限。")), nullptr);
    ASSERT_EVENTUALLY_EQ(record->text(), QStringLiteral("停止分段录制"), 10000);
    ASSERT_EVENTUALLY_EQ(launches(launchLog).size(), size_t{1}, 10000);
    const std::vector<std::string> args = launches(launchLog)[0];
    ASSERT_EQ(args.size(), 14u);
    EXPECT_EQ(argumentAfter(args, "--interval-seconds"), "300");
    EXPECT_EQ(argumentAfter(args, "--follow-live"), "1");
    EXPECT_EQ(fs::path(argumentAfter(args, "--status")),
              tovask::appDataDirectory() / "segmented-recording-status.json");
    const std::string stopEvent = argumentAfter(args, "--stop-event");
    const std::string request = fs::path(argumentAfter(args, "--naming-request")).filename().string();
    const std::string prefix = "Local\\Tovask.RecordingStop.";
    ASSERT_EQ(stopEvent.rfind(prefix, 0), 0u);
    const std::string stopId = stopEvent.substr(prefix.size());
    EXPECT_EQ(stopId.size(), 16u);
    EXPECT_EQ(request.size(), std::string("recording-naming-").size() + 16 + 5);
    EXPECT_EQ(request.find(stopId), std::string::npos) << "stop event and request file share an id";
    // The request holds the window's rules (completed with their automatic profile).
    // (As the supervisor read it: the window removes the file once it was read.)
    const auto requested = nlohmann::json::parse(testsupport::readFile(launchLog.string() + ".request"));
    EXPECT_EQ(requested.at("tags"), tovask::materials::defaultNamingConfig().at("tags"));
    EXPECT_EQ(requested.at("selectedProfile"), "automatic-live-account");

    // Stopping sets the event; the supervisor ends and the page comes back.
    record->click();
    EXPECT_FALSE(record->isEnabled());
    EXPECT_EQ(record->text(), QStringLiteral("正在停止并保存…"));
    ASSERT_EVENTUALLY_EQ(record->text(), QStringLiteral("启用分段录制"), 10000);
    EXPECT_TRUE(record->isEnabled());

    // The other mode and a fractional interval: whole minutes, follow-live off.
    window->findChild<fluent::textfields::NumberBox*>()->setValue(2);
    for (auto* combo : window->findChildren<fluent::basicinput::ComboBox*>())
        if (combo->itemText(0) == QStringLiteral("跟随开播和结束")) combo->setCurrentIndex(1);
    record->click();
    ASSERT_EVENTUALLY_EQ(launches(launchLog).size(), size_t{2}, 10000);
    EXPECT_EQ(argumentAfter(launches(launchLog)[1], "--interval-seconds"), "120");
    EXPECT_EQ(argumentAfter(launches(launchLog)[1], "--follow-live"), "0");
    ASSERT_EVENTUALLY_EQ(record->text(), QStringLiteral("停止分段录制"), 10000);

    // Quitting from the tray while it records stops the recording instead of quitting.
    QAction* exit = nullptr;
    for (QAction* action : window->findChild<QMenu*>(QStringLiteral("trayMenu"))->actions())
        if (action->text() == QStringLiteral("退出")) exit = action;
    ASSERT_NE(exit, nullptr);
    auto box = answerNextBox(QStringLiteral("OK"));
    exit->trigger();
    EXPECT_EQ(box->title, QStringLiteral("正在结束录制"));
    ASSERT_EVENTUALLY_EQ(record->text(), QStringLiteral("启用分段录制"), 10000);
    EXPECT_TRUE(window->isVisible());
}

// Starting disables the button while it starts: the page must not jump to
// the next control, and the focus comes back to the button afterwards. Also
// while another window is active (window-shot's case): Qt moves the focus of
// a window that is not active all the same.
TEST_F(WindowActions, StartingARecordingKeepsThePageWhereItIs) {
    window->show();
    tovask::ui::showMainWindowPage(window.get(), tovask::ui::RecordingPage);
    auto* record = buttonWithText(QStringLiteral("启用分段录制"));
    ASSERT_NE(record, nullptr);
    auto* page = window->findChild<QScrollArea*>(QStringLiteral("recordingPageScroll"));
    ASSERT_NE(page, nullptr);
    QWidget other;
    for (const bool active : {true, false}) {
        SCOPED_TRACE(active ? "window active" : "another window active");
        QWidget* activated = active ? window.get() : &other;
        activated->show();
        activated->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(activated));
        ASSERT_EVENTUALLY(record->isEnabled(), 5000);
        QScrollBar* bar = page->verticalScrollBar();
        windowtest::scrollToBottomEdge(page, record);
        ASSERT_GT(bar->maximum(), bar->value()) << "the page must scroll on, for the test to see a jump";
        const int before = bar->value();
        record->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(window->focusWidget(), record);
        ASSERT_EQ(bar->value(), before);

        QTest::keyClick(record, Qt::Key_Space);
        EXPECT_EQ(record->text(), QStringLiteral("正在启动…"));
        EXPECT_FALSE(record->isEnabled());
        EXPECT_EQ(bar->value(), before);
        ASSERT_EVENTUALLY_EQ(record->text(), QStringLiteral("停止分段录制"), 10000);
        ASSERT_EVENTUALLY(window->focusWidget() == record, 5000);
        EXPECT_EQ(record->hasFocus(), active);
        EXPECT_EQ(bar->value(), before);

        record->click();
        ASSERT_EVENTUALLY_EQ(record->text(), QStringLiteral("启用分段录制"), 10000);
    }
}

TEST_F(WindowActions, RefusedRecordingLaunchLeavesThePageIdleWithTheReason) {
    env.setEnv("VANTREL_TEST_ELEVATION", "refuse");
    auto* record = buttonWithText(QStringLiteral("启用分段录制"));
    ASSERT_NE(record, nullptr);
    ASSERT_EVENTUALLY(record->isEnabled(), 5000);
    record->click();
    ASSERT_EVENTUALLY(labelWithText(QStringLiteral("未获得所需的系统权限，录制任务没有启动")) != nullptr, 10000);
    ASSERT_EVENTUALLY(record->isEnabled(), 5000);
    EXPECT_EQ(record->text(), QStringLiteral("启用分段录制"));
    EXPECT_TRUE(launches(launchLog).empty());
}

TEST_F(WindowActions, NoRequestOrResultFileOutlivesItsReader) {
    const auto leftovers = [] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(tovask::appDataDirectory())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("recording-naming-", 0) == 0 || name.rfind("naming-recovery-", 0) == 0)
                names.push_back(name);
        }
        return names;
    };
    auto* record = buttonWithText(QStringLiteral("启用分段录制"));
    ASSERT_NE(record, nullptr);
    ASSERT_EVENTUALLY(record->isEnabled(), 5000);
    record->click();
    ASSERT_EVENTUALLY_EQ(record->text(), QStringLiteral("停止分段录制"), 10000);
    ASSERT_EVENTUALLY_EQ(launches(launchLog).size(), size_t{1}, 10000);
    // Gone once the supervisor's first status shows it read the request, while it still runs.
    const fs::path request = argumentAfter(launches(launchLog)[0], "--naming-request");
    ASSERT_EVENTUALLY(!fs::exists(request), 5000);
    const fs::path status = tovask::appDataDirectory() / "segmented-recording-status.json";
    EXPECT_EQ(tovask::readJsonFile(status)["state"], "waiting");
    EXPECT_EQ(record->text(), QStringLiteral("停止分段录制"));
    record->click();
    ASSERT_EVENTUALLY_EQ(record->text(), QStringLiteral("启用分段录制"), 10000);

    // The recovery's result is read, shown and removed.
    QPointer<QLabel> error;
    QTimer::singleShot(0, window.get(), [&] {
        auto* dialog = namingtest::findWidget<tovask::materials::NamingDialog>(window.get());
        ASSERT_NE(dialog, nullptr);
        error = dialog->findChild<QLabel*>(QStringLiteral("namingError"));
        QAbstractButton* retry = dialog->retryButton();
        retry->click();
        EXPECT_FALSE(retry->isEnabled());
        EXPECT_EVENTUALLY(retry->isEnabled(), 10000);
        EXPECT_EQ(error->text(), QStringLiteral("已检查对应记录，已关闭且身份一致的文件已处理。"));
        // The result is removed by the same worker, just after it was shown.
        EXPECT_EVENTUALLY(leftovers().empty(), 5000);
        dialog->reject();
    });
    auto* summary = namingtest::findWidget<tovask::materials::NamingSummary>(window.get());
    ASSERT_NE(summary, nullptr);
    summary->editButton()->click();
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

// The previous run's last status is still in the file and names the id the new
// supervisor got: the request must stay until the new supervisor's own status
// shows it was read.
TEST_F(WindowActions, TheRequestStaysUntilItsOwnSupervisorReadIt) {
    const std::string holdName = "Local\\Tovask.Test.SupervisorHold";
    platform::Event hold = platform::Event::create(holdName, platform::Event::Reset::Manual, false);
    env.setEnv("VANTREL_TEST_SUPERVISOR_HOLD", holdName);
    const fs::path pidFile = launchLog.string() + ".pid";
    const fs::path status = tovask::appDataDirectory() / "segmented-recording-status.json";
    auto* record = buttonWithText(QStringLiteral("启用分段录制"));
    ASSERT_NE(record, nullptr);
    ASSERT_EVENTUALLY(record->isEnabled(), 5000);
    record->click();
    ASSERT_EVENTUALLY(fs::exists(pidFile) && !testsupport::readFile(pidFile).empty(), 10000);
    const uint32_t pid = uint32_t(std::stoul(testsupport::readFile(pidFile)));
    tovask::writeJsonFile(status, {{"pid", pid}, {"state", "finished"}, {"detail", "上一次录制已结束"}});
    // The button turns once the window has taken the supervisor on and read the
    // status file; the previous run's words are not shown as this run's.
    ASSERT_EVENTUALLY_EQ(record->text(), QStringLiteral("停止分段录制"), 10000);
    EXPECT_EQ(labelWithText(QStringLiteral("上一次录制已结束")), nullptr);
    const fs::path request = argumentAfter(launches(launchLog).at(0), "--naming-request");
    EXPECT_TRUE(fs::exists(request)) << "removed before its supervisor read it";

    hold.set();
    ASSERT_EVENTUALLY(!fs::exists(request), 10000);
    EXPECT_EQ(tovask::readJsonFile(status)["state"], "waiting") << "the supervisor could not read its request";
    record->click();
    ASSERT_EVENTUALLY_EQ(record->text(), QStringLiteral("启用分段录制"), 10000);
}

// A recovery that outlasts the dialog's wait: its outcome is shown in the
// editor when it comes, or the next time the dialog opens (also in the next
// window), and its result file goes once shown. The watch is one of the
// window's workers and ends with the window.
struct LateRecovery : WindowActions {
    const std::string holdName = "Local\\Tovask.Test.RecoveryHold";
    platform::Event hold;
    const QString warning = QStringLiteral("有 1 个文件仍被占用，关闭占用程序后重试");

    void SetUp() override {
        WindowActions::SetUp();
        if (IsSkipped()) return;
        hold = platform::Event::create(holdName, platform::Event::Reset::Manual, false);
        env.setEnv("VANTREL_TEST_RECOVERY_HOLD", holdName);
        env.setEnv("VANTREL_TEST_RECOVERY_WAIT_MS", "200");
        env.setEnv("VANTREL_TEST_RECOVERY_RESULT",
                   nlohmann::json{{"ok", true}, {"data", {{"warning", warning.toStdString()}}}}.dump());
    }
    void TearDown() override {
        if (hold.valid()) hold.set();
    }
    std::vector<fs::path> resultFiles() const {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(tovask::appDataDirectory()))
            if (entry.path().filename().string().rfind("naming-recovery-", 0) == 0) files.push_back(entry.path());
        return files;
    }
    // Opens the naming dialog of `on`, runs `body` inside it and closes it.
    static void withNamingDialog(QWidget* on,
                                 const std::function<void(tovask::materials::NamingDialog*, QLabel*)>& body) {
        QTimer::singleShot(0, on, [&] {
            auto* dialog = namingtest::findWidget<tovask::materials::NamingDialog>(on);
            ASSERT_NE(dialog, nullptr);
            body(dialog, dialog->findChild<QLabel*>(QStringLiteral("namingError")));
            dialog->reject();
        });
        auto* summary = namingtest::findWidget<tovask::materials::NamingSummary>(on);
        ASSERT_NE(summary, nullptr);
        summary->editButton()->click();
    }
    // Retries in the open dialog until the recovery outlasts the wait.
    void retryUntilStillRunning(tovask::materials::NamingDialog* dialog, QLabel* error) {
        // The window's other workers (its 4K inspection) come and go; none runs now.
        ASSERT_EVENTUALLY(tovask::ui::runningMainWindowWorkersForTesting() == 0, 10000);
        dialog->retryButton()->click();
        ASSERT_EVENTUALLY_EQ(error->text(), QStringLiteral("素材整理仍在进行，请稍后查看结果"), 10000);
        EXPECT_TRUE(dialog->retryButton()->isEnabled());
        EXPECT_GE(tovask::ui::runningMainWindowWorkersForTesting(), 1) << "the watch is not counted";
    }
};

TEST_F(LateRecovery, OutcomeIsShownInTheOpenDialogWhenItComes) {
    withNamingDialog(window.get(), [&](tovask::materials::NamingDialog* dialog, QLabel* error) {
        retryUntilStillRunning(dialog, error);
        hold.set();
        EXPECT_EVENTUALLY(error->text() == warning, 10000);
        EXPECT_EVENTUALLY(tovask::ui::runningMainWindowWorkersForTesting() == 0, 10000);
        EXPECT_EQ(resultFiles(), std::vector<fs::path>{});
    });
}

TEST_F(LateRecovery, OutcomeWaitsForTheDialogToOpenAgain) {
    withNamingDialog(window.get(), [&](tovask::materials::NamingDialog* dialog, QLabel* error) {
        retryUntilStillRunning(dialog, error);
    });
    hold.set();
    ASSERT_EVENTUALLY(tovask::ui::runningMainWindowWorkersForTesting() == 0, 10000);
    EXPECT_EQ(resultFiles().size(), 1u) << "the outcome went unread";
    withNamingDialog(window.get(), [&](tovask::materials::NamingDialog*, QLabel* error) {
        EXPECT_EQ(error->text(), warning);
        EXPECT_EQ(resultFiles(), std::vector<fs::path>{});
    });
}

TEST_F(LateRecovery, WindowThatGoesStopsTheWatchAndTheNextOneShowsTheOutcome) {
    withNamingDialog(window.get(), [&](tovask::materials::NamingDialog* dialog, QLabel* error) {
        retryUntilStillRunning(dialog, error);
    });
    // The window goes at once, though its recovery still runs, and leaves no
    // watch behind that would take the result when it comes.
    window.reset();
    ASSERT_EVENTUALLY(tovask::ui::runningMainWindowWorkersForTesting() == 0, 10000);
    hold.set();
    ASSERT_EVENTUALLY(resultFiles().size() == 1u, 10000);
    window = tovask::ui::createMainWindow(tovask::ui::MainWindowOptions());
    withNamingDialog(window.get(), [&](tovask::materials::NamingDialog*, QLabel* error) {
        EXPECT_EQ(error->text(), warning);
        EXPECT_EQ(resultFiles(), std::vector<fs::path>{});
    });
}

// "重试未完成命名", a row of the keyboard-work table: its recovery takes the
// button away, and the keyboard's place waits on it inside the naming dialog,
// not on the window behind the modal dialog.
struct KeyboardWork : LateRecovery {
    void SetUp() override {
        LateRecovery::SetUp();
        if (IsSkipped()) return;
        // The recovery ends when the test lets it, well within the dialog's wait.
        env.setEnv("VANTREL_TEST_RECOVERY_WAIT_MS", "60000");
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
};

TEST_F(KeyboardWork, NamingRetryKeepsTheFocusInItsDialog) {
    withNamingDialog(window.get(), [&](tovask::materials::NamingDialog* dialog, QLabel* error) {
        auto* advanced = dialog->findChild<QAbstractButton*>(QStringLiteral("namingAdvancedToggle"));
        ASSERT_NE(advanced, nullptr);
        advanced->setChecked(true);
        QCoreApplication::processEvents();
        const auto retry = [dialog]() -> QWidget* { return dialog->retryButton(); };
        const auto held = [this, error](QWidget*) {
            hold.reset();
            error->clear();
        };
        const auto released = [this, error](QWidget*) {
            hold.set();
            ASSERT_EVENTUALLY(error->text() == warning, 10000);
        };
        // The outcome line under the button in view too: only a jump of the focus would scroll.
        const auto midView = [](QScrollArea* view, QWidget* control) {
            const int middle = control->mapTo(view->widget(), QPoint(0, control->height() / 2)).y();
            view->verticalScrollBar()->setValue(middle - view->viewport()->height() / 2);
        };
        const windowtest::WorkRow rows[] = {
            {"重试未完成命名, Space", windowtest::Press::Space, retry, held, released, nullptr, midView},
            {"重试未完成命名, click", windowtest::Press::Click, retry, held, released, nullptr, midView},
        };
        for (const auto& row : rows)
            windowtest::runWorkRow(row, [] { return tovask::ui::runningMainWindowWorkersForTesting() == 0; });
    });
}

// While the window still watches a recovery, a retry starts no second one (the
// first one's hold on the recordings would refuse it, speaking of a recording
// that does not run): it says the first one still runs. Once the watch has
// ended, a retry starts a recovery again.
TEST_F(LateRecovery, ARetryWhileOneIsWatchedStartsNothingAndOneAfterItDoes) {
    withNamingDialog(window.get(), [&](tovask::materials::NamingDialog* dialog, QLabel* error) {
        retryUntilStillRunning(dialog, error);
        ASSERT_EVENTUALLY_EQ(launches(launchLog).size(), size_t{1}, 10000);
        error->clear();
        dialog->retryButton()->click();
        ASSERT_EVENTUALLY_EQ(error->text(), QStringLiteral("素材整理仍在进行，请稍后查看结果"), 10000);
        EXPECT_TRUE(dialog->retryButton()->isEnabled());

        hold.set();
        ASSERT_EVENTUALLY_EQ(error->text(), warning, 10000);
        ASSERT_EVENTUALLY(tovask::ui::runningMainWindowWorkersForTesting() == 0, 10000);
        EXPECT_EQ(launches(launchLog).size(), 1u) << "a second recovery was started while the first one ran";

        error->clear();
        dialog->retryButton()->click();
        ASSERT_EVENTUALLY_EQ(error->text(), warning, 10000);
        EXPECT_EQ(launches(launchLog).size(), 2u);
        EXPECT_EVENTUALLY(dialog->retryButton()->isEnabled(), 10000);
        EXPECT_EVENTUALLY(tovask::ui::runningMainWindowWorkersForTesting() == 0, 10000);
    });
}

// A keyboard user who starts a recovery with Space on "重试未完成命名" finds
// the focus, and its ring, back on the button once the recovery has ended,
// however it ended. The dialog stays where it was, but for the step down that
// shows the message under the button.
TEST_F(WindowActions, RetryKeepsTheFocusThroughItsRecovery) {
    const struct {
        const char* name;
        std::optional<std::string> result;
        std::optional<std::string> elevation;
        QString message;
    } cases[] = {
        {"success", std::nullopt, std::nullopt, QStringLiteral("已检查对应记录，已关闭且身份一致的文件已处理。")},
        {"failure", R"({"ok":false,"error":"有 1 个文件无法改名"})", std::nullopt,
         QStringLiteral("有 1 个文件无法改名")},
        {"elevation refused", std::nullopt, "refuse",
         QStringLiteral("未完成整理，请确认系统权限或关闭占用程序后重试。")},
    };
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    tovask::ui::showMainWindowPage(window.get(), tovask::ui::RecordingPage);
    QTimer::singleShot(0, window.get(), [&] {
        auto* dialog = namingtest::findWidget<tovask::materials::NamingDialog>(window.get());
        ASSERT_NE(dialog, nullptr);
        const std::shared_ptr<void> close(nullptr, [dialog](void*) { dialog->reject(); });
        auto* area = dialog->findChild<QScrollArea*>(QStringLiteral("namingScroll"));
        auto* error = dialog->findChild<QLabel*>(QStringLiteral("namingError"));
        auto* advanced = dialog->findChild<QAbstractButton*>(QStringLiteral("namingAdvancedToggle"));
        auto* restore = dialog->findChild<QAbstractButton*>(QStringLiteral("restoreTagOrder"));
        ASSERT_TRUE(area && error && advanced && restore);
        QScrollBar* bar = area->verticalScrollBar();
        const auto span = [&](QWidget* widget) {
            const int top = widget->mapTo(area->widget(), QPoint(0, 0)).y();
            return std::pair(top, top + widget->height());
        };
        const auto showsWhole = [&](QWidget* widget) {
            const auto [top, bottom] = span(widget);
            return top >= bar->value() && bottom <= bar->value() + area->viewport()->height();
        };
        advanced->setChecked(true);
        QCoreApplication::processEvents();
        QAbstractButton* retry = dialog->retryButton();
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            env.setEnv("VANTREL_TEST_RECOVERY_RESULT", c.result);
            env.setEnv("VANTREL_TEST_ELEVATION", c.elevation);
            error->clear();
            bar->setValue(0);
            restore->setFocus(Qt::TabFocusReason);
            QTest::keyClick(restore, Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), retry);
            const int before = bar->value();

            QTest::keyClick(retry, Qt::Key_Space);
            EXPECT_FALSE(retry->isEnabled());
            EXPECT_EQ(bar->value(), before);
            ASSERT_EVENTUALLY_EQ(error->text(), c.message, 10000);
            ASSERT_EVENTUALLY(QApplication::focusWidget() == retry, 5000);
            QCoreApplication::processEvents();
            EXPECT_TRUE(retry->isEnabled());
            EXPECT_TRUE(windowtest::ringIsOn(retry));
            EXPECT_TRUE(showsWhole(retry));
            EXPECT_TRUE(showsWhole(error)) << "the message is out of view";
            // Down, and only as far as the message with its margin.
            EXPECT_GE(bar->value(), before);
            EXPECT_LE(bar->value(), std::max(before, span(error).second + 12 - area->viewport()->height()));
        }
    });
    auto* summary = namingtest::findWidget<tovask::materials::NamingSummary>(window.get());
    ASSERT_NE(summary, nullptr);
    summary->editButton()->click();
}

// The local 4K operation: confirmation, the executor's command line and its result file.
struct Local4kOperation : WindowActions {
    fs::path root;
    fs::path resultFile;
    void SetUp() override {
        WindowActions::SetUp();
        if (IsSkipped()) return;
        root = env.root() / "webcast_mate";
        fs::create_directories(root / "1.2.3");
        resultFile = tovask::appDataDirectory() / "webcast-4k-control-result.json";
        fs::create_directories(resultFile.parent_path());
    }
    // A click on the action button with the page as an inspection in `state` left it.
    void clickAction(int state) {
        QAbstractButton* button =
            tovask::ui::setLocal4kTargetForTesting(window.get(), root.wstring(), (root / "1.2.3").wstring(), state);
        ASSERT_NE(button, nullptr);
        button->click();
    }
};

TEST_F(Local4kOperation, EscapeCancelsAndRestoreIsOfferedForEveryOtherState) {
    const struct {
        int state;
        const char* title;
    } cases[] = {
        {1, "启用本地 4K 画布选项"}, {0, "恢复官方分辨率选项"}, {2, "恢复官方分辨率选项"}, {3, "恢复官方分辨率选项"}};
    for (const auto& c : cases) {
        auto box = answerNextBox(QString());
        clickAction(c.state);
        ASSERT_TRUE(box->shown) << c.state;
        EXPECT_EQ(box->title, QString::fromUtf8(c.title)) << c.state;
        EXPECT_TRUE(box->textFits) << "the warning is cut: " << box->text.toStdString();
        EXPECT_EQ(box->defaultButton, QStringLiteral("取消"));
    }
    QTest::qWait(0);
    EXPECT_TRUE(launches(launchLog).empty());
}

TEST_F(Local4kOperation, WithoutAVersionFolderNothingIsAsked) {
    QAbstractButton* button = tovask::ui::setLocal4kTargetForTesting(window.get(), root.wstring(), L"", 1);
    auto box = answerNextBox(QStringLiteral("OK"));
    button->click();
    EXPECT_EQ(box->title, QStringLiteral("无法执行"));
    EXPECT_EQ(box->text, QStringLiteral("请先选择有效的 Webcast Mate webcast_mate 安装目录。"));
}

TEST_F(Local4kOperation, FailuresShowTheGuidanceAndAnOldResultNeverCounts) {
    // An old success must not decide a run whose executor writes nothing.
    std::ofstream(resultFile) << R"({"success":true,"message":"旧的结果"})";
    env.setEnv("VANTREL_TEST_4K_EXIT", "0");
    const struct {
        const char* name;
        const char* elevation;
        std::string expected;
    } cases[] = {
        {"no result file", "", tovask::wideToUtf8(tovask::userFacingErrorText(L"4K 配置执行器未成功完成"))},
        {"elevation refused", "refuse",
         tovask::wideToUtf8(tovask::userFacingErrorText(L"未获得所需的系统权限，操作已取消"))},
    };
    for (const auto& c : cases) {
        env.setEnv("VANTREL_TEST_ELEVATION", std::string(c.elevation));
        answerNextBox(QStringLiteral("继续"));
        clickAction(1);
        EXPECT_FALSE(fs::exists(resultFile)) << c.name;
        auto failure = answerNextBox(QStringLiteral("OK"));
        ASSERT_EVENTUALLY(failure->shown, 20000);
        EXPECT_EQ(failure->title, QStringLiteral("操作失败")) << c.name;
        EXPECT_EQ(failure->text.toStdString(), c.expected) << c.name;
        EXPECT_TRUE(window->isVisible());
    }
    const auto runs = launches(launchLog);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0], (std::vector<std::string>{
                           "--webcast-4k-config", "enable", "--webcast-install-root", root.string(), "--backup-root",
                           tovask::webcast4kBackupDirectory().string(), "--result", resultFile.string()}));
}

TEST_F(Local4kOperation, ASecondRequestWhileBusyIsDropped) {
    // The executor holds until the test releases it, keeping the operation busy.
    const std::string hold = "Local\\Test.Hold4K";
    platform::Event release = platform::Event::create(hold, platform::Event::Reset::Manual, false);
    env.setEnv("VANTREL_TEST_4K_HOLD", hold);
    env.setEnv("VANTREL_TEST_4K_RESULT", R"({"success":false,"error":"已有其他版本"})");
    env.setEnv("VANTREL_TEST_4K_EXIT", "1");
    answerNextBox(QStringLiteral("继续"));
    clickAction(0);
    ASSERT_EVENTUALLY_EQ(launches(launchLog).size(), size_t{1}, 10000);
    answerNextBox(QStringLiteral("继续"));
    clickAction(0);
    auto failure = answerNextBox(QStringLiteral("OK"));
    release.set();
    ASSERT_EVENTUALLY(failure->shown, 20000);
    EXPECT_EQ(failure->text.toStdString(), tovask::wideToUtf8(tovask::userFacingErrorText(L"已有其他版本")));
    EXPECT_EQ(launches(launchLog).size(), 1u);
    EXPECT_EQ(launches(launchLog)[0][1], "restore");
}

}  // namespace
