// The main window with its update service against the local HTTPS update server.
#include <QAction>
#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/core/processes.h"
#include "app/updates/dialog/update_dialog.h"
#include "app/updates/update_service.h"
#include "app/window/button.h"
#include "app/window/main_window.h"
#include "keyboard_work.h"
#include "kit/core/focus_visual.h"
#include "platform/kernel_objects.h"
#include "platform/process.h"
#include "tests/app/updates/service/update_test_support.h"
#include "window_test_support.h"

namespace updatetest {
namespace {

using tovask::ui::Button;

class WindowUpdateTest : public UpdateServiceTest {
protected:
    void SetUp() override {
        windowtest::useApplicationTheme();
        tovask::updates::installMainWindowUpdateDialog();
    }
    void TearDown() override { window.reset(); }

    void open(bool hidden = false) {
        tovask::ui::MainWindowOptions options;
        options.startHidden = hidden;
        window = tovask::ui::createMainWindow(options);
        service = tovask::ui::mainWindowUpdateServiceForTesting(window.get());
        ASSERT_NE(service, nullptr);
        // Set before the event loop runs, so the window's first check already trusts the test CA.
        service->setTrustedCertificatesForTesting({pki.ca()});
        if (!hidden) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        }
    }

    Button* button(const QString& text) const {
        for (auto* candidate : window->findChildren<Button*>())
            if (candidate->text() == text) return candidate;
        return nullptr;
    }
    QLabel* statusLabel() const {
        // The helper line under the version in the update card.
        for (auto* label : button(QStringLiteral("检查更新"))->parentWidget()->findChildren<QLabel*>())
            if (label->property("role").toString() == QLatin1String("helper")) return label;
        return nullptr;
    }
    tovask::updates::Dialog* dialog() const { return window->findChild<tovask::updates::Dialog*>(); }
    bool dialogShown() const { return dialog() && dialog()->isVisible(); }
    QAction* trayAction(const QString& text) const {
        auto* menu = window->findChild<QMenu*>(QStringLiteral("trayMenu"));
        for (QAction* action : menu ? menu->actions() : QList<QAction*>())
            if (action->text() == text) return action;
        return nullptr;
    }
    void waitForCheckEnd() {
        ASSERT_TRUE(QTest::qWaitFor([&] { return service->state != QLatin1String("checking"); }, 10000));
    }
    // The release that runs: offered, it is nothing newer.
    static Release runningRelease() {
        Release current;
        current.version = QStringLiteral("1.0.2");
        return current;
    }
    // The window active on its settings page, its first check over with
    // nothing newer offered, so that no dialog opened.
    void openOnSettingsAfterAFirstCheckWithNothingNewer() {
        publish(runningRelease());
        open();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        tovask::ui::showMainWindowPage(window.get(), tovask::ui::SettingsPage);
        ASSERT_TRUE(QTest::qWaitFor([&] { return service->state == QLatin1String("checking"); }, 10000));
        waitForCheckEnd();
    }

    std::unique_ptr<QWidget> window;
    tovask::updates::Service* service = nullptr;
};

TEST_F(WindowUpdateTest, FirstCheckOfferingANewerReleaseOpensTheDialog) {
    publish(Release{});
    open();
    tovask::ui::showMainWindowPage(window.get(), tovask::ui::SettingsPage);
    ASSERT_NE(statusLabel(), nullptr);
    EXPECT_TRUE(statusLabel()->isVisible());
    EXPECT_EQ(statusLabel()->text(), QStringLiteral("启动后自动检查新版本"));
    EXPECT_TRUE(button(QStringLiteral("检查更新"))->isEnabled());
    EXPECT_FALSE(button(QStringLiteral("查看更新"))->isVisible());

    // No request before the delayed first check.
    EXPECT_EQ(service->state, QStringLiteral("idle"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogShown(); }, 15000));
    EXPECT_EQ(statusLabel()->text(), QStringLiteral("发现新版本"));
    EXPECT_TRUE(button(QStringLiteral("查看更新"))->isVisible());
    EXPECT_FALSE(service->promptPending);

    // Closed, the dialog deletes itself; "查看更新" brings it back.
    dialog()->reject();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog() == nullptr; }, 5000));
    button(QStringLiteral("查看更新"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogShown(); }, 5000));
    // The window goes with the dialog still open.
}

TEST_F(WindowUpdateTest, ManualCheckWithoutANewerReleaseShowsOnlyItsMessage) {
    publish(runningRelease());
    open();
    button(QStringLiteral("检查更新"))->click();
    EXPECT_FALSE(button(QStringLiteral("检查更新"))->isEnabled());
    waitForCheckEnd();
    EXPECT_TRUE(button(QStringLiteral("检查更新"))->isEnabled());
    EXPECT_EQ(statusLabel()->text(), QStringLiteral("暂无比当前版本更新的发布。"));
    EXPECT_TRUE(button(QStringLiteral("查看更新"))->isHidden());
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog(), nullptr);
}

