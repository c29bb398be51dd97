#include "app/window/main_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/core/app_paths.h"
#include "app/core/app_settings.h"
#include "app/core/auto_start.h"
#include "app/recording/naming/naming_config.h"
#include "app/window/button.h"
#include "app/window/install_root_picker.h"
#include "app/window/main_window_p.h"
#include "app/window/naming_dialog.h"
#include "keyboard_walk.h"
#include "kit/basicinput/check_box.h"
#include "kit/basicinput/combobox/combo_box.h"
#include "kit/core/focus_visual.h"
#include "kit/core/keyboard_focus.h"
#include "kit/textfields/number_box.h"
#include "tests/support/link_catcher.h"
#include "tests/support/qt_wait.h"
#include "tests/support/test_env.h"
#include "window_test_support.h"

namespace fs = std::filesystem;

namespace {

using fluent::basicinput::ComboBox;

// The window in an isolated per-user folder, as vantrel builds it.
struct WindowFixture : ::testing::Test {
    testsupport::TestEnvironment env;
    std::unique_ptr<QWidget> window;

    void SetUp() override { windowtest::useApplicationTheme(); }

    QWidget* open(bool hidden = false) {
        tovask::ui::MainWindowOptions options;
        options.startHidden = hidden;
        window = tovask::ui::createMainWindow(options);
        return window.get();
    }

