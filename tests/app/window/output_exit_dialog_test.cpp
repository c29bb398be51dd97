/*
 * Tests the output-exit confirmation dialog: which result each way of answering it gives, its
 * fixed content, its button roles and sizes, its first focus, and where it centres with and
 * without a parent. The answer helper opens the dialog without blocking, runs an action, then
 * reads the result code from the finished signal. Each test applies the application theme first,
 * so sizes and styles are those the app uses.
 */
#include "app/window/output_exit_dialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include "app/window/button.h"
#include "window_test_support.h"

namespace {

// Shows the dialog, lets `act` answer it, and returns the result.
int answer(tovask::ui::OutputExitDialog& dialog, const std::function<void()>& act) {
    // The spy is attached before open so that a finish raised inside `act` itself is still
    // recorded.
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.open();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    act();
    // A key click or close can finish the dialog inside `act`, so a count of 1 skips the wait;
    // otherwise it waits up to 2 s.
    EXPECT_TRUE(finished.count() == 1 || finished.wait(2000));
    // -1 when no finished signal came, which matches neither Accepted (1) nor Rejected (0), so the
    // case fails.
    return finished.isEmpty() ? -1 : finished.first().first().toInt();
}

TEST(OutputExitDialog, CancelIsTheDefaultAnswer) {
    windowtest::useApplicationTheme();
    // Enter rejects too, because cancel is the default button; only the primary button accepts.
    const struct {
        const char* what;
        std::function<void(tovask::ui::OutputExitDialog&)> act;
        int expected;
    } cases[] = {
        {"enter", [](auto& d) { QTest::keyClick(&d, Qt::Key_Return); }, QDialog::Rejected},
        {"escape", [](auto& d) { QTest::keyClick(&d, Qt::Key_Escape); }, QDialog::Rejected},
        {"close", [](auto& d) { d.close(); }, QDialog::Rejected},
        {"cancel",
         [](auto& d) { QTest::mouseClick(d.template findChild<QPushButton*>("cancelOutputExit"), Qt::LeftButton); },
         QDialog::Rejected},
        {"stop and quit",
         [](auto& d) { QTest::mouseClick(d.template findChild<QPushButton*>("primary"), Qt::LeftButton); },
         QDialog::Accepted},
    };
    for (const auto& c : cases) {
        // A new dialog for each case, so one case's answer cannot carry into the next.
        tovask::ui::OutputExitDialog dialog;
        EXPECT_EQ(answer(dialog, [&] { c.act(dialog); }), c.expected) << c.what;
    }
}

TEST(OutputExitDialog, ContentAndButtons) {
    windowtest::useApplicationTheme();
    tovask::ui::OutputExitDialog dialog;
    EXPECT_EQ(dialog.objectName(), QStringLiteral("outputExitDialog"));
    EXPECT_TRUE(dialog.isModal());
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
    auto* message = dialog.findChild<QLabel*>(QStringLiteral("outputExitMessage"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), QStringLiteral("Loomcam 主画布仍在输出。\n退出会停止输出并释放虚拟摄像头实例。"));
    auto* cancel = dialog.findChild<tovask::ui::Button*>(QStringLiteral("cancelOutputExit"));
    auto* confirm = dialog.findChild<tovask::ui::Button*>(QStringLiteral("primary"));
    ASSERT_TRUE(cancel && confirm);
    // Cancel as default and confirm not auto-default keep Enter from ever choosing stop and quit,
    // even when confirm has focus.
    EXPECT_TRUE(cancel->isDefault());
    EXPECT_FALSE(confirm->autoDefault());
    EXPECT_EQ(confirm->fluentStyle(), fluent::basicinput::Button::Accent);
    EXPECT_EQ(cancel->height(), confirm->height());
    // Both buttons share one minimum width of at least 96 px, wide enough for the confirm text.
    EXPECT_GE(cancel->minimumWidth(), 96);
    EXPECT_EQ(cancel->minimumWidth(), confirm->minimumWidth());
    EXPECT_GE(cancel->minimumWidth(), confirm->sizeHint().width());
    // 800 px screen: the full width.
    EXPECT_EQ(dialog.width(), 480);

    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Focus starts on cancel, the safe answer.
    EXPECT_EQ(QApplication::focusWidget(), cancel);
    // Centred on the screen when it has no parent.
    const QRect area = dialog.screen()->availableGeometry();
    // 1 px allows for rounding when the dialog and screen widths differ by an odd amount.
    EXPECT_LE(std::abs(dialog.geometry().center().x() - area.center().x()), 1);
}

TEST(OutputExitDialog, CentresOnItsVisibleParent) {
    windowtest::useApplicationTheme();
    QWidget parent;
    // The parent's centre, (40 + 300, 60 + 200) = (340, 260), lies off the screen centre, so
    // centring on the parent is told apart from centring on the screen.
    parent.setGeometry(40, 60, 600, 400);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    tovask::ui::OutputExitDialog dialog(&parent);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QPoint expected = parent.mapToGlobal(parent.rect().center());
    // 2 px of Manhattan distance allows for rounding in both axes.
    EXPECT_LE((dialog.geometry().center() - expected).manhattanLength(), 2);
}

}  // namespace
