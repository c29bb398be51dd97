// The real window against the whole output chain: the media-service simulator,
// the Spout sender, the supervisor and publisher started by vantrel itself,
// and the camera read by the probe. Nothing is stubbed between the window and
// the processes a streamer would run.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/window/button.h"
#include "app/window/main_window.h"
#include "app/window/output_exit_dialog.h"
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