    QList<tovask::ui::Button*> sidebarButtons() const {
        QList<tovask::ui::Button*> buttons;
        auto* sidebar = window->findChild<QFrame*>(QStringLiteral("sidebar"));
        for (int i = 0; sidebar && i < sidebar->layout()->count(); ++i)
            if (auto* button = qobject_cast<tovask::ui::Button*>(sidebar->layout()->itemAt(i)->widget()))
                buttons << button;
        return buttons;
    }
    QStackedWidget* stack() const { return window->findChild<QStackedWidget*>(); }
    QLabel* labelWithRole(const char* role) const {
        for (auto* label : window->findChildren<QLabel*>())
            if (label->property("role").toString() == QLatin1String(role)) return label;
        return nullptr;
    }
    // The combo box whose first item has this text.
    ComboBox* combo(const QString& firstItem) const {
        for (auto* box : window->findChildren<ComboBox*>())
            if (box->itemText(0) == firstItem) return box;
        return nullptr;
    }
    ComboBox* offlineTimeoutCombo() const { return combo(QStringLiteral("1 分钟后停止")); }
    ComboBox* startModeCombo() const { return combo(QStringLiteral("手动启动")); }
    ComboBox* recordingModeCombo() const { return combo(QStringLiteral("跟随开播和结束")); }
    fluent::textfields::NumberBox* intervalBox() const { return window->findChild<fluent::textfields::NumberBox*>(); }
    fluent::textfields::LineEdit* installRootEdit() const {
        for (auto* edit : window->findChildren<fluent::textfields::LineEdit*>())
            if (!qobject_cast<fluent::textfields::NumberBox*>(edit)) return edit;
        return nullptr;
    }
    QAction* trayAction(const QString& text) const {
        auto* menu = window->findChild<QMenu*>(QStringLiteral("trayMenu"));
        for (QAction* action : menu ? menu->actions() : QList<QAction*>())
            if (action->text() == text) return action;
        return nullptr;
    }
    QLabel* autoStartPill() const {
        auto* check = window->findChild<fluent::basicinput::CheckBox*>();
        // The pill sits in the header row of the check box's card.
        for (auto* pill : check->parentWidget()->findChildren<QLabel*>(QStringLiteral("statusPill"))) return pill;
        return nullptr;
    }
    std::string settingsFileBytes() const {
        const fs::path path = tovask::settingsPath();
        return fs::exists(path) ? testsupport::readFile(path) : std::string();
    }
};

TEST_F(WindowFixture, SizeFrameAndStartState) {
    open();
    // 800 x 600 offscreen screen: both the minimum and the size are the screen less 40 x 48.
    ASSERT_EQ(window->screen()->availableGeometry().size(), QSize(800, 600));
    EXPECT_EQ(window->minimumSize(), QSize(760, 552));
    EXPECT_EQ(window->size(), QSize(760, 552));
    EXPECT_EQ(window->objectName(), QStringLiteral("appWindow"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vantrel"));
    EXPECT_TRUE(window->isVisible());

    QList<int> order;
    for (auto* button : sidebarButtons()) order << button->property("pageIndex").toInt();
    EXPECT_EQ(order, (QList<int>{0, 1, 3, 2}));
    EXPECT_TRUE(sidebarButtons().first()->isChecked());
    EXPECT_TRUE(sidebarButtons().first()->property("active").toBool());
    EXPECT_EQ(stack()->currentIndex(), 0);
    EXPECT_EQ(labelWithRole("pageTitle")->text(), QStringLiteral("Loomcam 主画布输出"));

    auto* headerPill = window->findChild<QLabel*>(QStringLiteral("statusPill"));
    EXPECT_EQ(headerPill->text(), QStringLiteral("正在准备"));
    EXPECT_EQ(headerPill->property("state").toString(), QStringLiteral("waiting"));
    const QStringList scrollNames = {QStringLiteral("vcamPageScroll"), QStringLiteral("local4kPageScroll"),
                                     QStringLiteral("settingsPageScroll"), QStringLiteral("recordingPageScroll")};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(stack()->widget(i)->objectName(), scrollNames[i]);
    // Primary actions wait for the first refresh; the update offer stays hidden.
    for (auto* primary : window->findChildren<tovask::ui::Button*>(QStringLiteral("primary"))) {
        if (primary->text() == QStringLiteral("启动 Loomcam 主画布输出") ||
            primary->text() == QStringLiteral("启用本地 4K 画布选项")) {
            EXPECT_FALSE(primary->isEnabled()) << primary->text().toStdString();
        }
        if (primary->text() == QStringLiteral("查看更新")) {
            EXPECT_FALSE(primary->isVisibleTo(window.get()));
        }
    }
    EXPECT_FALSE(trayAction(QStringLiteral("启动 Loomcam 主画布输出"))->isEnabled());
}

TEST_F(WindowFixture, PageSwitchMovesTheSingleActiveMarkAndTheHeader) {
    open();
    const struct {
        int button;
        int stackIndex;
        const char* title;
    } cases[] = {{2, 3, "分段录制"}, {3, 2, "设置与诊断"}, {1, 1, "本地 4K 画布选项"}, {0, 0, "Loomcam 主画布输出"}};
    for (const auto& c : cases) {
        QTest::mouseClick(sidebarButtons()[c.button], Qt::LeftButton);
        EXPECT_EQ(stack()->currentIndex(), c.stackIndex);
        EXPECT_EQ(labelWithRole("pageTitle")->text(), QString::fromUtf8(c.title));
        int active = 0;
        for (auto* button : sidebarButtons()) active += button->property("active").toBool() ? 1 : 0;
        EXPECT_EQ(active, 1);
        EXPECT_TRUE(sidebarButtons()[c.button]->property("active").toBool());
        EXPECT_TRUE(sidebarButtons()[c.button]->isChecked());
    }
    // An index no button carries changes nothing.
    tovask::ui::showMainWindowPage(window.get(), 4);
    EXPECT_EQ(stack()->currentIndex(), 0);
    tovask::ui::showMainWindowPage(window.get(), 2);
    EXPECT_EQ(stack()->currentIndex(), 2);
    EXPECT_TRUE(sidebarButtons()[3]->property("active").toBool());
}

TEST_F(WindowFixture, StatePillColourFollowsItsStateAtOnce) {
    open();
    QLabel* pill = autoStartPill();
    ASSERT_NE(pill, nullptr);
    EXPECT_EQ(pill->property("state").toString(), QStringLiteral("neutral"));
    EXPECT_EQ(pill->palette().color(QPalette::WindowText), QColor("#C3C3CB"));
    window->findChild<fluent::basicinput::CheckBox*>()->setChecked(true);
    EXPECT_EQ(pill->text(), QStringLiteral("已开启"));
    EXPECT_EQ(pill->property("state").toString(), QStringLiteral("success"));
    EXPECT_EQ(pill->palette().color(QPalette::WindowText), QColor("#77E4B7"));
}

TEST_F(WindowFixture, ClosingHidesIntoTheTrayAndActivationBringsItBack) {
    open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->close();
    EXPECT_FALSE(window->isVisible());
    auto* tray = window->findChild<QSystemTrayIcon*>();
    ASSERT_NE(tray, nullptr);
    EXPECT_TRUE(tray->isVisible());
    EXPECT_EQ(tray->toolTip(), QStringLiteral("Vantrel"));

    window->showMinimized();
    tovask::ui::showAndActivateMainWindow(window.get());
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isMinimized());

    // Single and double click on the icon bring it back; the context click only opens the menu.
    for (auto reason : {QSystemTrayIcon::Trigger, QSystemTrayIcon::DoubleClick, QSystemTrayIcon::Context}) {
        window->hide();
        emit tray->activated(reason);
        EXPECT_EQ(window->isVisible(), reason != QSystemTrayIcon::Context) << int(reason);
    }
}

TEST_F(WindowFixture, HiddenStartAndTrayEntries) {
    open(/*hidden=*/true);
    EXPECT_FALSE(window->isVisible());

    trayAction(QStringLiteral("打开Vantrel"))->trigger();
    EXPECT_TRUE(window->isVisible());

    window->hide();
    trayAction(QStringLiteral("分段录制设置"))->trigger();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(stack()->currentIndex(), 3);

    // The update check's answer appears on the settings page, which comes up with it.
    window->hide();
    trayAction(QStringLiteral("检查软件更新"))->trigger();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(stack()->currentIndex(), tovask::ui::SettingsPage);

    // Log-on start: the tray entry and the settings page follow each other.
    QAction* autoStart = trayAction(QStringLiteral("登录 Windows 后自动启动"));
    auto* check = window->findChild<fluent::basicinput::CheckBox*>();
    ASSERT_TRUE(autoStart && check);
    EXPECT_FALSE(autoStart->isChecked());
    QSignalSpy checkToggles(check, &QAbstractButton::toggled);
    autoStart->trigger();
    EXPECT_TRUE(tovask::isAutoStartEnabled());
    EXPECT_TRUE(check->isChecked());
    EXPECT_EQ(checkToggles.count(), 0) << "the check box is set with its signals blocked";
    EXPECT_EQ(autoStartPill()->text(), QStringLiteral("已开启"));
    check->setChecked(false);
    EXPECT_FALSE(tovask::isAutoStartEnabled());
    EXPECT_FALSE(autoStart->isChecked());

    // Quitting without a live output asks no question and takes the icon away.
    auto* tray = window->findChild<QSystemTrayIcon*>();
    trayAction(QStringLiteral("退出"))->trigger();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(tray->isVisible());
}

TEST_F(WindowFixture, TrayOutputEntryWithoutAUsableInstanceShowsTheOutputPage) {
    open(/*hidden=*/true);
    tovask::ui::showMainWindowPage(window.get(), tovask::ui::RecordingPage);
    // Before any installation probe no instance counts as usable: nothing starts, the user sees why.
    QAction* output = trayAction(QStringLiteral("启动 Loomcam 主画布输出"));
    output->setEnabled(true);
    output->trigger();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(stack()->currentIndex(), 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(WindowFixture, SettingsFillTheControlsWithoutBeingWrittenBack) {
    fs::create_directories(tovask::appDataDirectory());
    const std::string stored =
        R"({"instance":3,"offlineTimeoutSeconds":120,"vcamFollowWebcast":true,"recordingIntervalMinutes":42,)"
        R"("recordingFollowLive":false})";
    testsupport::writeFile(tovask::settingsPath(), stored);
    open();
    EXPECT_EQ(offlineTimeoutCombo()->currentIndex(), 1);  // 120 s is not offered: the recommended 300 s
    EXPECT_EQ(startModeCombo()->currentIndex(), 1);
    EXPECT_EQ(recordingModeCombo()->currentIndex(), 1);
    EXPECT_DOUBLE_EQ(intervalBox()->value(), 42.0);
    QTest::qWait(0);  // the deferred first refresh
    EXPECT_EQ(settingsFileBytes(), stored) << "loading wrote the settings back";

    // The next save writes 300 and keeps the instance although the list holds no number yet.
    recordingModeCombo()->setCurrentIndex(0);
    const tovask::AppSettings saved = tovask::loadSettings();
    EXPECT_EQ(saved.offlineTimeoutSeconds, 300);
    EXPECT_EQ(saved.instance, 3);
    EXPECT_TRUE(saved.recordingFollowLive);
}

TEST_F(WindowFixture, EveryControlChangePersistsAcrossARestart) {
    open();
    offlineTimeoutCombo()->setCurrentIndex(2);
    EXPECT_EQ(tovask::loadSettings().offlineTimeoutSeconds, 900);
    startModeCombo()->setCurrentIndex(1);
    EXPECT_TRUE(tovask::loadSettings().vcamFollowWebcast);
    recordingModeCombo()->setCurrentIndex(1);
    EXPECT_FALSE(tovask::loadSettings().recordingFollowLive);
    EXPECT_FALSE(intervalBox()->acceptsExpression());
    EXPECT_EQ(intervalBox()->displayPrecision(), 0);
    intervalBox()->setValue(500);
    EXPECT_EQ(tovask::loadSettings().recordingIntervalMinutes, 180);
    intervalBox()->setValue(2.5);  // rounded half away from zero
    EXPECT_DOUBLE_EQ(intervalBox()->value(), 3.0);
    EXPECT_EQ(tovask::loadSettings().recordingIntervalMinutes, 3);
    const fs::path root = env.root() / "webcast" / "webcast_mate";
    const QString typed =
        QString::fromStdString((env.root() / "webcast").string()) + QStringLiteral("//./webcast_mate");
    installRootEdit()->setText(QStringLiteral("  ") + typed + QStringLiteral("  "));
    emit installRootEdit()->editingFinished();
    // Trimmed and shown with the system's separators; the stored path is the folded one.
    EXPECT_EQ(installRootEdit()->text(), QDir::toNativeSeparators(typed));
    EXPECT_EQ(fs::path(tovask::loadSettings().webcastInstallRoot), root);

    window.reset();
    open();
    EXPECT_EQ(offlineTimeoutCombo()->currentIndex(), 2);
    EXPECT_EQ(startModeCombo()->currentIndex(), 1);
    EXPECT_EQ(recordingModeCombo()->currentIndex(), 1);
    EXPECT_DOUBLE_EQ(intervalBox()->value(), 3.0);
    EXPECT_EQ(installRootEdit()->text(), QString::fromStdString(root.string()));
}

// No entry writes a length outside 1..180: one the box cannot read (or none)
// brings back the last valid length, shown and saved as it was.
TEST_F(WindowFixture, EverySegmentLengthEntrySavesALengthInRange) {
    open();
    tovask::ui::showMainWindowPage(window.get(), tovask::ui::RecordingPage);
    struct Entry {
        const char* typed;
        int expected;
    };
    const Entry entries[] = {{"", 7},        {"abc", 7}, {"-", 7},   {" 5 ", 5}, {"1e9", 180},
                             {"99999", 180}, {"0", 1},   {"3.7", 4}, {"", 7}};
    auto* box = intervalBox();
    ASSERT_NE(box, nullptr);
    for (const Entry& entry : entries) {
        SCOPED_TRACE(entry.typed);
        box->setValue(7);
        ASSERT_EQ(tovask::loadSettings().recordingIntervalMinutes, 7);
        box->setText(QString::fromUtf8(entry.typed));
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_DOUBLE_EQ(box->value(), entry.expected);
        EXPECT_EQ(box->text(), QString::number(entry.expected));
        // The file as written, not as loading would clamp it.
        const auto written = nlohmann::json::parse(settingsFileBytes());
        EXPECT_EQ(written.value("recordingIntervalMinutes", 0), entry.expected);
    }
}

// The periodic check disables "重新检测" while it runs. A user who tabbed to
// it keeps the focus there, and a later Space presses it, not the sidebar.
TEST_F(WindowFixture, RedetectKeepsTheFocusAcrossAPeriodicCheck) {
    // Deadlines, not waits: a tick takes seconds under valgrind.
    constexpr int kTickDeadlineMs = 30000;
    open();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto* tick = window->findChild<QTimer*>(QStringLiteral("tickTimer"));
    ASSERT_NE(tick, nullptr);
    tick->setInterval(20);
    tovask::ui::Button* redetect = nullptr;
    for (auto* button : window->findChildren<tovask::ui::Button*>())
        if (button->text() == QStringLiteral("重新检测") || button->text() == QStringLiteral("正在检测…"))
            redetect = button;
    ASSERT_NE(redetect, nullptr);
    // The first probe has answered, and the next one is five seconds away.
    ASSERT_EVENTUALLY(redetect->isEnabled() && redetect->text() == QStringLiteral("重新检测"), kTickDeadlineMs);
    redetect->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(redetect->hasFocus());

    // After each tick of the window: whether the check ran, and which other
    // control took the focus (the window itself holds the place meanwhile).
    bool checked = false;
    QStringList strays;
    QObject::connect(tick, &QTimer::timeout, window.get(), [&] {
        checked |= redetect->text() == QStringLiteral("正在检测…") && !redetect->isEnabled();
        QWidget* focus = QApplication::focusWidget();
        if (focus && focus != redetect && focus != window.get())
            strays << QStringLiteral("%1 \"%2\"")
                          .arg(QLatin1String(focus->metaObject()->className()), focus->property("text").toString());
    });
    tovask::ui::advanceMainWindowClockForTesting(std::chrono::seconds(5));
    ASSERT_EVENTUALLY(checked, kTickDeadlineMs);
    ASSERT_EVENTUALLY(redetect->isEnabled() && redetect->hasFocus(), kTickDeadlineMs);
    EXPECT_TRUE(strays.isEmpty()) << strays.join(QStringLiteral(", ")).toStdString();

    QSignalSpy pressed(redetect, &QAbstractButton::clicked);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_EQ(stack()->currentIndex(), 0);
}

// The window goes while the keyboard is in an edited field: the field's
// focus-out, sent as the window's children are torn down, finds no handler of
// the window's, and what was typed changes no setting on the way out.
TEST_F(WindowFixture, GoesCleanlyWithTheFocusInAnEditedField) {
    open();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    tovask::ui::showMainWindowPage(window.get(), tovask::ui::Local4KPage);
    auto* edit = installRootEdit();
    ASSERT_NE(edit, nullptr);
    edit->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(edit->hasFocus());
    QTest::keyClicks(edit, QStringLiteral("D:/webcast_mate"));
    const std::string settingsBefore = settingsFileBytes();
    window.reset();
    EXPECT_EQ(settingsFileBytes(), settingsBefore);
}

TEST_F(WindowFixture, RootBrowseAsksForAFolderAndAppliesWhatWasChosen) {
    open();
    struct Asked {
        QWidget* parent;
        tovask::ui::FolderPickRequest request;
    };
    std::vector<Asked> asked;
    QString answer;
    tovask::ui::setFolderPickerForTesting([&](QWidget* parent, const tovask::ui::FolderPickRequest& request) {
        asked.push_back({parent, request});
        return answer;
    });
    struct Reset {
        ~Reset() { tovask::ui::setFolderPickerForTesting(nullptr); }
    } reset;
    tovask::ui::Button* browse = nullptr;
    for (auto* button : window->findChildren<tovask::ui::Button*>())
        if (button->text() == QStringLiteral("选择目录")) browse = button;
    ASSERT_NE(browse, nullptr);
    const QFileDialog::Options expectedOptions = QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks;

    // An empty field starts at the default install location; cancelling changes nothing.
    installRootEdit()->setText(QStringLiteral("   "));
    browse->click();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].parent, window.get());
    EXPECT_EQ(asked[0].request.title, QStringLiteral("选择 webcast_mate 根目录"));
    EXPECT_EQ(asked[0].request.startFolder, QStringLiteral("C:\\Program Files (x86)"));
    EXPECT_EQ(asked[0].request.options, expectedOptions);
    EXPECT_EQ(installRootEdit()->text(), QStringLiteral("   "));
    EXPECT_TRUE(tovask::loadSettings().webcastInstallRoot.empty());

    // A typed root is where the dialog starts, trimmed; the chosen folder is stored.
    const fs::path typed = env.root() / "typed";
    const fs::path chosen = env.root() / "picked" / "webcast_mate";
    installRootEdit()->setText(QStringLiteral(" ") + QString::fromStdString(typed.string()) + QStringLiteral("\t"));
    answer = QString::fromStdString(chosen.generic_string());
    browse->click();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].request.startFolder, QString::fromStdString(typed.string()));
    EXPECT_EQ(asked[1].request.options, expectedOptions);
    EXPECT_EQ(installRootEdit()->text(), QDir::toNativeSeparators(answer));
    EXPECT_EQ(fs::path(tovask::loadSettings().webcastInstallRoot), chosen);
}

