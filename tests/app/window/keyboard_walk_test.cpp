// The keyboard walk: every page of the main window and every dialog it opens,
// round with Tab and back with Shift+Tab.
#include "keyboard_walk.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QJsonArray>
#include <QJsonObject>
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

#include "app/updates/dialog/update_dialog.h"
#include "app/updates/update_service.h"
#include "app/window/button.h"
#include "app/window/main_window.h"
#include "app/window/output_exit_dialog.h"
#include "tests/app/updates/service/update_test_support.h"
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

// The local update server with its test CA and the release setup that trusts
// them, for the update dialog's walk.
struct UpdateStage : updatetest::UpdateServiceTest {
    using UpdateServiceTest::documentWith;
    using UpdateServiceTest::pki;
    using UpdateServiceTest::publish;
    void TestBody() override {}
};

struct KeyboardWalk : ::testing::TestWithParam<Surface> {
    testsupport::TestEnvironment env;
    std::unique_ptr<UpdateStage> updates;  // outlives the window, whose service talks to it
    std::unique_ptr<QWidget> window;

    void SetUp() override {
        windowtest::useApplicationTheme();
        window = tovask::ui::createMainWindow({});
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // The first check of the camera has answered; then the tick stops, so
        // that no later check changes the stops mid-walk.
        const auto cameraChecked = [this] {
            for (auto* box : window->findChildren<QComboBox*>())
                if (box->itemText(0) == QStringLiteral("暂无可用实例") || box->itemText(0).startsWith("Loomcam "))
                    return true;
            return false;
        };
        ASSERT_EVENTUALLY(cameraChecked() && button("重新检测") && button("重新检测")->isEnabled(), 20000);
        window->findChild<QTimer*>(QStringLiteral("tickTimer"))->stop();
    }

    tovask::ui::Button* button(const char* text) const {
        return windowtest::buttonWithText(window.get(), QString::fromUtf8(text));
    }

    // The sidebar's entry of the page shown: the sidebar's stop, where the user came from.
    tovask::ui::Button* checkedSidebarButton() const {
        for (auto* entry : window->findChildren<tovask::ui::Button*>(QStringLiteral("navButton")))
            if (entry->isChecked()) return entry;
        return nullptr;
    }

    // The page shown and scrolled to its end, the focus on its sidebar entry:
    // the walk enters the page from outside its scroll area.
    void openPage(int page, const char* scroll) {
        tovask::ui::showMainWindowPage(window.get(), page);
        auto* area = window->findChild<QScrollArea*>(QString::fromLatin1(scroll));
        ASSERT_NE(area, nullptr);
        // A low window, so that every page scrolls.
        window->setMinimumHeight(0);
        window->resize(window->width(), 400);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QScrollBar* bar = area->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 0) << scroll << " does not scroll";
        bar->setValue(bar->maximum());
        tovask::ui::Button* entry = checkedSidebarButton();
        ASSERT_NE(entry, nullptr);
        entry->setFocus(Qt::TabFocusReason);
    }

    // A new window over an update server that publishes a release with these
    // notes; its check opens the update dialog, which shows them.
    void openUpdateDialog(const QJsonArray& blocks) {
        window.reset();
        updates = std::make_unique<UpdateStage>();
        updatetest::Release release;
        release.document = UpdateStage::documentWith(release, blocks);
        updates->publish(release);
        tovask::updates::installMainWindowUpdateDialog();
        window = tovask::ui::createMainWindow({});
        tovask::updates::Service* service = tovask::ui::mainWindowUpdateServiceForTesting(window.get());
        ASSERT_NE(service, nullptr);
        service->setTrustedCertificatesForTesting({updates->pki.ca()});
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        service->check(true);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                auto* dialog = window->findChild<tovask::updates::Dialog*>();
                if (!dialog || !dialog->isVisible()) return false;
                for (QLabel* label : dialog->findChildren<QLabel*>())
                    if (label->text().contains(QStringLiteral("<a href="))) return true;
                return false;
            },
            15000))
            << "the dialog never showed the release's notes";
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
            if (!box || !box->isActiveWindow()) return;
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

