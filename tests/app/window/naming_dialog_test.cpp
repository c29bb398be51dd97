#include "app/window/naming_dialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/core/app_settings.h"
#include "app/window/button.h"
#include "app/window/main_window.h"
#include "app/window/naming_editor.h"
#include "app/window/naming_summary.h"
#include "keyboard_walk.h"
#include "kit/basicinput/check_box.h"
#include "kit/core/focus_visual.h"
#include "kit/core/keyboard_focus.h"
#include "kit/textfields/line_edit.h"
#include "naming_test_support.h"
#include "tests/support/qt_wait.h"
#include "tests/support/test_env.h"
#include "window_test_support.h"

namespace {

using nlohmann::json;
using tovask::materials::NamingDialog;
using tovask::materials::NamingSummary;

struct DialogFixture : ::testing::Test {
    void SetUp() override { windowtest::useApplicationTheme(); }
};

TEST_F(DialogFixture, FitsItsHostLessTwelvePixelsAroundAndAtMostItsFullSize) {
    struct Case {
        QSize host;
        QRect expected;
    };
    const Case cases[] = {
        {{700, 500}, {12, 12, 676, 476}},
        {{2000, 1200}, {610, 290, 780, 620}},
    };
    for (const Case& c : cases) {
        QWidget host;
        host.resize(c.host);
        host.show();
        auto* dialog = new NamingDialog(tovask::materials::defaultNamingConfig(), &host);
        dialog->open();
        EXPECT_EQ(dialog->geometry(), c.expected) << c.host.width();
        dialog->done(0);
    }
}

TEST_F(DialogFixture, FollowsItsHostWhileShownAndNeverComputesBelowOnePixel) {
    QWidget host;
    host.resize(700, 500);
    host.show();
    auto* dialog = new NamingDialog(tovask::materials::defaultNamingConfig(), &host);
    dialog->open();
    host.resize(900, 700);
    EXPECT_EQ(dialog->geometry(), QRect(12, 12, 780, 620).translated(48, 28));
    dialog->setMinimumSize(0, 0);
    host.resize(20, 20);
    EXPECT_EQ(dialog->size(), QSize(1, 1).expandedTo(dialog->minimumSize()));
    dialog->done(0);
}

TEST_F(DialogFixture, HoldsTheEditorRetryButtonAndTheSaveAndCancelButtons) {
    QWidget host;
    host.resize(800, 600);
    NamingDialog dialog(tovask::materials::defaultNamingConfig(), &host);
    EXPECT_EQ(dialog.objectName(), QStringLiteral("namingDialog"));
    EXPECT_EQ(dialog.editor()->parentWidget()->parentWidget()->objectName(), QStringLiteral("namingScroll"));
    // The retry button belongs to the advanced panel, visible only with it.
    EXPECT_EQ(dialog.retryButton()->parentWidget()->objectName(), QStringLiteral("namingAdvanced"));
    const QList<QAbstractButton*> buttons = dialog.buttonBox()->buttons();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(dialog.buttonBox()->buttonRole(buttons[0]) == QDialogButtonBox::AcceptRole ? buttons[0]->objectName()
                                                                                         : buttons[1]->objectName(),
              QStringLiteral("saveNaming"));
}

TEST_F(DialogFixture, SummaryShowsTheSampleNameAndTheNote) {
    NamingSummary summary;
    EXPECT_EQ(summary.previewLabel()->text(), QStringLiteral("2026-10-02-22-01-22.mp4"));
    EXPECT_EQ(summary.noteLabel()->text(), QStringLiteral("Webcast Mate 默认命名 · 自定义未启用"));
    EXPECT_EQ(summary.previewLabel()->toolTip(),
              QStringLiteral("默认文件名示例；实际日期、时间和扩展名由 Webcast Mate 决定。"));
    EXPECT_EQ(summary.editButton()->objectName(), QStringLiteral("editNamingRule"));

    json custom = tovask::materials::defaultNamingConfig();
    custom["enabled"] = true;
    custom["profiles"] = json::array({{{"id", "p1"}, {"project", "品牌A"}, {"account", ""}}});
    custom["selectedProfile"] = "p1";
    summary.refresh(custom, QStringLiteral("等待 Webcast Mate 更新账号名称"));
    EXPECT_EQ(summary.previewLabel()->text(), QStringLiteral("等待账号名称"));
    EXPECT_EQ(summary.noteLabel()->text(),
              QStringLiteral("等待 Webcast Mate 更新账号名称 · 规则可保存，读取账号名称后才能录制。"));
    EXPECT_FALSE(summary.noteLabel()->isHidden());

    summary.refresh(json::array(), QString());
    EXPECT_EQ(summary.previewLabel()->text(), QStringLiteral("请检查素材命名设置"));
    EXPECT_EQ(summary.noteLabel()->text(), QStringLiteral("无法预览当前规则"));
}

// The recording page's button opens the dialog; what the user saves is checked first.
struct WindowNamingFixture : ::testing::Test {
    testsupport::TestEnvironment env;
    std::unique_ptr<QWidget> window;