TEST_F(WindowFixture, PreviewModeBuildsThePagesOnly) {
    tovask::ui::MainWindowOptions options;
    options.previewNamingConfig = nlohmann::json{{"enabled", true}};
    window = tovask::ui::createMainWindow(options);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(stack()->currentIndex(), 3);
    EXPECT_EQ(window->findChild<QSystemTrayIcon*>(), nullptr);
    QTest::qWait(0);
    EXPECT_FALSE(fs::exists(tovask::settingsPath()));
}

TEST_F(WindowFixture, FailedSettingsWriteIsShownAndLogged) {
    open();
    auto* error = window->findChild<QLabel*>(QStringLiteral("settingsSaveError"));
    ASSERT_NE(error, nullptr);
    EXPECT_FALSE(error->isVisibleTo(window.get()));
    // A folder where the file belongs makes every write fail, also for root.
    fs::create_directories(tovask::settingsPath());
    offlineTimeoutCombo()->setCurrentIndex(0);
    EXPECT_TRUE(error->isVisibleTo(window.get()));
    EXPECT_FALSE(error->text().isEmpty());
    EXPECT_NE(testsupport::readFile(tovask::userEventLogPath()).find("设置保存失败"), std::string::npos);

    // The next write that succeeds takes the line away.
    fs::remove_all(tovask::settingsPath());
    recordingModeCombo()->setCurrentIndex(1);
    EXPECT_FALSE(error->isVisibleTo(window.get()));
    EXPECT_EQ(tovask::loadSettings().offlineTimeoutSeconds, 60);
}

