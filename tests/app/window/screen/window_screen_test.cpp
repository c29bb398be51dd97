// The window's dialogs on a real X server (an Xvfb this program starts): each
// must show on the screen as it painted itself, judged from outside the
// program by the screen probe of tools/window-shot; and the probe must say
// whose fault a blank dialog is.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <utility>

#include "app/core/app_settings.h"
#include "app/recording/naming/naming_config.h"
#include "app/window/application_theme.h"
#include "app/window/button.h"
#include "app/window/main_window.h"
#include "app/window/output_exit_dialog.h"
#include "kit/core/motion_policy.h"
#include "tests/app/window/screen/x_faults.h"
#include "tests/support/test_env.h"
#include "tests/support/x_server.h"
#include "tools/window-shot/screen_probe.h"

namespace {

using windowshot::Verdict;

// Waits for the window to show as it painted itself, at most `timeoutMs`.
windowshot::WindowReading settledReading(QWidget* window, int timeoutMs = 3000) {
    windowshot::WindowReading reading;
    (void)QTest::qWaitFor(
        [&] {
            reading = windowshot::readWindow(window->winId());
            return windowshot::judge(reading) == Verdict::Shown;
        },
        timeoutMs);
    return reading;
}

// Shown, or else the probe's own words: whose fault it is, or what could not be read.
::testing::AssertionResult isShown(const windowshot::WindowReading& reading) {
    const Verdict verdict = windowshot::judge(reading);
    if (verdict == Verdict::Shown) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << windowshot::describe(verdict, reading).toStdString();
}

// Runs `open`, which blocks in the dialog's modal loop, and `look`s at the
// dialog once it is up; then closes it as the user would, with Escape.
void whileModal(const std::function<void()>& open, const std::function<void(QWidget*)>& look) {
    bool looked = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (looked || !modal || !modal->isVisible()) return;
        looked = true;
        look(modal);
        QTest::keyClick(modal, Qt::Key_Escape);
        if (auto* dialog = qobject_cast<QDialog*>(modal); dialog && dialog->isVisible()) dialog->reject();
    });
    poll.start(20);
    open();
    EXPECT_TRUE(looked) << "no modal dialog came up";
}

QAbstractButton* buttonWithText(QWidget* window, const QString& text) {
    for (auto* button : window->findChildren<tovask::ui::Button*>())
        if (button->text() == text) return button;
    return nullptr;
}

class WindowOnScreen : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        env = new testsupport::TestEnvironment;
        tovask::setNamingDefaultsProvider(&tovask::materials::defaultNamingConfig);
        window = tovask::ui::createMainWindow({}).release();
        window->show();
        settledReading(window);
    }
    static void TearDownTestSuite() {
        delete window;
        window = nullptr;
        delete env;
        env = nullptr;
    }

    static inline testsupport::TestEnvironment* env = nullptr;
    static inline QWidget* window = nullptr;
};

TEST_F(WindowOnScreen, EveryDialogOfTheWindowShowsOnTheScreen) {
    const std::filesystem::path root = env->roamingAppData() / "webcast_mate";
    std::filesystem::create_directories(root / "1.2.3");
    const auto confirmation = [&](int state) {
        return [&, state] {
            tovask::ui::showMainWindowPage(window, tovask::ui::Local4KPage);
            QAbstractButton* action =
                tovask::ui::setLocal4kTargetForTesting(window, root.wstring(), (root / "1.2.3").wstring(), state);
            ASSERT_TRUE(action);
            action->click();
        };
    };
    const auto pageButton = [&](int page, const QString& text) {
        return [&, page, text] {
            tovask::ui::showMainWindowPage(window, page);
            QAbstractButton* button = buttonWithText(window, text);
            ASSERT_TRUE(button) << text.toStdString();
            button->click();
        };
    };
    const struct {
        const char* name;
        std::function<void()> open;
    } dialogs[] = {
        {"output-exit dialog",
         [&] {
             tovask::ui::OutputExitDialog dialog(window);
             dialog.exec();
         }},
        {"4K enable confirmation", confirmation(1)},
        {"4K restore confirmation", confirmation(0)},
        {"recording notes box", pageButton(tovask::ui::RecordingPage, QStringLiteral("更多说明"))},
        {"folder picker", pageButton(tovask::ui::Local4KPage, QStringLiteral("选择目录"))},
    };
    for (const auto& dialog : dialogs) {
        SCOPED_TRACE(dialog.name);
        whileModal(dialog.open, [&](QWidget* shown) { EXPECT_TRUE(isShown(settledReading(shown))); });
    }
    EXPECT_TRUE(isShown(settledReading(window)));
}