TEST_F(WindowUpdateTest, FailedChecksShowTheErrorOnlyWhenAsked) {
    updateserver::Reply broken = updateserver::Reply::json("{}");
    broken.status = 500;
    server.serve(kOfferTarget, broken);
    open();
    // What the status line shows after each change of the service.
    QStringList shown;
    const std::function<void()> windowHandler = service->onStateChanged;
    service->onStateChanged = [&, windowHandler] {
        windowHandler();
        shown << statusLabel()->text();
    };
    // The first check fails quietly: the line keeps its start-up words.
    ASSERT_TRUE(QTest::qWaitFor([&] { return service->state == QLatin1String("checking"); }, 10000));
    waitForCheckEnd();
    EXPECT_EQ(statusLabel()->text(), QStringLiteral("启动后自动检查新版本"));
    button(QStringLiteral("检查更新"))->click();
    waitForCheckEnd();
    EXPECT_EQ(statusLabel()->text(), QStringLiteral("无法连接更新服务器，请检查网络后重试。"));
    // Never an empty line, also while a check is under way.
    EXPECT_GE(shown.size(), 4);
    EXPECT_FALSE(shown.contains(QString())) << shown.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(button(QStringLiteral("检查更新"))->isEnabled());
    EXPECT_TRUE(button(QStringLiteral("查看更新"))->isHidden());
    EXPECT_EQ(dialog(), nullptr);
}

// The settings page's check and the dialog's download, each a row of the
// keyboard-work table: pressed with Space or clicked, the button has the focus
// again when its work is over (the download's button as "安装更新并退出"),
// though the notes were scrolled down, and the keyboard stayed in the dialog.
class KeyboardWork : public WindowUpdateTest {
protected:
    using Press = windowtest::Press;
    using WorkRow = windowtest::WorkRow;

    // A new window over a release whose notes start with a link and scroll;
    // its first check opens the dialog, whose notes are read down to their end.
    Button* downloadButtonOfANewDialog() {
        window.reset();
        const QString help = QString::fromLatin1(kHelpOrigin) + QStringLiteral("help/");
        const auto paragraph = [](const QJsonArray& content) {
            return QJsonObject{{"type", "paragraph"}, {"content", content}};
        };
        QJsonArray blocks{paragraph({QJsonObject{{"text", "帮助中心"}, {"href", help + "faq"}}})};
        for (int i = 1; i <= 16; ++i)
            blocks.append(paragraph({QJsonObject{{"text", QStringLiteral("第 %1 段说明文字。").arg(i)}}}));
        Release release;
        release.document = documentWith(release, blocks);
        publish(release);
        open();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get())) return nullptr;
        const bool shown = QTest::qWaitFor(
            [&] {
                if (!dialogShown()) return false;
                for (QLabel* label : dialog()->findChildren<QLabel*>())
                    if (label->text().contains(QStringLiteral("<a href="))) return true;
                return false;
            },
            15000);
        if (!shown) return nullptr;
        QScrollBar* notes = dialog()->notesAreaForTesting()->verticalScrollBar();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (notes->maximum() == 0) return nullptr;
        notes->setValue(notes->maximum());
        return dialog()->primaryButtonForTesting();
    }
};

TEST_F(KeyboardWork, UpdateControlsKeepTheFocusThroughTheirWork) {
    ASSERT_NO_FATAL_FAILURE(openOnSettingsAfterAFirstCheckWithNothingNewer());
    const Release current = runningRelease();

    const auto check = [this]() -> QWidget* { return button(QStringLiteral("检查更新")); };
    const auto serving = [this, current](bool failing) {
        return [this, current, failing](QWidget*) {
            if (!failing) return publish(current);
            updateserver::Reply broken = updateserver::Reply::json("{}");
            broken.status = 500;
            server.serve(kOfferTarget, broken);
        };
    };
    const auto checked = [this](const char* message) {
        return [this, message](QWidget*) {
            waitForCheckEnd();
            EXPECT_EQ(statusLabel()->text(), QString::fromUtf8(message));
        };
    };
    const auto download = [this]() -> QWidget* { return downloadButtonOfANewDialog(); };
    const auto downloaded = [this](QWidget*) {
        ASSERT_TRUE(waitForState(*service, QStringLiteral("ready"), 20000));
        EXPECT_EQ(dialog()->primaryButtonForTesting()->text(), QStringLiteral("安装更新并退出"));
    };
    const auto install = [this]() -> QWidget* { return dialog()->primaryButtonForTesting(); };
    const WorkRow rows[] = {
        {"检查更新, Space: nothing newer", Press::Space, check, serving(false), checked("暂无比当前版本更新的发布。")},
        {"检查更新, Space: server failing", Press::Space, check, serving(true),
         checked("无法连接更新服务器，请检查网络后重试。")},
        {"检查更新, click: nothing newer", Press::Click, check, serving(false), checked("暂无比当前版本更新的发布。")},
        {"检查更新, click: server failing", Press::Click, check, serving(true),
         checked("无法连接更新服务器，请检查网络后重试。")},
        {"下载更新, Space", Press::Space, download, nullptr, downloaded, install},
        {"下载更新, click", Press::Click, download, nullptr, downloaded, install},
    };
    for (const WorkRow& row : rows) windowtest::runWorkRow(row);
}

