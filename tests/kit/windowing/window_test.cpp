/*
 * Tests TitleBar and Window as widgets: which title bar children count as interactive, how
 * reserved widths and height clamp, which mouse gestures on the free area emit signals, and how
 * Window lays out caption buttons, tracks maximise state and picks a backdrop. With no window
 * manager hook the Window falls back to painted material. SystemBackdrop installs a
 * FakeWindowManager through detail::setWindowManagerForTesting for one test's lifetime, so the
 * native path and the two-step switch to Solid can be watched. The theme test sets the global
 * theme back to Light at its end.
 */
#include "kit/windowing/window.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "kit/basicinput/button.h"
#include "kit/core/fluent_theme_manager.h"
#include "kit/windowing/title_bar.h"
#include "kit/windowing/window_chrome.h"
#include "tests/kit/windowing/fake_window_manager.h"

using namespace fluent::windowing;
using fluent::basicinput::Button;
using fluent::testing::FakeWindowManager;

namespace {

// The glyph strings the maximise button shows in the normal and the maximised state.
const QString kMaximizeGlyph(QChar(0xE922));
const QString kRestoreGlyph(QChar(0xE923));

// Waits until the native window exists and is exposed, or until qWaitFor times out, and returns
// which happened.
bool waitExposed(QWidget& w) {
    return QTest::qWaitFor([&] { return w.windowHandle() && w.windowHandle()->isExposed(); });
}

// The trailing width 138 reserves the right end of the 400 px bar, giving QRect(262, 0, 138, 36)
// as the first rect; other children count only if they take mouse input and overlap the bar,
// clipped to it, with content geometry shifted by the content's x of 8.
TEST(TitleBar, InteractiveRectsAndSizes) {
    QWidget host;
    auto* bar = new TitleBar(&host);
    bar->setGeometry(0, 0, 400, 36);
    bar->setSystemReservedTrailingWidth(138);
    auto* content = new QWidget;
    auto* label = new QLabel(QStringLiteral("Title"), content);
    label->setGeometry(0, 0, 60, 20);
    auto* edit = new QLineEdit(content);
    edit->setFocusPolicy(Qt::NoFocus);
    edit->setGeometry(100, 4, 80, 28);
    auto* ghost = new QPushButton(content);
    ghost->setAttribute(Qt::WA_TransparentForMouseEvents);
    ghost->setGeometry(200, 4, 40, 28);
    bar->setContentWidget(content);
    auto* overhang = new QPushButton(bar);
    overhang->setGeometry(-20, 20, 50, 30);  // partly outside
    auto* outside = new QPushButton(bar);
    outside->setGeometry(500, 0, 20, 20);
    host.show();
    bar->resize(400, 36);
    content->setGeometry(8, 0, 254, 36);

    const QList<QRect> rects = bar->interactiveRects();
    EXPECT_EQ(rects.first(), QRect(262, 0, 138, 36));
    EXPECT_TRUE(rects.contains(QRect(108, 4, 80, 28))) << "a line edit counts without a focus policy";
    // The overhang at (-20, 20, 50, 30) is clipped to the 400 by 36 bar, leaving x 0 to 30 and y
    // 20 to 36.
    EXPECT_TRUE(rects.contains(QRect(0, 20, 30, 16))) << "only the visible part of a child";
    EXPECT_EQ(rects.size(), 3) << "no label, no mouse-transparent button, nothing outside";

    // A reserved width wider than the bar is capped to the whole bar.
    bar->setSystemReservedTrailingWidth(600);
    EXPECT_EQ(bar->interactiveRects().first(), QRect(0, 0, 400, 36));

    // -3 clamps to 0 and the repeat is no change, so the signal fires once; a negative height
    // clamps to 1.
    QSignalSpy trailing(bar, &TitleBar::systemReservedTrailingWidthChanged);
    bar->setSystemReservedTrailingWidth(-3);
    bar->setSystemReservedTrailingWidth(-3);
    EXPECT_EQ(trailing.size(), 1);
    EXPECT_EQ(bar->systemReservedTrailingWidth(), 0);
    bar->setTitleBarHeight(-5);
    EXPECT_EQ(bar->titleBarHeight(), 1);

    // The content keeps 8 px from the left until the reserved width is larger.
    bar->setTitleBarHeight(36);
    bar->setSystemReservedLeadingWidth(5);
    bar->layout()->activate();
    EXPECT_EQ(content->x(), 8);
    bar->setSystemReservedLeadingWidth(20);
    bar->layout()->activate();
    EXPECT_EQ(content->x(), 20);

    // Replacing the content unparents the old widget instead of deleting it, so the test deletes
    // it.
    QWidget* previous = content;
    bar->setContentWidget(new QWidget);
    EXPECT_EQ(previous->parent(), nullptr) << "handed back alive";
    delete previous;
}

// Right-click emits contextMenuRequested with the global point; a press on a child button reaches
// the button and starts no drag; press and release on free area emit dragStarted and dragFinished
// once each; a double click emits doubleClicked.
TEST(TitleBar, GesturesOnTheFreeArea) {
    QWidget host;
    host.resize(400, 100);
    auto* bar = new TitleBar(&host);
    bar->setGeometry(0, 0, 400, 36);
    auto* button = new QPushButton(bar);
    button->setGeometry(300, 4, 60, 28);
    int buttonPresses = 0;
    QObject::connect(button, &QPushButton::pressed, [&] { ++buttonPresses; });
    host.show();
    ASSERT_TRUE(waitExposed(host));

    QSignalSpy menu(bar, &TitleBar::contextMenuRequested);
    QSignalSpy drag(bar, &TitleBar::dragStarted);
    QSignalSpy finished(bar, &TitleBar::dragFinished);
    QSignalSpy doubleClicked(bar, &TitleBar::doubleClicked);
    QTest::mouseClick(bar, Qt::RightButton, {}, QPoint(50, 10));
    ASSERT_EQ(menu.size(), 1);
    EXPECT_EQ(menu.first().first().toPoint(), bar->mapToGlobal(QPoint(50, 10)));
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(buttonPresses, 1);
    EXPECT_EQ(drag.size(), 0);

    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(50, 10));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(60, 10));
    EXPECT_EQ(drag.size(), 1);
    EXPECT_EQ(finished.size(), 1);
    QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(50, 10));
    EXPECT_EQ(doubleClicked.size(), 1);

    QSignalSpy active(bar, &TitleBar::windowActiveChanged);
    // The first activation may or may not emit, so the spy is cleared after it; two deactivations
    // then emit once, with false, because only a change is signalled.
    QEvent activate(QEvent::WindowActivate);
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(bar, &activate);
    active.clear();
    QApplication::sendEvent(bar, &deactivate);
    QApplication::sendEvent(bar, &deactivate);
    ASSERT_EQ(active.size(), 1);
    EXPECT_FALSE(active.first().first().toBool());
}