// Every Tab stop of the output page shows the two-tone focus ring round it: the
// outer ring in the strongest text colour, the inner one in the canvas colour.
TEST_F(WindowFixture, EveryTabStopOfTheOutputPageShowsItsFocus) {
    open();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    tovask::ui::showMainWindowPage(window.get(), tovask::ui::OutputPage);
    auto* page = window->findChild<QWidget*>(QStringLiteral("vcamPageScroll"));
    ASSERT_NE(page, nullptr);
    QList<QWidget*> seen;
    for (int step = 0; step < 40; ++step) {
        QWidget* from = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QTest::keyClick(from, Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << step;
        if (seen.contains(focus)) break;
        seen.append(focus);
        if (!focus->isVisible()) continue;
        const std::string name =
            std::string(focus->metaObject()->className()) + " " + focus->objectName().toStdString();
        QWidget* ring = fluent::FocusVisual::visibleRingForTesting();
        ASSERT_NE(ring, nullptr) << "no focus visual on " << name;
        ASSERT_EQ(ring->parentWidget(), focus->parentWidget()) << name;
        const QRect around = focus->geometry().adjusted(-3, -3, 3, 3) & focus->parentWidget()->rect();
        EXPECT_EQ(ring->geometry(), around) << name;
        const QImage shot = window->grab().toImage();
        const QPoint outer = ring->mapTo(window.get(), QPoint(ring->width() / 2, 0));
        const QPoint inner = ring->mapTo(window.get(), QPoint(ring->width() / 2, 2));
        EXPECT_EQ(shot.pixelColor(outer).name(), QStringLiteral("#f7f7f8")) << name;
        EXPECT_EQ(shot.pixelColor(inner).name(), QStringLiteral("#0b0b0d")) << name;
    }
    EXPECT_GE(seen.size(), 3);  // the instance and start-mode lists and a button at least
    // A pointer press ends the keyboard's focus visual.
    QTest::mouseClick(sidebarButtons().first(), Qt::LeftButton);
    EXPECT_EQ(fluent::FocusVisual::visibleRingForTesting(), nullptr);
}

// The ring belongs to controls the user acts on: the scrolling pages are no
// Tab stops, and no container shows one. The naming dialog, opened after a key
// press, hands the focus to its first stop, which shows the ring.
TEST_F(WindowFixture, ContainersAreNoTabStopsAndShowNoFocusRing) {
    open();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    int pages = 0;
    for (auto* scroll : window->findChildren<QAbstractScrollArea*>()) {
        if (!scroll->objectName().endsWith(QStringLiteral("PageScroll"))) continue;
        ++pages;
        EXPECT_FALSE(scroll->focusPolicy() & Qt::TabFocus) << scroll->objectName().toStdString();
    }
    EXPECT_EQ(pages, 4);

    tovask::ui::showMainWindowPage(window.get(), tovask::ui::RecordingPage);
    QTest::keyClick(window.get(), Qt::Key_Tab);
    tovask::materials::NamingDialog naming(tovask::materials::defaultNamingConfig(), window.get());
    naming.open();
    ASSERT_TRUE(naming.isVisible());
    EXPECT_FALSE(naming.findChild<QScrollArea*>(QStringLiteral("namingScroll"))->focusPolicy() & Qt::TabFocus);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus, fluent::firstTabStop(&naming));
    EXPECT_TRUE(windowtest::ringIsOn(focus));
    naming.done(0);
}

