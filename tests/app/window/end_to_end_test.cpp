// The real window against the whole output chain: the media-service simulator,
// the Spout sender, the supervisor and publisher started by vantrel itself,
// and the camera read by the probe. Nothing is stubbed between the window and
// the processes a streamer would run.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/app_paths.h"
#include "app/window/button.h"
#include "app/window/main_window.h"
#include "app/window/output_exit_dialog.h"
#include "keyboard_work.h"
#include "kit/core/focus_visual.h"
#include "kit/textfields/line_edit.h"
#include "message_box_answer.h"
#include "platform/strings.h"
#include "tests/app/output/session/output_chain.h"
#include "tests/support/qt_wait.h"
#include "window_test_support.h"

namespace {

using sessiontest::anyRunning;
using sessiontest::OwnedProcess;

struct Balloon {
    QString title;
    QString message;
};

class WindowEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
#ifdef _WIN32
        GTEST_SKIP() << "the window's elevated launches are plain launches on Linux only";
#endif
        // The window's elevated modes run in the real program, as they do for a user.
        chain.env.setEnv("VANTREL_TEST_ELEVATED_PROGRAM", platform::pathToUtf8(testsupport::program("vantrel")));
        windowtest::useApplicationTheme();
        window = tovask::ui::createMainWindow({});
        window->findChild<QTimer*>(QStringLiteral("tickTimer"))->setInterval(20);
        tovask::ui::setMainWindowBalloonObserverForTesting(window.get(),
                                                           [this](const QString& title, const QString& message) {
                                                               balloons.push_back({title, message});
                                                           });
        window->show();
    }
    void TearDown() override {
        window.reset();
        ASSERT_TRUE(testsupport::waitUntil([] { return tovask::ui::runningMainWindowWorkersForTesting() == 0; }));
        QCoreApplication::processEvents();
    }

    QLabel* headerPill() const {
        return window->findChild<QLabel*>(QStringLiteral("statusPill"));
    }
    bool pillShows(const QString& text) const {
        for (auto* pill : window->findChildren<QLabel*>(QStringLiteral("statusPill")))
            if (pill->text() == text) return true;
        return false;
    }
    tovask::ui::Button* outputButton() const {
        for (auto* button : window->findChildren<tovask::ui::Button*>())
            if (button->text().endsWith(QStringLiteral("Loomcam 主画布输出"))) return button;
        return nullptr;
    }
    QAction* trayAction(const QString& text) const {
        for (QAction* action : window->findChild<QMenu*>(QStringLiteral("trayMenu"))->actions())
            if (action->text() == text) return action;
        return nullptr;
    }
    // Starts the output from the page and waits until it is live.
    void startOutput() {
        auto* button = outputButton();
        ASSERT_NE(button, nullptr);
        ASSERT_EVENTUALLY(button->isEnabled(), 10000);
        ASSERT_EQ(button->text(), QStringLiteral("启动 Loomcam 主画布输出"));
        balloons.clear();
        button->click();
        EXPECT_TRUE(pillShows(QStringLiteral("正在启动主画布输出")));
        EXPECT_FALSE(button->isEnabled());
        ASSERT_EVENTUALLY(!balloons.empty(), 40000);
        EXPECT_EQ(balloons.back().message, QStringLiteral("Loomcam 主画布输出已经启动。"));
        ASSERT_EVENTUALLY_EQ(button->text(), QStringLiteral("停止 Loomcam 主画布输出"), 10000);
        EXPECT_TRUE(button->isEnabled());
        EXPECT_TRUE(anyRunning("loomcam-spout-publisher"));
    }
    // Answers the next exit dialog; the flag turns true once it was seen.
    static std::shared_ptr<bool> answerExitDialog(bool accept) {
        auto seen = std::make_shared<bool>(false);
        auto* answer = new QTimer(qApp);
        QObject::connect(answer, &QTimer::timeout, answer, [answer, accept, seen] {
            auto* dialog = dynamic_cast<tovask::ui::OutputExitDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            *seen = true;
            answer->deleteLater();
            accept ? dialog->accept() : dialog->reject();
        });
        answer->start(20);
        return seen;
    }
    void exitFromTray() {
        QTimer::singleShot(0, window.get(), [this] { trayAction(QStringLiteral("退出"))->trigger(); });
    }
    // Runs the application's own event loop until something quits it; 99 when nothing did.
    static int runUntilQuit() {
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
        watchdog.start(60000);
        return QApplication::exec();
    }

    sessiontest::OutputChain chain{false};
    std::unique_ptr<QWidget> window;
    std::vector<Balloon> balloons;
};