    void SetUp() override {
        windowtest::useApplicationTheme();
        tovask::setNamingDefaultsProvider(&tovask::materials::defaultNamingConfig);
        tovask::ui::MainWindowOptions options;
        options.startHidden = true;
        window = tovask::ui::createMainWindow(options);
        window->show();
        tovask::ui::showMainWindowPage(window.get(), tovask::ui::RecordingPage);
    }
    void TearDown() override { tovask::setNamingDefaultsProvider(nullptr); }

    NamingSummary* summary() const { return namingtest::findWidget<NamingSummary>(window.get()); }
    NamingDialog* dialog() const { return namingtest::findWidget<NamingDialog>(window.get()); }
    QPushButton* dialogButton(QDialogButtonBox::ButtonRole role) const {
        for (QAbstractButton* button : dialog()->buttonBox()->buttons())
            if (dialog()->buttonBox()->buttonRole(button) == role) return qobject_cast<QPushButton*>(button);
        return nullptr;
    }
    // Runs `inside` once the modal dialog is up, then opens it from the summary.
    void editNaming(std::function<void()> inside) {
        QTimer::singleShot(0, window.get(), [this, inside] {
            ASSERT_NE(dialog(), nullptr);
            ASSERT_TRUE(dialog()->isVisible());
            inside();
            if (dialog() && dialog()->isVisible()) dialog()->reject();
        });
        QTest::mouseClick(summary()->editButton(), Qt::LeftButton);
    }
};

// Space on "修改规则" opens the dialog with the keyboard on its first control,
// ring and all, so that the next Space acts on it.
TEST_F(WindowNamingFixture, OpenedFromTheKeyboardItsFirstControlHasTheFocusAndTheRing) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QAbstractButton* edit = summary()->editButton();
    edit->setFocus(Qt::TabFocusReason);
    bool opened = false;
    QTimer::singleShot(0, window.get(), [this, &opened] {
        opened = true;
        const std::shared_ptr<void> close(nullptr, [this](void*) {
            if (dialog()) dialog()->reject();
        });
        auto* enabled = dialog()->findChild<QCheckBox*>(QStringLiteral("namingEnabled"));
        ASSERT_NE(enabled, nullptr);
        EXPECT_EQ(fluent::firstTabStop(dialog()), enabled);
        ASSERT_EQ(QApplication::focusWidget(), enabled);
        EXPECT_TRUE(windowtest::ringIsOn(enabled));
        const bool was = enabled->isChecked();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        EXPECT_NE(enabled->isChecked(), was);
    });
    QTest::keyClick(edit, Qt::Key_Space);
    EXPECT_TRUE(opened);
    EXPECT_EQ(dialog(), nullptr);
    // Closed, it hands the keyboard back to where it came from.
    EXPECT_EVENTUALLY(QApplication::focusWidget() == edit, 5000);
}

// Where the editor's visible stretch starts, and whether a widget shows whole or not at all.
struct ScrollView {
    QScrollArea* area;
    bool showsWhole(QWidget* widget) const {
        // Mapping from outside the viewport would walk past the top-level widget.
        if (!area->viewport()->isAncestorOf(widget)) {
            ADD_FAILURE() << "not inside the scroll area: " << widget->objectName().toStdString();
            return false;
        }
        const QRect at(widget->mapTo(area->viewport(), QPoint(0, 0)), widget->size());
        return area->viewport()->rect().contains(at);
    }
    bool cut(QWidget* widget) const {
        if (!area->viewport()->isAncestorOf(widget)) return showsWhole(widget);
        const QRect at(widget->mapTo(area->viewport(), QPoint(0, 0)), widget->size());
        return at.intersects(area->viewport()->rect()) && !showsWhole(widget);
    }
};