// A dialog that closes gives the focus back to the button that opened it: also
// "检查更新", whose check had taken the focus away when the dialog opened. The
// ring comes back for a keyboard user; after a click none shows.
TEST_F(WindowUpdateTest, ClosedTheDialogGivesTheFocusBackToTheButtonThatOpenedIt) {
    ASSERT_NO_FATAL_FAILURE(openOnSettingsAfterAFirstCheckWithNothingNewer());
    publish(Release{});

    const struct {
        const char* opener;
        bool keyboard;
    } cases[] = {{"检查更新", true}, {"查看更新", true}, {"检查更新", false}, {"查看更新", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.opener) + (c.keyboard ? ", keyboard" : ", mouse"));
        Button* opener = button(QString::fromUtf8(c.opener));
        ASSERT_NE(opener, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return opener->isVisible() && opener->isEnabled(); }, 10000));
        if (c.keyboard) {
            ASSERT_TRUE(windowtest::tabUntil(opener));
            QTest::keyClick(opener, Qt::Key_Space);
        } else {
            QTest::mouseClick(opener, Qt::LeftButton);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialogShown(); }, 15000));
        QTest::qWait(0);
        EXPECT_EQ(QApplication::focusWidget(), dialog()->secondaryButtonForTesting()) << "it opens on 稍后更新";
        if (c.keyboard) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        } else {
            QTest::mouseClick(dialog()->secondaryButtonForTesting(), Qt::LeftButton);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog() == nullptr; }, 5000));
        EXPECT_EQ(QApplication::focusWidget(), opener);
        if (c.keyboard) {
            EXPECT_TRUE(windowtest::ringIsOn(opener));
        } else {
            EXPECT_EQ(fluent::FocusVisual::visibleRingForTesting(), nullptr);
        }
    }
}

TEST_F(WindowUpdateTest, TrayEntryShowsAHiddenWindowAndItsOffer) {
    publish(Release{});
    open(/*hidden=*/true);
    ASSERT_FALSE(window->isVisible());
    trayAction(QStringLiteral("检查软件更新"))->trigger();
    EXPECT_TRUE(window->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogShown(); }, 10000));
    EXPECT_EQ(statusLabel()->text(), QStringLiteral("发现新版本"));
}

// Whether an installer may start hangs on the recording, which ends without
// any update event; the window's tick is what the dialog must follow.
TEST_F(WindowUpdateTest, InstallComesBackWithinTwoTicksOfTheRecordingsEnd) {
    publish(Release{});
    open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogShown(); }, 15000));

    auto supervisor = std::make_shared<tovask::StartedProcess>();
    platform::LaunchRequest sleeper;
#ifdef _WIN32
    sleeper.program = testsupport::program("platform_test_child");
    sleeper.arguments = {"hang"};
#else
    sleeper.program = "/bin/sleep";
    sleeper.arguments = {"600"};
#endif
    supervisor->process = platform::Process::launch(sleeper);
    supervisor->processId = supervisor->process.pid();
    supervisor->creationTime = supervisor->process.creationTime();
    tovask::ui::adoptRecordingSupervisorForTesting(window.get(), supervisor, platform::Event());
    // The installer is ready, as a finished download leaves the service.
    service->state = QStringLiteral("ready");
    service->onStateChanged();
    auto* install = dialog()->primaryButtonForTesting();
    EXPECT_EQ(install->text(), QStringLiteral("安装更新并退出"));
    EXPECT_FALSE(install->isEnabled());
    EXPECT_EQ(dialog()->statusLabelForTesting()->text(),
              QStringLiteral("安装包已就绪。请先停止扩展的画布输出与录制，再安装更新。"));

    supervisor->process.terminate();
    ASSERT_EQ(supervisor->process.wait(10000), platform::WaitStatus::Signaled);
    // Connected after the window's own handler: each entry sees the dialog as that tick left it.
    std::vector<bool> enabledAfterTick;
    auto* tick = window->findChild<QTimer*>(QStringLiteral("tickTimer"));
    ASSERT_NE(tick, nullptr);
    QObject::connect(tick, &QTimer::timeout, window.get(), [&] { enabledAfterTick.push_back(install->isEnabled()); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return enabledAfterTick.size() >= 2; }, 10000));
    EXPECT_TRUE(enabledAfterTick[1]);
    EXPECT_TRUE(install->isEnabled());
}

}  // namespace
}  // namespace updatetest