// Without the fake window manager, the three caption buttons are 46 by 36 and laid right to left
// from the 800 px edge, giving the 138 px reserved width, and the backdrop falls back to an opaque
// painted material without translucency.
TEST(Window, TitleBarCaptionButtonsAndPaintedFallbackOnThisSystem) {
    Window w;
    w.resize(800, 600);
    w.show();
    ASSERT_TRUE(waitExposed(w));
    EXPECT_EQ(w.titleBar()->geometry(), QRect(0, 0, 800, 36));
    for (Button* b : {w.minimizeButton(), w.maximizeButton(), w.closeButton()}) {
        EXPECT_EQ(b->size(), QSize(46, 36));
        EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
    }
    EXPECT_EQ(w.closeButton()->mapTo(&w, QPoint(0, 0)), QPoint(800 - 46, 0));
    EXPECT_EQ(w.minimizeButton()->mapTo(&w, QPoint(0, 0)), QPoint(800 - 138, 0));
    EXPECT_EQ(w.titleBar()->systemReservedTrailingWidth(), 138);
    EXPECT_EQ(w.closeButton()->cornerRadii(), QMargins(0, 4, 0, 0));
    EXPECT_EQ(w.maximizeButton()->iconGlyph(), kMaximizeGlyph);
    EXPECT_EQ(w.property("fluentOverlaySurfaceRect").toRect(), QRect(0, 0, 800, 600));
    // The resize border property is 8 while the window is normal and 0 while it is maximised.
    EXPECT_EQ(w.property("fluentWindowResizeBorderWidth").toInt(), 8);

    const BackdropState s = w.backdropState();
    EXPECT_EQ(s.reason, QStringLiteral("painted-material-fallback"));
    EXPECT_EQ(s.backend, BackdropBackend::PaintedMaterial);
    EXPECT_EQ(s.fidelity, BackdropFidelity::Emulated);
    EXPECT_EQ(s.surfaceMode, BackdropSurfaceMode::PaintedOpaque);
    EXPECT_FALSE(w.property("fluentMicaBackdrop").toBool());
    EXPECT_FALSE(w.testAttribute(Qt::WA_TranslucentBackground));

    // The caption hit test sees the buttons as client.
    EXPECT_EQ(w.chrome()->hitTest(w.size(), QPoint(400, 18)), HitCaption);
    EXPECT_EQ(w.chrome()->hitTest(w.size(), QPoint(780, 18)), HitClient);

    // No system caption handling here: the double-click toggles the window itself.
    QSignalSpy maximize(&w, &Window::maximizeRequested);
    // The double-click emits maximizeRequested and maximises directly; the glyph turns to restore,
    // the border property drops to 0, and the reserved width stays 138.
    w.handleTitleBarDoubleClicked(QPoint(400, 18));
    EXPECT_EQ(maximize.size(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.isMaximized(); }));
    EXPECT_EQ(w.maximizeButton()->iconGlyph(), kRestoreGlyph);
    EXPECT_EQ(w.titleBar()->systemReservedTrailingWidth(), 138);
    EXPECT_EQ(w.property("fluentWindowResizeBorderWidth").toInt(), 0);
    w.toggleMaximizeRestore();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.isMaximized(); }));
    EXPECT_EQ(w.maximizeButton()->iconGlyph(), kMaximizeGlyph);
    EXPECT_EQ(w.property("fluentWindowResizeBorderWidth").toInt(), 8);

    // Inactive caption buttons dim their content to 0.55 opacity; activation restores 1.0.
    w.syncCaptionButtonActivation(false);
    EXPECT_DOUBLE_EQ(w.closeButton()->contentOpacity(), 0.55);
    w.syncCaptionButtonActivation(true);
    EXPECT_DOUBLE_EQ(w.closeButton()->contentOpacity(), 1.0);
    // Caption buttons take their height from the title bar.
    w.titleBar()->setTitleBarHeight(40);
    EXPECT_EQ(w.closeButton()->size(), QSize(46, 40));
}