// With the default rule the fixed contents open (their project is empty) and
// reach below the view, even in the dialog at its full size (780 x 620); the
// dialog still opens at its top with its main switch in view, at that size and
// at the window's minimum. No heading is cut. A refused save brings the field
// and its error into view together.
TEST_F(WindowNamingFixture, OpensAtItsTopAndShowsAFieldWithItsError) {
    struct Size {
        const char* name;
        QSize window;
        QSize dialog;
    };
    const Size sizes[] = {{"full size", QSize(1200, 900), QSize(780, 620)},
                          {"minimum", window->minimumSize(), window->minimumSize() - QSize(24, 24)}};
    for (const Size& size : sizes) {
        SCOPED_TRACE(size.name);
        window->resize(size.window);
        editNaming([this, &size] {
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            ASSERT_EQ(dialog()->size(), size.dialog);
            ScrollView view{dialog()->findChild<QScrollArea*>(QStringLiteral("namingScroll"))};
            ASSERT_NE(view.area, nullptr);
            auto* enabled = dialog()->findChild<QCheckBox*>(QStringLiteral("namingEnabled"));
            auto* panel = dialog()->findChild<QWidget*>(QStringLiteral("namingFixedPanel"));
            ASSERT_TRUE(enabled && panel);
            EXPECT_TRUE(panel->isVisible());
            EXPECT_EQ(view.area->verticalScrollBar()->value(), 0);
            EXPECT_TRUE(view.showsWhole(enabled));
            // The dialog's own title sits above the scroll area: only the editor's headings scroll.
            for (QLabel* label : view.area->widget()->findChildren<QLabel*>()) {
                if (label->property("namingRole").toString() == QLatin1String("heading") && label->isVisible()) {
                    EXPECT_FALSE(view.cut(label)) << label->text().toStdString();
                }
            }

            enabled->setChecked(true);
            view.area->verticalScrollBar()->setValue(view.area->verticalScrollBar()->maximum());
            QTest::mouseClick(dialogButton(QDialogButtonBox::AcceptRole), Qt::LeftButton);
            QCoreApplication::processEvents();
            auto* field = dialog()->findChild<QWidget*>(QStringLiteral("namingProject"));
            auto* error = dialog()->findChild<QLabel*>(QStringLiteral("namingProjectError"));
            ASSERT_TRUE(field && error);
            EXPECT_TRUE(view.showsWhole(field));
            EXPECT_TRUE(view.showsWhole(error));
        });
        ASSERT_EQ(dialog(), nullptr);
    }
}

// The naming dialog open on a host window that has the keyboard.
struct DialogKeys {
    QWidget host;
    NamingDialog* dialog = nullptr;
    ScrollView view{nullptr};

    void open() {
        host.resize(800, 600);
        host.show();
        host.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
        dialog = new NamingDialog(tovask::materials::defaultNamingConfig(), &host);
        dialog->open();
        view.area = dialog->findChild<QScrollArea*>(QStringLiteral("namingScroll"));
        ASSERT_NE(view.area, nullptr);
    }
    ~DialogKeys() {
        if (dialog) dialog->done(0);
    }
    template <typename T>
    T* child(const char* name) const {
        return dialog->findChild<T*>(QString::fromLatin1(name));
    }
    static std::string describe(QWidget* stop) {
        if (!stop) return "nothing";
        QString name = stop->objectName();
        if (auto* button = qobject_cast<QAbstractButton*>(stop); button && name.isEmpty()) name = button->text();
        return name.isEmpty() ? std::string(stop->metaObject()->className()) : name.toStdString();
    }
    // Presses the key on the focused control; the focus it reaches must be whole in view.
    QWidget* press(Qt::Key key) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog, key);
        QWidget* focus = QApplication::focusWidget();
        if (!focus) {
            ADD_FAILURE() << "no focus";
        } else if (view.area->widget()->isAncestorOf(focus)) {
            EXPECT_TRUE(view.showsWhole(focus)) << describe(focus) << " reached out of view";
        }
        return focus;
    }
};