// The product card's link on the settings page is a Tab stop like the buttons
// round it: the focus ring shows round it, Enter opens it, and Tab or
// Shift+Tab leaves it.
TEST_F(WindowFixture, TheProductLinkIsReachedByTabAndOpensWithEnter) {
    testsupport::LinkCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    const std::shared_ptr<void> unset(nullptr,
                                      [](void*) { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); });
    open();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    tovask::ui::showMainWindowPage(window.get(), tovask::ui::SettingsPage);
    QLabel* link = nullptr;
    for (auto* label : window->findChildren<QLabel*>())
        if (label->text().contains(QStringLiteral("<a href="))) link = label;
    ASSERT_NE(link, nullptr);
    ASSERT_TRUE(link->isVisible());

    QWidget* previous = nullptr;
    for (int step = 0; step < 40 && QApplication::focusWidget() != link; ++step) {
        previous = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QTest::keyClick(previous, Qt::Key_Tab);
    }
    ASSERT_EQ(QApplication::focusWidget(), link) << "Tab never reaches the link";
    QWidget* ring = fluent::FocusVisual::visibleRingForTesting();
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->parentWidget(), link->parentWidget());
    EXPECT_EQ(ring->geometry(), link->geometry().adjusted(-3, -3, 3, 3) & link->parentWidget()->rect());

    const QUrl site(QStringLiteral("https://vantrel.tovask.example"));
    QTest::keyClick(link, Qt::Key_Return);
    EXPECT_EQ(catcher.opened, QList<QUrl>{site});
    EXPECT_EQ(QApplication::focusWidget(), link);

    // One Tab leaves it, as it leaves a button; Shift+Tab comes back to it, ready for Enter.
    QTest::keyClick(link, Qt::Key_Tab);
    QWidget* next = QApplication::focusWidget();
    ASSERT_NE(next, link);
    QTest::keyClick(next, Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), link);
    QTest::keyClick(link, Qt::Key_Enter);
    EXPECT_EQ(catcher.opened, (QList<QUrl>{site, site}));

    // Shift+Tab leaves it as well, whichever way the focus came to it.
    QTest::keyClick(link, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), previous) << "Shift+Tab, arrived by Shift+Tab";
    QTest::keyClick(previous, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), link);
    QTest::keyClick(link, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), previous) << "Shift+Tab, arrived by Tab";
}