// The window's own work on its pages, each control a row of the keyboard-work
// table: started from the control itself (Space and a click), from the tray,
// or from another control of the page while the keyboard is on this one.
class KeyboardWork : public WindowEndToEnd {
protected:
    using Press = windowtest::Press;
    using WorkRow = windowtest::WorkRow;

    void SetUp() override {
        WindowEndToEnd::SetUp();
        if (IsSkipped()) return;
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // As a window manager does, the window is active again once a message
        // box over it has closed (the offscreen platform leaves none active).
        QObject::connect(&windowManager, &QTimer::timeout, window.get(), [this] {
            if (!QApplication::activeModalWidget() && !window->isActiveWindow()) window->activateWindow();
        });
        windowManager.start(20);
    }
    QTimer windowManager;
    tovask::ui::Button* buttonWithText(const QString& text) const {
        return windowtest::buttonWithText(window.get(), text);
    }
    // The combo box whose item `index` begins with `text`.
    QComboBox* comboWithItem(int index, const QString& text) const {
        for (auto* combo : window->findChildren<QComboBox*>())
            if (combo->count() > index && combo->itemText(index).startsWith(text)) return combo;
        return nullptr;
    }
    fluent::textfields::LineEdit* rootEdit() const {
        for (auto* edit : window->findChildren<fluent::textfields::LineEdit*>())
            if (edit->placeholderText().contains(QStringLiteral("webcast_mate"))) return edit;
        return nullptr;
    }
    QAbstractButton* local4kButton() const {
        for (const char* text : {"启用本地 4K 画布选项", "恢复官方分辨率选项"})
            if (auto* button = buttonWithText(QString::fromUtf8(text))) return button;
        return nullptr;
    }
    // The control as `find` gives it, on its page.
    std::function<QWidget*()> on(int page, std::function<QWidget*()> find) {
        return [this, page, find = std::move(find)] {
            tovask::ui::showMainWindowPage(window.get(), page);
            return find();
        };
    }
    void run(const WorkRow& row) {
        windowtest::runWorkRow(row, [] { return tovask::ui::runningMainWindowWorkersForTesting() == 0; });
    }

    void trayOutput() {
        for (const char* text : {"启动 Loomcam 主画布输出", "停止 Loomcam 主画布输出"})
            if (QAction* action = trayAction(QString::fromUtf8(text))) return action->trigger();
        FAIL() << "no output entry in the tray menu";
    }
    // Waits for the balloon that says the work succeeded.
    void succeeded(const char* message) {
        ASSERT_EVENTUALLY(!balloons.empty(), 40000);
        EXPECT_EQ(balloons.back().message, QString::fromUtf8(message));
    }
    // The elevation prompt refuses the next work; the user closes the failure with Escape.
    void refuseElevation() { chain.env.setEnv("VANTREL_TEST_ELEVATION", "refuse"); }
    void closeTheRefusal() {
        auto failure = windowtest::answerNextBox(QString());
        ASSERT_EVENTUALLY(failure->shown, 40000);
        EXPECT_EQ(failure->title, QStringLiteral("操作失败"));
        chain.env.setEnv("VANTREL_TEST_ELEVATION", "");
    }
};

