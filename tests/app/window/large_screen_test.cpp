// The main window on a 1920 x 1080 screen.

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QScreen>
#include <filesystem>

#include "app/window/main_window.h"
#include "message_box_answer.h"
#include "tests/support/test_env.h"
#include "window_test_support.h"

namespace {

TEST(MainWindowOnLargeScreen, KeepsItsOwnSize) {
    testsupport::TestEnvironment env;
    windowtest::useApplicationTheme();
    auto window = tovask::ui::createMainWindow({});
    ASSERT_EQ(window->screen()->availableGeometry().width(), 1920);
    EXPECT_EQ(window->minimumSize(), QSize(780, 600));
    EXPECT_EQ(window->size(), QSize(860, 720));
}

// On a wide screen a message box keeps its text on one line unless the label
// tells it otherwise; every text of the window must still be read whole.
TEST(MainWindowOnLargeScreen, MessageBoxesShowTheirWholeText) {
    testsupport::TestEnvironment env;
    windowtest::useApplicationTheme();
    auto window = tovask::ui::createMainWindow({});
    window->show();
    const std::filesystem::path root = env.root() / "webcast_mate";
    std::filesystem::create_directories(root / "1.2.3");
    for (const int state : {1, 0}) {
        auto seen = windowtest::answerNextBox(QString());
        tovask::ui::setLocal4kTargetForTesting(window.get(), root.wstring(), (root / "1.2.3").wstring(), state)
            ->click();
        ASSERT_TRUE(seen->shown) << state;
        EXPECT_TRUE(seen->textFits) << "cut: " << seen->text.toStdString();
    }

    // The window's other questions and answers, as it shows them.
    const QString texts[] = {
        QStringLiteral("请先选择有效的 Webcast Mate webcast_mate 安装目录。"),
        QStringLiteral("请先完全退出 Webcast Mate，再重试。"),
        QStringLiteral("正在停止分段并等待文件保存。任务结束后即可退出；已保存的录像会保留。"),
        QStringLiteral("请等待当前操作完成后再退出。"),
        QStringLiteral("无法建立录制控制，请重试"),
    };
    for (const QString& text : texts) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("无法执行"), text, QMessageBox::Ok, window.get());
        box.show();
        EXPECT_TRUE(windowtest::messageTextFits(&box)) << "cut: " << text.toStdString();
    }
}

}  // namespace