// Disabled controls of the window show the disabled text colour, whatever
// colour the window's style sheet gives enabled ones.
TEST_F(WindowFixture, DisabledControlsShowTheDisabledTextColour) {
    open();
    tovask::ui::showMainWindowPage(window.get(), tovask::ui::RecordingPage);
    auto* box = intervalBox();
    ASSERT_NE(box, nullptr);
    box->setEnabled(false);
    recordingModeCombo()->setEnabled(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(box->palette().color(QPalette::Disabled, QPalette::Text).name(), QStringLiteral("#6e6e77"));
    EXPECT_EQ(box->palette().color(QPalette::Active, QPalette::Text).name(), QStringLiteral("#f7f7f8"));
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (label->isEnabled()) continue;
        EXPECT_EQ(label->palette().color(QPalette::Disabled, QPalette::WindowText).name(), QStringLiteral("#6e6e77"));
    }
}

// The sidebar and primary buttons in the window's own colours, state by state.
TEST_F(WindowFixture, SidebarAndPrimaryButtonColoursByState) {
    open();
    using State = fluent::basicinput::Button::InteractionState;
    const QList<tovask::ui::Button*> nav = sidebarButtons();
    ASSERT_GE(nav.size(), 2);
    const auto colourAt = [this](QWidget* widget, QPoint at) {
        return window->grab().toImage().pixelColor(widget->mapTo(window.get(), at)).name();
    };
    tovask::ui::Button* active = nav.at(0);
    tovask::ui::Button* other = nav.at(1);
    const QPoint plate(active->width() - 6, active->height() / 2);
    const QPoint bar(1, active->height() / 2);
    EXPECT_EQ(colourAt(active, plate), QStringLiteral("#32171f"));
    EXPECT_EQ(colourAt(active, bar), QStringLiteral("#ff2d55"));
    EXPECT_EQ(colourAt(other, plate), QStringLiteral("#101013"));  // the sidebar shows through
    other->setInteractionState(State::Hover);
    EXPECT_EQ(colourAt(other, plate), QStringLiteral("#1b1b20"));
    EXPECT_EQ(colourAt(other, bar), QStringLiteral("#1b1b20"));
    other->setInteractionState(State::Rest);

    QAbstractButton* primary = nullptr;
    for (auto* button : window->findChildren<tovask::ui::Button*>(QStringLiteral("primary")))
        if (button->isVisibleTo(window.get())) primary = button;
    ASSERT_NE(primary, nullptr);
    const QPoint middle(6, primary->height() / 2);
    primary->setEnabled(true);
    EXPECT_EQ(colourAt(primary, middle), QStringLiteral("#ff2d55"));
    primary->setEnabled(false);
    EXPECT_EQ(colourAt(primary, middle), QStringLiteral("#341b22"));
}