// A page of the window, entered from its sidebar entry with the page scrolled to its end.
Surface page(const char* name, int bound, int index, const char* scroll) {
    return {name, bound, [index, scroll](KeyboardWalk& t, const std::function<void()>& walk) {
                t.openPage(index, scroll);
                walk();
            }};
}

const Surface kSurfaces[] = {
    page("OutputPage", 20, tovask::ui::OutputPage, "vcamPageScroll"),
    page("Local4kPage", 20, tovask::ui::Local4KPage, "local4kPageScroll"),
    page("RecordingPage", 24, tovask::ui::RecordingPage, "recordingPageScroll"),
    page("SettingsPage", 20, tovask::ui::SettingsPage, "settingsPageScroll"),
    {"OutputExitDialog", 6,
     [](KeyboardWalk& t, const std::function<void()>& walk) {
         // As the window's quit asks it, after a key press.
         QTest::keyClick(t.window.get(), Qt::Key_Tab);
         tovask::ui::OutputExitDialog dialog(t.window.get());
         dialog.open();
         // As a window manager does for a new window (the offscreen platform does not).
         dialog.activateWindow();
         ASSERT_EVENTUALLY(QApplication::activeWindow() == &dialog, 5000);
         ASSERT_TRUE(dialog.isAncestorOf(QApplication::focusWidget())) << "opened with no focused control";
         walk();
         dialog.reject();
     }},
    {"Local4kConfirmation", 8,
     [](KeyboardWalk& t, const std::function<void()>& walk) {
         const fs::path root = t.env.root() / "webcast_mate";
         fs::create_directories(root / "1.2.3");
         tovask::ui::showMainWindowPage(t.window.get(), tovask::ui::Local4KPage);
         QAbstractButton* action =
             tovask::ui::setLocal4kTargetForTesting(t.window.get(), root.wstring(), (root / "1.2.3").wstring(), 1);
         ASSERT_NE(action, nullptr);
         action->setFocus(Qt::TabFocusReason);
         KeyboardWalk::walkNextMessageBox(walk);
         QTest::keyClick(action, Qt::Key_Space);
     }},
    {"UpdateDialog", 16,
     [](KeyboardWalk& t, const std::function<void()>& walk) {
         const QString help = QString::fromLatin1(updatetest::kHelpOrigin) + QStringLiteral("help/");
         const auto text = [](const QString& words) { return QJsonObject{{"text", words}}; };
         const auto link = [&](const QString& words, const QString& page) {
             return QJsonObject{{"text", words}, {"href", help + page}};
         };
         const auto paragraph = [](const QJsonArray& content) {
             return QJsonObject{{"type", "paragraph"}, {"content", content}};
         };
         QJsonArray blocks{
             QJsonObject{{"type", "heading"}, {"level", 2}, {"content", QJsonArray{text("新功能")}}},
             paragraph({link(QStringLiteral("帮助中心"), "faq"), text(QStringLiteral("说明了新的选项。"))}),
             paragraph({text(QStringLiteral("修复若干问题。"))})};
         // Enough plain text that the notes scroll, the last links out of view at first.
         for (int i = 1; i <= 12; ++i) blocks.append(paragraph({text(QStringLiteral("第 %1 段说明文字。").arg(i))}));
         blocks.append(paragraph({text(QStringLiteral("详见 ")), link(QStringLiteral("更新日志"), "changes"),
                                  text(QStringLiteral(" 与 ")), link(QStringLiteral("已知问题"), "issues"),
                                  text(QStringLiteral("。"))}));
         blocks.append(paragraph({text(QStringLiteral("感谢使用。"))}));
         t.openUpdateDialog(blocks);
         auto* dialog = t.window->findChild<tovask::updates::Dialog*>();
         ASSERT_NE(dialog, nullptr);
         // The notes at their end, so that Tab from the buttons into them must scroll.
         QScrollBar* bar = dialog->notesAreaForTesting()->verticalScrollBar();
         ASSERT_GT(bar->maximum(), 0) << "the notes do not scroll";
         bar->setValue(bar->maximum());
         // It opens with the focus on "稍后更新", the choice that changes nothing.
         ASSERT_EQ(QApplication::focusWidget(), dialog->secondaryButtonForTesting())
             << "opened on " << windowtest::describe(windowtest::currentStop());
         walk();
         dialog->reject();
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