// Tab walks the dialog's stops in their order on screen (down the page, then
// left to right in a row), round and round, and Shift+Tab walks them back.
// The empty error line is none. Every stop reached is whole in view, the first
// one too after Tab wrapped round from the buttons below the page.
TEST_F(DialogFixture, TabWalksTheStopsInTheirOrderOnScreenAndShowsEach) {
    for (const bool advancedOpen : {false, true}) {
        SCOPED_TRACE(advancedOpen ? "advanced open" : "advanced closed");
        DialogKeys keys;
        ASSERT_NO_FATAL_FAILURE(keys.open());
        auto* error = keys.child<QLabel>("namingError");
        keys.child<QAbstractButton>("namingAdvancedToggle")->setChecked(advancedOpen);
        QCoreApplication::processEvents();

        // Where a stop sits: the page in its own coordinates, between whatever
        // is above and below the scroll area.
        const auto place = [&](QWidget* stop) {
            QWidget* content = keys.view.area->widget();
            if (content->isAncestorOf(stop)) {
                const QPoint at = stop->mapTo(content, QPoint(0, 0));
                return std::tuple(1, at.y(), at.x());
            }
            const QPoint at = stop->mapTo(keys.dialog, QPoint(0, 0));
            return std::tuple(at.y() < keys.view.area->y() ? 0 : 2, at.y(), at.x());
        };
        const auto walk = [&](Qt::Key key) {
            QList<QWidget*> stops;
            for (int step = 0; step < 60; ++step) {
                QWidget* focus = keys.press(key);
                if (!focus || stops.contains(focus)) break;
                EXPECT_TRUE(keys.dialog->isAncestorOf(focus)) << DialogKeys::describe(focus);
                stops.append(focus);
            }
            return stops;
        };
        const auto names = [](const QList<QWidget*>& stops) {
            std::vector<std::string> list;
            for (QWidget* stop : stops) list.push_back(DialogKeys::describe(stop));
            return list;
        };
        const auto fromTop = [](QList<QWidget*> stops, QWidget* top) {
            std::rotate(stops.begin(), std::find(stops.begin(), stops.end(), top), stops.end());
            return stops;
        };

        const QList<QWidget*> forward = walk(Qt::Key_Tab);
        ASSERT_GE(forward.size(), 5);
        EXPECT_FALSE(forward.contains(error)) << "the empty error line is a stop";
        EXPECT_EQ(forward.contains(keys.dialog->retryButton()), advancedOpen);
        QList<QWidget*> onScreen = forward;
        std::sort(onScreen.begin(), onScreen.end(), [&](QWidget* a, QWidget* b) { return place(a) < place(b); });
        EXPECT_EQ(names(fromTop(forward, onScreen.first())), names(onScreen));

        QList<QWidget*> backward = walk(Qt::Key_Backtab);
        std::reverse(backward.begin(), backward.end());
        EXPECT_EQ(names(fromTop(backward, onScreen.first())), names(onScreen));
    }
}

// Space on "高级设置" opens its section below it and Space on "收起高级设置"
// closes it, wherever the toggle sat in the view: the toggle stays whole in
// view with its ring, though the preview above it grows or shrinks too.
TEST_F(DialogFixture, TheAdvancedToggleStaysWholeInViewAsItsSectionOpensAndCloses) {
    struct Place {
        const char* name;
        void (*scroll)(QScrollArea* area, QWidget* toggle);
    };
    const Place places[] = {
        {"at the view's bottom edge",
         [](QScrollArea* area, QWidget* toggle) { windowtest::scrollToBottomEdge(area, toggle); }},
        {"where Tab brought it", [](QScrollArea*, QWidget*) {}},
        {"the page at its end",
         [](QScrollArea* area, QWidget*) {
             area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
         }},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        DialogKeys keys;
        ASSERT_NO_FATAL_FAILURE(keys.open());
        auto* toggle = keys.child<QAbstractButton>("namingAdvancedToggle");
        toggle->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        place.scroll(keys.view.area, toggle);
        ASSERT_TRUE(keys.view.showsWhole(toggle));
        // The ring lies round the toggle, on the page: whole in view or cut.
        const auto ringInView = [&] {
            QWidget* ring = fluent::FocusVisual::visibleRingForTesting();
            if (!ring || ring->parentWidget() != toggle->parentWidget()) return false;
            const QRect at(ring->mapTo(keys.view.area->viewport(), QPoint(0, 0)), ring->size());
            return ring->geometry().contains(toggle->geometry()) && keys.view.area->viewport()->rect().contains(at);
        };
        for (const bool opening : {true, false}) {
            QTest::keyClick(toggle, Qt::Key_Space);
            ASSERT_EQ(toggle->isChecked(), opening);
            EXPECT_EQ(toggle->text(), opening ? QStringLiteral("收起高级设置") : QStringLiteral("高级设置"));
            QCoreApplication::processEvents();  // the section's layout and the scroll it asks for
            EXPECT_TRUE(ringInView()) << (opening ? "opening" : "closing");
        }
    }
}