// setContentWidget reparents the widget into an object named fluentWindowContentHost; repeating
// the same widget still leaves the replaced one without a parent.
TEST(Window, ContentWidgetAndCloseGuard) {
    auto* w = new Window;
    auto* first = new QLabel(QStringLiteral("one"));
    w->setContentWidget(first);
    EXPECT_EQ(first->parentWidget()->objectName(), QStringLiteral("fluentWindowContentHost"));
    auto* second = new QLabel(QStringLiteral("two"));
    w->setContentWidget(second);
    w->setContentWidget(second);
    EXPECT_EQ(first->parent(), nullptr);
    delete first;

    // closeWindow emits closeRequested, the connected slot deletes the window, and the QPointer
    // confirms it is gone.
    QPointer<Window> guard(w);
    QObject::connect(w, &Window::closeRequested, [w] { delete w; });
    w->closeWindow();
    EXPECT_TRUE(guard.isNull());
}

// Installs the fake for build 22621 on construction and removes it on destruction; api is declared
// after wm so it is copied from a constructed fake.
struct SystemBackdrop {
    FakeWindowManager wm{22621};
    platform::wm::WindowManagerApi api = wm.api();
    SystemBackdrop() { detail::setWindowManagerForTesting(&api); }
    ~SystemBackdrop() { detail::setWindowManagerForTesting(nullptr); }
};