// Every worker of the window ends its task on the window: with its result, or,
// whatever it threw (or when it gave nothing), with its failure.
TEST(WindowWorker, EveryWorkerEndsItsTaskOnTheWindow) {
    struct Target : QObject {
        QStringList ends;
    };
    using Work = std::function<std::function<void(Target&)>()>;
    struct Case {
        const char* name;
        Work work;
        QString end;
    };
    const Case cases[] = {
        {"result", [] { return [](Target& target) { target.ends << QStringLiteral("result"); }; }, "result"},
        {"standard exception", []() -> std::function<void(Target&)> { throw std::runtime_error("路径无效"); },
         "failed: 路径无效"},
        {"other exception", []() -> std::function<void(Target&)> { throw 42; }, "failed: "},
        {"nothing", [] { return std::function<void(Target&)>(); }, "failed: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Target target;
        tovask::ui::detail::startWindowWorker<Target>(&target, c.work, [](Target& failed, const std::string& error) {
            failed.ends << QStringLiteral("failed: ") + QString::fromStdString(error);
        });
        ASSERT_EVENTUALLY(tovask::ui::runningMainWindowWorkersForTesting() == 0 && !target.ends.isEmpty(), 5000);
        QCoreApplication::processEvents();
        EXPECT_EQ(target.ends, QStringList{c.end});
    }
    // A window gone meanwhile gets nothing.
    auto gone = std::make_unique<Target>();
    bool called = false;
    tovask::ui::detail::startWindowWorker<Target>(
        gone.get(), []() -> std::function<void(Target&)> { throw std::runtime_error("late"); },
        [&called](Target&, const std::string&) { called = true; });
    gone.reset();
    ASSERT_EVENTUALLY(tovask::ui::runningMainWindowWorkersForTesting() == 0, 5000);
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
}

}  // namespace
