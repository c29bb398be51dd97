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

// A keyboard user keeps their place through the window's own work: the
// control they acted from, or that held the focus while the tray started the
// work, has the focus and its ring once the work is over, and the page did
// not scroll. Every control here is disabled or hidden while the work runs.
class KeyboardFocus : public WindowEndToEnd {
protected:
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
    // Waits until the previous work is over and its control may act again.
    void waitIdle(QWidget* control) {
        ASSERT_EVENTUALLY(control->isEnabled() && tovask::ui::runningMainWindowWorkersForTesting() == 0, 30000);
    }

    struct Case {
        const char* name;
        int page;
        const char* scroll;
        std::function<QWidget*()> control;
        std::function<void(QWidget* control)> act;  // starts the work; returns once it is over
    };
    void run(const Case& c) {
        SCOPED_TRACE(c.name);
        tovask::ui::showMainWindowPage(window.get(), c.page);
        QWidget* control = c.control();
        ASSERT_NE(control, nullptr);
        waitIdle(control);
        auto* page = window->findChild<QScrollArea*>(QString::fromLatin1(c.scroll));
        ASSERT_NE(page, nullptr);
        QScrollBar* bar = page->verticalScrollBar();
        windowtest::scrollToBottomEdge(page, control);
        control->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), control);
        const int before = bar->value();

        c.act(control);
        ASSERT_EVENTUALLY(QApplication::focusWidget() == control, 30000)
            << "the focus is on "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
        EXPECT_EQ(bar->value(), before) << "the page scrolled";
        QWidget* ring = fluent::FocusVisual::visibleRingForTesting();
        ASSERT_NE(ring, nullptr) << "no focus ring shows";
        EXPECT_EQ(ring->parentWidget(), control->parentWidget());
        EXPECT_TRUE(ring->geometry().contains(control->geometry() & control->parentWidget()->rect()));
    }

    // Presses the key on the control, as the user does.
    static void press(QWidget* control, Qt::Key key = Qt::Key_Space) { QTest::keyClick(control, key); }
    void trayOutput() {
        for (const char* text : {"启动 Loomcam 主画布输出", "停止 Loomcam 主画布输出"})
            if (QAction* action = trayAction(QString::fromUtf8(text))) return action->trigger();
        FAIL() << "no output entry in the tray menu";
    }
    // Runs `begin` and waits for the balloon that says the work succeeded.
    void succeeds(const std::function<void()>& begin, const char* message) {
        balloons.clear();
        begin();
        ASSERT_EVENTUALLY(!balloons.empty(), 40000);
        EXPECT_EQ(balloons.back().message, QString::fromUtf8(message));
    }
    // Runs `begin` refused by the elevation prompt; the user closes the failure with Escape.
    void refused(const std::function<void()>& begin) {
        chain.env.setEnv("VANTREL_TEST_ELEVATION", "refuse");
        // Armed after `begin`, which may answer a confirmation first.
        begin();
        auto failure = windowtest::answerNextBox(QString());
        ASSERT_EVENTUALLY(failure->shown, 40000);
        EXPECT_EQ(failure->title, QStringLiteral("操作失败"));
        chain.env.setEnv("VANTREL_TEST_ELEVATION", "");
    }
};

TEST_F(KeyboardFocus, LocalCanvasControlsKeepTheFocusThroughTheOperation) {
    const char* const kEnabled = "本地 4K 画布选项已启用；请重新打开 Webcast Mate 后在画布设置中选择 4K。";
    const char* const kRestored = "已从逐文件原始备份恢复官方分辨率选项。";
    // The page's operation runs the real executor on the fake installation.
    auto* edit = rootEdit();
    ASSERT_NE(edit, nullptr);
    edit->setText(QString::fromStdString(platform::pathToUtf8(chain.install.installRoot)));
    emit edit->editingFinished();
    ASSERT_EVENTUALLY(local4kButton() && local4kButton()->isEnabled(), 20000);

    const auto confirmed = [](const std::function<void()>& click) {
        return [click] {
            windowtest::answerNextBox(QStringLiteral("继续"));
            click();
        };
    };
    const auto keyOn4kButton = [&](QWidget* control) { return confirmed([control] { press(control); }); };
    // The root field and the browse button keep the focus while the page's action runs.
    const auto actionClicked = confirmed([this] {
        // Enabled once the page has inspected the result of the previous operation.
        ASSERT_EVENTUALLY(local4kButton() && local4kButton()->isEnabled(), 20000);
        local4kButton()->click();
    });
    // A file where the backups go: the executor cannot save the originals and fails.
    const std::filesystem::path backups = tovask::webcast4kBackupDirectory();
    const std::filesystem::path keptBackups = backups.string() + ".kept";
    const auto blockedBackups = [&] {
        if (std::filesystem::exists(backups)) std::filesystem::rename(backups, keptBackups);
        testsupport::writeFile(backups, "not a folder");
    };
    const auto freeBackups = [&] {
        std::filesystem::remove(backups);
        if (std::filesystem::exists(keptBackups)) std::filesystem::rename(keptBackups, backups);
    };
    const Case cases[] = {
        {"4K action, Space: enable", tovask::ui::Local4KPage, "local4kPageScroll", [this] { return local4kButton(); },
         [&](QWidget* control) { succeeds(keyOn4kButton(control), kEnabled); }},
        {"4K action, Space: restore", tovask::ui::Local4KPage, "local4kPageScroll", [this] { return local4kButton(); },
         [&](QWidget* control) { succeeds(keyOn4kButton(control), kRestored); }},
        {"4K action, Space: refused", tovask::ui::Local4KPage, "local4kPageScroll", [this] { return local4kButton(); },
         [&](QWidget* control) { refused(keyOn4kButton(control)); }},
        {"4K action, Space: failed", tovask::ui::Local4KPage, "local4kPageScroll", [this] { return local4kButton(); },
         [&](QWidget* control) {
             blockedBackups();
             keyOn4kButton(control)();
             auto failure = windowtest::answerNextBox(QString());
             ASSERT_EVENTUALLY(failure->shown, 40000);
             EXPECT_EQ(failure->title, QStringLiteral("操作失败"));
             freeBackups();
         }},
        {"root field: operation done", tovask::ui::Local4KPage, "local4kPageScroll", [this] { return rootEdit(); },
         [&](QWidget*) { succeeds(actionClicked, kEnabled); }},
        {"root field: operation refused", tovask::ui::Local4KPage, "local4kPageScroll", [this] { return rootEdit(); },
         [&](QWidget*) { refused(actionClicked); }},
        {"browse button: operation done", tovask::ui::Local4KPage, "local4kPageScroll",
         [this] { return buttonWithText(QStringLiteral("选择目录")); },
         [&](QWidget*) { succeeds(actionClicked, kRestored); }},
        {"browse button: operation refused", tovask::ui::Local4KPage, "local4kPageScroll",
         [this] { return buttonWithText(QStringLiteral("选择目录")); }, [&](QWidget*) { refused(actionClicked); }},
    };
    for (const Case& c : cases) run(c);
}