TEST_F(KeyboardWork, LocalCanvasControlsKeepTheFocusThroughTheOperation) {
    const char* const kEnabled = "本地 4K 画布选项已启用；请重新打开 Webcast Mate 后在画布设置中选择 4K。";
    const char* const kRestored = "已从逐文件原始备份恢复官方分辨率选项。";
    // The page's operation runs the real executor on the fake installation.
    auto* edit = rootEdit();
    ASSERT_NE(edit, nullptr);
    edit->setText(QString::fromStdString(platform::pathToUtf8(chain.install.installRoot)));
    emit edit->editingFinished();
    ASSERT_EVENTUALLY(local4kButton() && local4kButton()->isEnabled(), 20000);

    const auto action = on(tovask::ui::Local4KPage, [this] { return local4kButton(); });
    const auto confirm = [this](QWidget*) {
        balloons.clear();
        windowtest::answerNextBox(QStringLiteral("继续"));
    };
    // A failing operation: its confirmation answered, then its failure closed
    // with Escape, whenever it comes (the window is active again only after
    // the confirmation, and the failure may come first).
    std::shared_ptr<std::vector<windowtest::SeenBox>> boxes;
    const auto confirmThenClose = [&] { boxes = windowtest::answerNextBoxes({QStringLiteral("继续"), QString()}); };
    const auto failureClosed = [&] {
        ASSERT_EVENTUALLY(boxes->size() == 2, 40000);
        EXPECT_EQ(boxes->back().title, QStringLiteral("操作失败"));
    };
    const auto clickAction = [this] {
        balloons.clear();
        // Enabled once the page has inspected the result of the previous operation.
        ASSERT_EVENTUALLY(local4kButton() && local4kButton()->isEnabled(), 20000);
        local4kButton()->click();
    };
    // The root field and the browse button keep the focus while the page's action runs.
    const auto actionClicked = [&](QWidget*) {
        windowtest::answerNextBox(QStringLiteral("继续"));
        clickAction();
    };
    const auto confirmRefused = [&](QWidget*) {
        refuseElevation();
        confirmThenClose();
    };
    const auto clickRefused = [&](QWidget*) {
        refuseElevation();
        confirmThenClose();
        clickAction();
    };
    const auto closeRefusal = [&](QWidget*) {
        failureClosed();
        chain.env.setEnv("VANTREL_TEST_ELEVATION", "");
    };
    // A file where the backups go: the executor cannot save the originals and fails.
    const std::filesystem::path backups = tovask::webcast4kBackupDirectory();
    const std::filesystem::path keptBackups = backups.string() + ".kept";
    const auto blockedBackups = [&](QWidget*) {
        if (std::filesystem::exists(backups)) std::filesystem::rename(backups, keptBackups);
        testsupport::writeFile(backups, "not a folder");
        confirmThenClose();
    };
    const auto failedAndFreed = [&](QWidget*) {
        failureClosed();
        std::filesystem::remove(backups);
        if (std::filesystem::exists(keptBackups)) std::filesystem::rename(keptBackups, backups);
    };
    const auto enabled = [&](QWidget*) { succeeded(kEnabled); };
    const auto restored = [&](QWidget*) { succeeded(kRestored); };
    const auto root = on(tovask::ui::Local4KPage, [this] { return rootEdit(); });
    const auto browse = on(tovask::ui::Local4KPage, [this] { return buttonWithText(QStringLiteral("选择目录")); });
    const WorkRow rows[] = {
        {"4K action, Space: enable", Press::Space, action, confirm, enabled},
        {"4K action, click: restore", Press::Click, action, confirm, restored},
        {"4K action, Space: refused", Press::Space, action, confirmRefused, closeRefusal},
        {"4K action, Space: failed", Press::Space, action, blockedBackups, failedAndFreed},
        {"root field: operation done", Press::Elsewhere, root, actionClicked, enabled},
        {"root field: operation refused", Press::Elsewhere, root, clickRefused, closeRefusal},
        {"选择目录: operation done", Press::Elsewhere, browse, actionClicked, restored},
        {"选择目录: operation refused", Press::Elsewhere, browse, clickRefused, closeRefusal},
    };
    for (const WorkRow& row : rows) run(row);
}