// The three ways a dialog's place on the screen stays one colour, made on
// purpose, each named as whose fault it is.
TEST_F(WindowOnScreen, BlankDialogIsTracedToItsCause) {
    QDialog blank(window);
    blank.setStyleSheet(QStringLiteral("QDialog { background: black; }"));
    blank.resize(320, 200);
    blank.show();
    windowshot::WindowReading painted;
    (void)QTest::qWaitFor(
        [&] { return windowshot::judge(painted = windowshot::readWindow(blank.winId())) == Verdict::NotPainted; },
        2000);
    EXPECT_EQ(windowshot::judge(painted), Verdict::NotPainted)
        << windowshot::describe(windowshot::judge(painted), painted).toStdString();
    blank.hide();

    tovask::ui::OutputExitDialog dialog(window);
    dialog.show();
    const windowshot::WindowReading shown = settledReading(&dialog);
    ASSERT_TRUE(isShown(shown));

    // Another client's window over it: the screen shows that window.
    screentest::XFaults faults;
    ASSERT_TRUE(faults.ok());
    faults.cover(shown.place, "cover");
    const windowshot::WindowReading covered = windowshot::readWindow(dialog.winId());
    EXPECT_EQ(windowshot::judge(covered), Verdict::Covered);
    EXPECT_TRUE(covered.topWindow.contains(QStringLiteral("\"cover\""))) << covered.topWindow.toStdString();
    faults.uncover();
    ASSERT_TRUE(isShown(settledReading(&dialog)));

    // Redirected off the screen with no compositor to bring it back: painted and on top, yet the
    // screen shows what lies beneath, the bare root where nothing else is.
    ASSERT_TRUE(faults.hasComposite()) << "the X server has no Composite extension";
    faults.redirect(dialog.winId());
    for (const auto& [where, expected] :
         {std::pair{QPoint(1300, 600), Verdict::ScreenShowsNothing},
          std::pair{window->geometry().topLeft() + QPoint(40, 40), Verdict::ScreenDiffers}}) {
        dialog.move(where);
        windowshot::WindowReading unseen;
        (void)QTest::qWaitFor(
            [&] {
                unseen = windowshot::readWindow(dialog.winId());
                return unseen.place.topLeft() == where && windowshot::judge(unseen) == expected;
            },
            2000);
        EXPECT_EQ(windowshot::judge(unseen), expected)
            << windowshot::describe(windowshot::judge(unseen), unseen).toStdString();
    }
    faults.unredirect(dialog.winId());
}

// A reading that failed, made to fail for real, is a verdict of its own that
// names what failed, never a blank window blamed on the program or a covered one.
TEST_F(WindowOnScreen, FailedReadingNamesWhatFailed) {
    QDialog unmapped(window);
    unmapped.resize(320, 200);
    const WId neverShown = unmapped.winId();
    WId destroyed = 0;
    {
        QDialog gone(window);
        destroyed = gone.winId();
    }
    // A display number no server holds, above those the test servers take.
    int nowhere = 6000;
    while (std::filesystem::exists("/tmp/.X" + std::to_string(nowhere) + "-lock") ||
           std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(nowhere)))
        ++nowhere;
    const QString noDisplay = QStringLiteral(":%1").arg(nowhere);
    const auto hex = [](WId id) { return QStringLiteral("0x%1").arg(id, 0, 16); };

    const struct {
        const char* name;
        std::function<windowshot::WindowReading()> read;
        QString failure;
    } cases[] = {
        {"window that no longer exists", [&] { return windowshot::readWindow(destroyed); },
         QStringLiteral("window %1 not found").arg(hex(destroyed))},
        {"window never mapped", [&] { return windowshot::readWindow(neverShown); },
         QStringLiteral("window %1 not viewable").arg(hex(neverShown))},
        {"display with no server",
         [&] {
             const QByteArray display = qgetenv("DISPLAY");
             qputenv("DISPLAY", noDisplay.toLatin1());
             windowshot::WindowReading reading = windowshot::readWindow(window->winId());
             qputenv("DISPLAY", display);
             return reading;
         },
         QStringLiteral("cannot open display %1").arg(noDisplay)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const windowshot::WindowReading reading = c.read();
        EXPECT_EQ(windowshot::judge(reading), Verdict::ReadingFailed);
        EXPECT_TRUE(reading.failure.startsWith(c.failure)) << reading.failure.toStdString();
        // What the suite's checks of a shown window report.
        const ::testing::AssertionResult shown = isShown(reading);
        EXPECT_FALSE(shown);
        const QString message = QString::fromStdString(shown.message());
        EXPECT_TRUE(message.contains(c.failure)) << shown.message();
        EXPECT_TRUE(message.contains(QStringLiteral("reading failed"))) << shown.message();
        EXPECT_FALSE(message.contains(QStringLiteral("fault"))) << shown.message();
    }
}

}  // namespace

// Starts an X server of its own, so the check runs wherever Xvfb is installed
// and never on the developer's desktop.
int main(int argc, char** argv) {
    testsupport::XServer server("1920x1080x24");
    if (!server.available()) {
        std::printf("SKIPPED: %s\n", server.unavailableReason().c_str());
        return 77;
    }
    qputenv("DISPLAY", QByteArray::fromStdString(server.display()));
    qputenv("QT_QPA_PLATFORM", "xcb");
    tovask::ui::prepareApplicationHighDpi();
    // Destroyed before the server, which its connection needs to the end.
    QApplication app(argc, argv);
    tovask::ui::initializeApplicationTheme();
    fluent::MotionPolicy::instance()->setMode(fluent::MotionPolicy::Mode::Disabled);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