// An error shown in the error line makes it a stop, in its place under the
// retry button; cleared, it is none again.
TEST_F(DialogFixture, TheErrorLineIsAStopWhileItShowsAnError) {
    DialogKeys keys;
    ASSERT_NO_FATAL_FAILURE(keys.open());
    auto* error = keys.child<QLabel>("namingError");
    QWidget* retry = keys.dialog->retryButton();
    keys.child<QAbstractButton>("namingAdvancedToggle")->setChecked(true);
    keys.dialog->editor()->showValidationError(QStringLiteral("素材整理失败，请稍后重试"));
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), error);

    retry->setFocus(Qt::TabFocusReason);
    const auto press = [&](Qt::Key key) { return DialogKeys::describe(keys.press(key)); };
    EXPECT_EQ(press(Qt::Key_Tab), "namingError");
    EXPECT_EQ(press(Qt::Key_Tab), "saveNaming");
    EXPECT_EQ(press(Qt::Key_Backtab), "namingError");
    EXPECT_EQ(press(Qt::Key_Backtab), "重试未完成命名");

    // A fixed-content edit refreshes the preview, which clears the error line;
    // the keyboard, there to read it, moves on to the next stop.
    EXPECT_EQ(press(Qt::Key_Tab), "namingError");
    keys.child<QLineEdit>("namingSession")->setText(QStringLiteral("晚场"));
    ASSERT_TRUE(error->text().isEmpty());
    EXPECT_EQ(DialogKeys::describe(QApplication::focusWidget()), "saveNaming");
    EXPECT_NE(fluent::FocusVisual::visibleRingForTesting(), nullptr);
    retry->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(press(Qt::Key_Tab), "saveNaming");
}

TEST_F(WindowNamingFixture, AnInvalidRuleIsNotSavedAndTheOldRuleStays) {
    editNaming([this] {
        dialog()->findChild<QCheckBox*>(QStringLiteral("namingEnabled"))->setChecked(true);
        QTest::mouseClick(dialogButton(QDialogButtonBox::AcceptRole), Qt::LeftButton);
        EXPECT_TRUE(dialog()->isVisible());
        auto* error = dialog()->findChild<QLabel*>(QStringLiteral("namingProjectError"));
        EXPECT_TRUE(error->text().startsWith(QStringLiteral("项目：")));
        EXPECT_TRUE(error->isVisible());
        QTest::mouseClick(dialogButton(QDialogButtonBox::RejectRole), Qt::LeftButton);
        EXPECT_FALSE(dialog()->isVisible());
    });
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(summary()->previewLabel()->text(), QStringLiteral("2026-10-02-22-01-22.mp4"));
    EXPECT_FALSE(tovask::loadSettings().recordingNaming.value("enabled", false));
}

TEST_F(WindowNamingFixture, AValidRuleIsSavedShownAndTheDialogCloses) {
    editNaming([this] {
        dialog()->findChild<QCheckBox*>(QStringLiteral("namingEnabled"))->setChecked(true);
        dialog()->findChild<QLineEdit*>(QStringLiteral("namingProject"))->setText(QStringLiteral("品牌A"));
        QTest::mouseClick(dialogButton(QDialogButtonBox::AcceptRole), Qt::LeftButton);
        EXPECT_FALSE(dialog()->isVisible());
    });
    const json saved = tovask::loadSettings().recordingNaming;
    EXPECT_TRUE(saved.value("enabled", false));
    EXPECT_NE(saved.dump().find("品牌A"), std::string::npos);
    EXPECT_NE(summary()->previewLabel()->text(), QStringLiteral("2026-10-02-22-01-22.mp4"));
}

TEST_F(WindowNamingFixture, RetryReportsARefusedRecoveryInTheEditorAndComesBack) {
    env.setEnv("VANTREL_TEST_ELEVATION", "refuse");
    editNaming([this] {
        QAbstractButton* retry = dialog()->retryButton();
        retry->click();
        EXPECT_FALSE(retry->isEnabled());
        ASSERT_EVENTUALLY(retry->isEnabled(), 5000);
        EXPECT_EQ(dialog()->findChild<QLabel*>(QStringLiteral("namingError"))->text(),
                  QStringLiteral("未完成整理，请确认系统权限或关闭占用程序后重试。"));
    });
}

}  // namespace