TEST_F(KeyboardWork, OutputControlsKeepTheFocusThroughStartAndStop) {
    chain.startMedia();
    ASSERT_TRUE(chain.media->ready());
    const char* const kStarted = "Loomcam 主画布输出已经启动。";
    const char* const kStopped = "Loomcam 主画布输出已停止，实例已经释放。";
    const auto output = on(tovask::ui::OutputPage, [this] { return outputButton(); });
    const auto expectBalloon = [this](QWidget*) { balloons.clear(); };
    const auto started = [&](QWidget*) { succeeded(kStarted); };
    const auto stopped = [&](QWidget*) { succeeded(kStopped); };
    const auto fromTray = [this](QWidget*) {
        balloons.clear();
        trayOutput();
    };
    // The output started from the tray, and once it runs a while, stopped from there.
    const auto startedThenStoppedFromTray = [&](QWidget* control) {
        succeeded(kStarted);
        // Hidden or disabled while the output runs; a hidden one is enabled again meanwhile.
        ASSERT_EVENTUALLY(control->isHidden() || !control->isEnabled(), 30000);
        if (control->isHidden()) {
            ASSERT_EVENTUALLY(control->isEnabled(), 30000);
        }
        fromTray(control);
        succeeded(kStopped);
    };
    const auto refusedFromTray = [&](QWidget* control) {
        refuseElevation();
        fromTray(control);
    };
    const auto refused = [this](QWidget*) { refuseElevation(); };
    const auto closeRefusal = [&](QWidget*) { closeTheRefusal(); };
    const auto combo = [this](int index, const char* text) {
        return on(tovask::ui::OutputPage,
                  [this, index, text] { return comboWithItem(index, QString::fromUtf8(text)); });
    };
    const auto redetect = on(tovask::ui::OutputPage, [this]() -> QWidget* {
        auto* button = buttonWithText(QStringLiteral("重新检测"));
        return button ? button : buttonWithText(QStringLiteral("正在检测…"));
    });
    const WorkRow rows[] = {
        {"output button, Space: start", Press::Space, output, expectBalloon, started},
        {"output button, Space: stop", Press::Space, output, expectBalloon, stopped},
        {"output button, click: start", Press::Click, output, expectBalloon, started},
        {"output button, click: stop", Press::Click, output, expectBalloon, stopped},
        {"output button, tray: start", Press::Elsewhere, output, fromTray, started},
        {"output button, tray: stop", Press::Elsewhere, output, fromTray, stopped},
        {"output button, Space: start refused", Press::Space, output, refused, closeRefusal},
        {"instance list: output started and stopped", Press::Elsewhere, combo(0, "Loomcam "), fromTray,
         startedThenStoppedFromTray},
        {"instance list: start refused", Press::Elsewhere, combo(0, "Loomcam "), refusedFromTray, closeRefusal},
        {"start mode: output started and stopped", Press::Elsewhere, combo(0, "手动启动"), fromTray,
         startedThenStoppedFromTray},
        {"start mode: start refused", Press::Elsewhere, combo(0, "手动启动"), refusedFromTray, closeRefusal},
        {"offline wait: output started and stopped", Press::Elsewhere, combo(1, "5 分钟后停止（推荐）"), fromTray,
         startedThenStoppedFromTray},
        {"offline wait: start refused", Press::Elsewhere, combo(1, "5 分钟后停止（推荐）"), refusedFromTray,
         closeRefusal},
        // Hidden while the output runs, it takes the focus back once shown again.
        {"重新检测: output started and stopped", Press::Elsewhere, redetect, fromTray, startedThenStoppedFromTray},
    };
    for (const WorkRow& row : rows) run(row);
    chain.expectNothingLeft();
}

