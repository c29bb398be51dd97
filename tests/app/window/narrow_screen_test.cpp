// Widgets on a 400 x 600 screen.

#include <gtest/gtest.h>

#include <QScreen>
#include <QTest>

#include "app/window/output_exit_dialog.h"
#include "window_test_support.h"

namespace {

// Checks the test screen's width first, so the expected dialog width below is known to come from a
// 400 px screen.
TEST(OutputExitDialogOnNarrowScreen, IsScreenWidthLessMarginAndStaysInside) {
    windowtest::useApplicationTheme();
    ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry().width(), 400);
    tovask::ui::OutputExitDialog dialog;
    // 352 is the 400 px screen width less 48 px of margin in all.
    EXPECT_EQ(dialog.width(), 352);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QRect area = dialog.screen()->availableGeometry();
    // On failure the streamed x and y show where the dialog landed.
    EXPECT_TRUE(area.contains(dialog.geometry())) << dialog.geometry().x() << "," << dialog.geometry().y();
    // The wrapped message is never cut.
    EXPECT_GE(dialog.height(), dialog.layout()->totalHeightForWidth(dialog.width()));
}

}  // namespace