TEST_F(KeyboardFocus, OutputControlsKeepTheFocusThroughStartAndStop) {
    chain.startMedia();
    ASSERT_TRUE(chain.media->ready());
    const auto output = [this] { return outputButton(); };
    const auto startAndStopFromTray = [this](QWidget*) {
        succeeds([this] { trayOutput(); }, "Loomcam 主画布输出已经启动。");
        succeeds([this] { trayOutput(); }, "Loomcam 主画布输出已停止，实例已经释放。");
    };
    const auto refusedFromTray = [this](QWidget*) { refused([this] { trayOutput(); }); };
    const auto combo = [this](int index, const char* text) {
        return [this, index, text] { return comboWithItem(index, QString::fromUtf8(text)); };
    };
    const Case cases[] = {
        {"output button, Space: start", tovask::ui::OutputPage, "vcamPageScroll", output,
         [&](QWidget* control) { succeeds([control] { press(control); }, "Loomcam 主画布输出已经启动。"); }},
        {"output button, Space: stop", tovask::ui::OutputPage, "vcamPageScroll", output,
         [&](QWidget* control) {
             succeeds([control] { press(control); }, "Loomcam 主画布输出已停止，实例已经释放。");
         }},
        {"output button, tray: start", tovask::ui::OutputPage, "vcamPageScroll", output,
         [&](QWidget*) { succeeds([this] { trayOutput(); }, "Loomcam 主画布输出已经启动。"); }},
        {"output button, tray: stop", tovask::ui::OutputPage, "vcamPageScroll", output,
         [&](QWidget*) { succeeds([this] { trayOutput(); }, "Loomcam 主画布输出已停止，实例已经释放。"); }},
        {"output button, Space: start refused", tovask::ui::OutputPage, "vcamPageScroll", output,
         [&](QWidget* control) { refused([control] { press(control); }); }},
        {"instance list: output started and stopped", tovask::ui::OutputPage, "vcamPageScroll", combo(0, "Loomcam "),
         startAndStopFromTray},
        {"instance list: start refused", tovask::ui::OutputPage, "vcamPageScroll", combo(0, "Loomcam "),
         refusedFromTray},
        {"start mode: output started and stopped", tovask::ui::OutputPage, "vcamPageScroll", combo(0, "手动启动"),
         startAndStopFromTray},
        {"start mode: start refused", tovask::ui::OutputPage, "vcamPageScroll", combo(0, "手动启动"), refusedFromTray},
        {"offline wait: output started and stopped", tovask::ui::OutputPage, "vcamPageScroll",
         combo(1, "5 分钟后停止（推荐）"), startAndStopFromTray},
        {"offline wait: start refused", tovask::ui::OutputPage, "vcamPageScroll", combo(1, "5 分钟后停止（推荐）"),
         refusedFromTray},
        // Hidden while the output runs, it takes the focus back once shown again.
        {"redetect: output started and stopped", tovask::ui::OutputPage, "vcamPageScroll",
         [this] {
             auto* button = buttonWithText(QStringLiteral("重新检测"));
             return button ? button : buttonWithText(QStringLiteral("正在检测…"));
         },
         [&](QWidget* control) {
             succeeds([this] { trayOutput(); }, "Loomcam 主画布输出已经启动。");
             // The output runs a while: hidden, the button is enabled again meanwhile.
             ASSERT_EVENTUALLY(control->isHidden() && control->isEnabled(), 30000);
             succeeds([this] { trayOutput(); }, "Loomcam 主画布输出已停止，实例已经释放。");
         }},
    };
    for (const Case& c : cases) run(c);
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