TEST_F(WindowEndToEnd, OutputStartsFeedsTheCameraStopsAndQuitsSafely) {
    // No Webcast Mate yet: the window waits for it and offers no start.
    ASSERT_EVENTUALLY_EQ(headerPill()->text(), QStringLiteral("等待 Webcast Mate"), 10000);
    ASSERT_NE(outputButton(), nullptr);
    EXPECT_FALSE(outputButton()->isEnabled());

    chain.startMedia();
    ASSERT_TRUE(chain.media->ready());
    ASSERT_EVENTUALLY_EQ(headerPill()->text(), QStringLiteral("Webcast Mate 在线"), 10000);

    startOutput();
    // Until an application reads the camera the window says it waits for one; while the probe reads, it is live.
    ASSERT_EVENTUALLY(pillShows(QStringLiteral("等待接收应用取帧")), 10000);
    OwnedProcess probe = sessiontest::launch(testsupport::program("loomcam-shared-frame-probe"),
                                             {"--instance", "2", "--accept-any-size", "--seconds", "3"});
    EXPECT_EVENTUALLY(pillShows(QStringLiteral("输出中")), 10000);
    EXPECT_EQ(probe.waitExit(30000), 0u) << "the camera received no frames";

    // The same button stops it; nothing of the session is left.
    EXPECT_EQ(outputButton()->text(), QStringLiteral("停止 Loomcam 主画布输出"));
    balloons.clear();
    outputButton()->click();
    EXPECT_TRUE(pillShows(QStringLiteral("正在停止主画布输出")));
    ASSERT_EVENTUALLY(!balloons.empty(), 40000);
    EXPECT_EQ(balloons.back().message, QStringLiteral("Loomcam 主画布输出已停止，实例已经释放。"));
    EXPECT_EQ(outputButton()->text(), QStringLiteral("启动 Loomcam 主画布输出"));
    chain.expectNothingLeft();
    EXPECT_TRUE(chain.spoutOutputs().empty());

    // Quitting while the output is live asks first; declining keeps everything.
    startOutput();
    auto declined = answerExitDialog(false);
    exitFromTray();
    ASSERT_EVENTUALLY(*declined, 10000);
    EXPECT_EQ(outputButton()->text(), QStringLiteral("停止 Loomcam 主画布输出"));
    EXPECT_TRUE(anyRunning("loomcam-spout-publisher"));

    // Accepting stops the output safely, then the event loop ends.
    auto accepted = answerExitDialog(true);
    exitFromTray();
    EXPECT_EQ(runUntilQuit(), 0);
    EXPECT_TRUE(*accepted);
    chain.expectNothingLeft();
    EXPECT_TRUE(chain.spoutOutputs().empty());
}

TEST_F(WindowEndToEnd, AFailedSafeStopKeepsTheWindowAndTheSession) {
#ifdef _WIN32
    GTEST_SKIP() << "holds the publisher still with a POSIX stop signal";
#else
    chain.startMedia();
    ASSERT_TRUE(chain.media->ready());
    startOutput();
    const auto record = chain.readRecord();
    ASSERT_TRUE(record);
    // A publisher that cannot prove its exit keeps the session, so the stop fails.
    const auto publisher = static_cast<pid_t>((*record)["publisherPid"].get<uint32_t>());
    ASSERT_EQ(::kill(publisher, SIGSTOP), 0);

    auto failure = windowtest::answerNextBox(QStringLiteral("OK"));
    answerExitDialog(true);
    exitFromTray();
    ASSERT_EVENTUALLY(failure->shown, 60000);
    EXPECT_EQ(failure->title, QStringLiteral("操作失败"));
    EXPECT_FALSE(failure->text.isEmpty());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(chain.readRecord(), record) << "the session is kept while its publisher may still run";

    // Once the publisher runs again, quitting works.
    ASSERT_EQ(::kill(publisher, SIGCONT), 0);
    auto accepted = answerExitDialog(true);
    exitFromTray();
    EXPECT_EQ(runUntilQuit(), 0);
    EXPECT_TRUE(*accepted);
    chain.expectNothingLeft();
#endif
}

}  // namespace