// Created with the fake installed, the window starts translucent and pending and calls the system
// only once shown; after exposure it applies Mica, backdrop type 2, and sets fluentMicaBackdrop.
TEST(Window, SystemBackdropAndTheTwoStepSolidSwitch) {
    SystemBackdrop sys;
    Window w;
    EXPECT_TRUE(w.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(w.backdropState().reason, QStringLiteral("platform-backdrop-pending"));
    EXPECT_EQ(w.backdropState().surfaceMode, BackdropSurfaceMode::PaintedOpaque);
    EXPECT_TRUE(sys.wm.attributes.isEmpty()) << "a hidden window never calls the system";

    w.resize(800, 600);
    w.show();
    ASSERT_TRUE(waitExposed(w));
    EXPECT_EQ(w.backdropState().reason, QStringLiteral("dwm-system-backdrop-active"));
    EXPECT_EQ(w.backdropState().surfaceMode, BackdropSurfaceMode::CompositedTransparent);
    EXPECT_TRUE(w.property("fluentMicaBackdrop").toBool());
    EXPECT_EQ(sys.wm.lastAttribute(platform::wm::kAttributeSystemBackdropType), 2u);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sys.wm.frameRefreshes > 0; })) << "the refresh after the first show";

    // The compositor has not presented the solid frame yet: the system backdrop stays on.
    sys.wm.flushResult = -1;
    QSignalSpy states(&w, &Window::backdropStateChanged);
    const int attributesBefore = sys.wm.attributes.size();
    // Solid is reported as SolidOpaque at once, but while flush fails no attribute is sent, and
    // the pending flag survives a turn of the event loop.
    w.setBackdropEffect(BackdropEffect::Solid);
    EXPECT_TRUE(w.solidSwitchPendingForTesting());
    EXPECT_EQ(w.backdropState().surfaceMode, BackdropSurfaceMode::SolidOpaque);
    EXPECT_EQ(w.backdropState().reason, QStringLiteral("solid-requested"));
    EXPECT_EQ(sys.wm.attributes.size(), attributesBefore) << "nothing sent before the frame is shown";
    EXPECT_GE(states.size(), 1);
    QTest::qWait(0);
    EXPECT_TRUE(w.solidSwitchPendingForTesting());

    // Once flush succeeds, the next repaint completes the switch and sends backdrop type 1.
    sys.wm.flushResult = 0;
    w.update();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.solidSwitchPendingForTesting(); }));
    EXPECT_EQ(sys.wm.lastAttribute(platform::wm::kAttributeSystemBackdropType), 1u);

    // Back to Mica, then Mica again while a solid switch waits: the switch is dropped.
    w.setBackdropEffect(BackdropEffect::Mica);
    EXPECT_EQ(w.backdropState().surfaceMode, BackdropSurfaceMode::CompositedTransparent);
    sys.wm.flushResult = -1;
    w.setBackdropEffect(BackdropEffect::Solid);
    ASSERT_TRUE(w.solidSwitchPendingForTesting());
    // Asking for Mica while the switch waits cancels it and restores the composited state.
    w.setBackdropEffect(BackdropEffect::Mica);
    EXPECT_FALSE(w.solidSwitchPendingForTesting());
    EXPECT_EQ(w.backdropState().reason, QStringLiteral("dwm-system-backdrop-active"));

    QSignalSpy effects(&w, &Window::backdropEffectChanged);
    states.clear();
    // Setting the effect already in use emits neither signal.
    w.setBackdropEffect(BackdropEffect::Mica);
    EXPECT_EQ(effects.size(), 0);
    EXPECT_EQ(states.size(), 0);

    // A theme change re-sends the caption's dark flag.
    fluent::FluentThemeManager::instance().setTheme(fluent::Theme::Dark);
    // The dark flag follows the theme: 1 for Dark, 0 for Light.
    EXPECT_EQ(sys.wm.lastAttribute(platform::wm::kAttributeImmersiveDarkMode), 1u);
    fluent::FluentThemeManager::instance().setTheme(fluent::Theme::Light);
    EXPECT_EQ(sys.wm.lastAttribute(platform::wm::kAttributeImmersiveDarkMode), 0u);
}

}  // namespace
