// The keyboard walk: every page of the main window and every dialog it opens,
// round with Tab and back with Shift+Tab.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QLayout>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "app/window/button.h"
#include "app/window/main_window.h"
#include "app/window/output_exit_dialog.h"
#include "keyboard_walk.h"
#include "tests/support/qt_wait.h"
#include "tests/support/test_env.h"
#include "window_test_support.h"

namespace fs = std::filesystem;

namespace {

struct KeyboardWalk;

// A surface: brought up with the focus on its first stop, walked by `walk`, closed.
struct Surface {
    const char* name;
    int bound;  // presses each way round at most
    std::function<void(KeyboardWalk& t, const std::function<void()>& walk)> run;
};

struct KeyboardWalk : ::testing::TestWithParam<Surface> {
    testsupport::TestEnvironment env;
    std::unique_ptr<QWidget> window;

    void SetUp() override {
        windowtest::useApplicationTheme();
        window = tovask::ui::createMainWindow({});
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    tovask::ui::Button* firstSidebarButton() const {
        auto* sidebar = window->findChild<QFrame*>(QStringLiteral("sidebar"));
        for (int i = 0; sidebar && i < sidebar->layout()->count(); ++i)
            if (auto* button = qobject_cast<tovask::ui::Button*>(sidebar->layout()->itemAt(i)->widget()))
                return button;
        return nullptr;
    }

    // The page shown and scrolled to its end, the focus on the sidebar's first
    // button: the walk enters the page from outside its scroll area.
    void openPage(int page, const char* scroll) {
        tovask::ui::showMainWindowPage(window.get(), page);
        auto* area = window->findChild<QScrollArea*>(QString::fromLatin1(scroll));
        ASSERT_NE(area, nullptr);
        // The smallest window, so that every page scrolls.
        window->resize(window->minimumSize());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QScrollBar* bar = area->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 0) << scroll << " does not scroll";
        bar->setValue(bar->maximum());
        tovask::ui::Button* first = firstSidebarButton();
        ASSERT_NE(first, nullptr);
        first->setFocus(Qt::TabFocusReason);
    }

    // The naming dialog as Space on "修改规则" opens it, in the smallest window,
    // its advanced section opened by Space on "高级设置" when asked. The walk
    // starts on the first stop with the body scrolled to its end, so that Tab
    // comes round from "取消" to a stop out of view.
    void walkNamingDialog(bool advancedOpen, const std::function<void()>& walk) {
        tovask::ui::showMainWindowPage(window.get(), tovask::ui::RecordingPage);
        window->resize(window->minimumSize());
        auto* edit = window->findChild<QAbstractButton*>(QStringLiteral("editNamingRule"));
        ASSERT_NE(edit, nullptr);
        edit->setFocus(Qt::TabFocusReason);
        QTimer::singleShot(0, window.get(), [this, advancedOpen, walk] {
            auto* dialog = window->findChild<QDialog*>(QStringLiteral("namingDialog"));
            ASSERT_NE(dialog, nullptr);
            const std::shared_ptr<void> close(nullptr, [dialog](void*) { dialog->reject(); });
            QWidget* first = QApplication::focusWidget();
            ASSERT_NE(first, nullptr);
            if (advancedOpen) {
                auto* toggle = dialog->findChild<QAbstractButton*>(QStringLiteral("namingAdvancedToggle"));
                ASSERT_NE(toggle, nullptr);
                toggle->setFocus(Qt::TabFocusReason);
                QTest::keyClick(toggle, Qt::Key_Space);
                ASSERT_TRUE(toggle->isChecked());
                first->setFocus(Qt::TabFocusReason);
            }
            QCoreApplication::processEvents();  // the scrolls the toggle and the focus asked for
            auto* area = dialog->findChild<QScrollArea*>(QStringLiteral("namingScroll"));
            ASSERT_NE(area, nullptr);
            QScrollBar* bar = area->verticalScrollBar();
            ASSERT_GT(bar->maximum(), 0) << "the naming dialog's body does not scroll";
            bar->setValue(bar->maximum());
            walk();
        });
        QTest::keyClick(edit, Qt::Key_Space);
    }

    // Runs `walk` inside the modal loop of the next message box, then closes it with Escape.
    static void walkNextMessageBox(const std::function<void()>& walk) {
        auto* timer = new QTimer(qApp);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, walk] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            timer->deleteLater();
            walk();
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : box, Qt::Key_Escape);
        });
        timer->start(10);
    }
};

void PrintTo(const Surface& surface, std::ostream* out) {
    *out << surface.name;
}

const Surface kSurfaces[] = {
    {"OutputPage", 20,
     [](KeyboardWalk& t, const std::function<void()>& walk) {
         t.openPage(tovask::ui::OutputPage, "vcamPageScroll");
         walk();
     }},
    {"Local4kPage", 20,
     [](KeyboardWalk& t, const std::function<void()>& walk) {
         t.openPage(tovask::ui::Local4KPage, "local4kPageScroll");
         walk();
     }},
    {"RecordingPage", 24,
     [](KeyboardWalk& t, const std::function<void()>& walk) {
         t.openPage(tovask::ui::RecordingPage, "recordingPageScroll");
         walk();
     }},
    {"SettingsPage", 20,
     [](KeyboardWalk& t, const std::function<void()>& walk) {
         t.openPage(tovask::ui::SettingsPage, "settingsPageScroll");
         walk();
     }},
    {"OutputExitDialog", 6,
     [](KeyboardWalk& t, const std::function<void()>& walk) {
         // As the window's quit asks it, after a key press.
         QTest::keyClick(t.window.get(), Qt::Key_Tab);
         tovask::ui::OutputExitDialog dialog(t.window.get());
         dialog.open();
         ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
         walk();
         dialog.reject();
     }},
    {"Local4kConfirmation", 8,
     [](KeyboardWalk& t, const std::function<void()>& walk) {
         const fs::path root = t.env.root() / "webcast_mate";
         fs::create_directories(root / "1.2.3");
         tovask::ui::showMainWindowPage(t.window.get(), tovask::ui::Local4KPage);
         QAbstractButton* action = tovask::ui::setLocal4kTargetForTesting(t.window.get(), root.wstring(),
                                                                          (root / "1.2.3").wstring(), 1);
         ASSERT_NE(action, nullptr);
         action->setFocus(Qt::TabFocusReason);
         KeyboardWalk::walkNextMessageBox(walk);
         QTest::keyClick(action, Qt::Key_Space);
     }},
    {"NamingDialogClosed", 16,
     [](KeyboardWalk& t, const std::function<void()>& walk) { t.walkNamingDialog(false, walk); }},
    {"NamingDialogAdvancedOpen", 24,
     [](KeyboardWalk& t, const std::function<void()>& walk) { t.walkNamingDialog(true, walk); }},
};

// Every stop reached by Tab or Shift+Tab is a control, whole in view with its
// ring, and no stop holds the focus: each way gets back to its start.
TEST_P(KeyboardWalk, RoundWithTabAndBackWithShiftTab) {
    const Surface& surface = GetParam();
    bool walked = false;
    surface.run(*this, [&] {
        walked = true;
        ASSERT_NE(QApplication::focusWidget(), nullptr) << "the surface opened with no focused control";
        EXPECT_TRUE(windowtest::walkRound(surface.bound));
    });
    EXPECT_TRUE(walked) << "the surface never came up";
}

INSTANTIATE_TEST_SUITE_P(Surfaces, KeyboardWalk, ::testing::ValuesIn(kSurfaces),
                         [](const ::testing::TestParamInfo<Surface>& info) { return std::string(info.param.name); });

}  // namespace
