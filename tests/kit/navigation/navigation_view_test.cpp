/*
 * Exercises NavigationView's display-mode choice, setter clamping, per-mode pane and content
 * rectangles, chrome slots and their ownership rules, animated transitions, light dismiss of a
 * floating pane, and its theme and backdrop painting. ViewFixture builds a shown view filling a
 * window, with animation off by default, and forces a layout so geometry can be read right after
 * each call. resolveDisplayMode, computeNavigationLayout and interpolateNavigationLayout are also
 * called directly with explicit inputs, without a widget.
 */
#include "kit/navigation/navigation_view.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QPointer>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTest>

#include "kit/navigation/stack_content_host.h"
#include "kit/windowing/backdrop_state.h"
#include "tests/kit/navigation/navigation_test_support.h"

using fluent::WidgetOwnership;
using fluent::navigation::NavigationView;
using DisplayMode = NavigationView::DisplayMode;
using ChromeSlot = NavigationView::ChromeSlot;
using Mode = fluent::MotionPolicy::Mode;
using namespace fluent::testing;
namespace nav = fluent::navigation;

namespace {

// A shown view filling a window of the given size, animations off unless asked.
struct ViewFixture {
    QWidget window;
    NavigationView* view;

    // Animation is set before the display mode, so the mode change already sees that setting;
    // ensureLayout runs after show, so geometry is final when the constructor returns.
    explicit ViewFixture(QSize size = {1000, 600}, DisplayMode mode = DisplayMode::Left, bool animate = false) {
        window.resize(size);
        view = new NavigationView(&window);
        view->setAnimationEnabled(animate);
        view->setDisplayMode(mode);
        view->setGeometry(QRect(QPoint(), size));
        window.show();
        view->ensureLayout();
    }

    // The first QPropertyAnimation found among the view's children, or null if there is none.
    QPropertyAnimation* animation() const { return view->findChild<QPropertyAnimation*>(); }
    // Polls for up to 5 s until layoutTransitionKind returns to 0, meaning no transition is
    // running.
    bool transitionEnded() {
        return QTest::qWaitFor([&] { return view->layoutTransitionKind() == 0; }, 5000);
    }
};

// A widget with a preferred height (or width) through its size hint only.
class Sized : public QWidget {
public:
    explicit Sized(QSize hint, QWidget* parent = nullptr) : QWidget(parent), m_hint(hint) {}
    QSize sizeHint() const override { return m_hint; }

private:
    QSize m_hint;
};

}  // namespace

// With a size hint of 800, a compact threshold of 640 and an expanded threshold of 1008, Auto
// gives Left from 1008 up, LeftCompact from 640 to 1007 and LeftMinimal below 640. A fixed mode
// such as Top comes back unchanged at any width.
TEST(NavigationView, AutoModeWidthTable) {
    const struct {
        int width;
        DisplayMode mode;
    } cases[] = {{1008, DisplayMode::Left},
                 {1007, DisplayMode::LeftCompact},
                 {640, DisplayMode::LeftCompact},
                 {639, DisplayMode::LeftMinimal},
                 {0, DisplayMode::LeftCompact}};  // a view without width uses its size hint, 800
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(nav::detail::resolveDisplayMode(DisplayMode::Auto, c.width, 800, 640, 1008), c.mode);
        if (c.width < 320) continue;  // below the view's minimum size
        // A real view with its default thresholds lands on the same modes, both as the effective
        // mode and in its layout snapshot.
        NavigationView view;
        view.resize(c.width, 600);
        EXPECT_EQ(view.effectiveDisplayMode(), c.mode);
        view.ensureLayout();
        EXPECT_EQ(view.currentLayout().mode, c.mode);
    }
    EXPECT_EQ(nav::detail::resolveDisplayMode(DisplayMode::Top, 200, 800, 640, 1008), DisplayMode::Top);
}

// Setters clamp instead of rejecting, and their signals carry the clamped value. The compact
// threshold stays below the expanded one (2000 becomes 1007), and the expanded one stays above
// compact (0 becomes 641). The top bar is at least 40 px, the compact pane 1 to 320 px, and the
// expanded pane at least 320 px.
TEST(NavigationView, SettersClampAndReportTheStoredValue) {
    NavigationView view;
    EXPECT_EQ(view.sizeHint(), QSize(800, 600));
    EXPECT_EQ(view.minimumSizeHint(), QSize(320, 240));
    EXPECT_EQ(view.minimumSize(), QSize(320, 240));

    QSignalSpy compactSpy(&view, &NavigationView::compactModeThresholdWidthChanged);
    view.setCompactModeThresholdWidth(2000);
    EXPECT_EQ(view.compactModeThresholdWidth(), 1007);
    ASSERT_EQ(compactSpy.count(), 1);
    EXPECT_EQ(compactSpy.at(0).at(0).toInt(), 1007);
    // Puts the compact threshold back to 640 before the expanded threshold is clamped against it.
    view.setCompactModeThresholdWidth(640);

    view.setExpandedModeThresholdWidth(0);
    EXPECT_EQ(view.expandedModeThresholdWidth(), 641);
    view.setTopBarHeight(10);
    EXPECT_EQ(view.topBarHeight(), 40);
    QSignalSpy paneSpy(&view, &NavigationView::compactPaneWidthChanged);
    view.setCompactPaneWidth(0);
    EXPECT_EQ(view.compactPaneWidth(), 1);
    view.setCompactPaneWidth(1000);
    EXPECT_EQ(view.compactPaneWidth(), 320);
    view.setExpandedPaneWidth(10);
    EXPECT_EQ(view.expandedPaneWidth(), 320);
    // Clamping 0 to 1 and 1000 to 320 each changed the compact width; setExpandedPaneWidth adds
    // nothing to this spy.
    EXPECT_EQ(paneSpy.count(), 2);
}

// At 1000 x 600 an open pane is 320 px wide and the closed rail 48 px. Left docks the pane and
// pushes content right. LeftCompact floats the open pane over content that keeps its 48 px offset.
// LeftMinimal floats it over full-width content and has no pane when closed. Top is a 48 px bar
// above the content.
TEST(NavigationView, LayoutRectanglesPerMode) {
    const struct {
        DisplayMode mode;
        bool open;
        QRect pane;
        QRect content;
        bool floating;
    } cases[] = {
        {DisplayMode::Left, true, {0, 0, 320, 600}, {320, 0, 680, 600}, false},
        {DisplayMode::Left, false, {0, 0, 48, 600}, {48, 0, 952, 600}, false},
        {DisplayMode::LeftCompact, true, {0, 0, 320, 600}, {48, 0, 952, 600}, true},
        {DisplayMode::LeftCompact, false, {0, 0, 48, 600}, {48, 0, 952, 600}, false},
        {DisplayMode::LeftMinimal, true, {0, 0, 320, 600}, {0, 0, 1000, 600}, true},
        {DisplayMode::LeftMinimal, false, QRect(), {0, 0, 1000, 600}, false},
        {DisplayMode::Top, true, {0, 0, 1000, 48}, {0, 48, 1000, 552}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.mode) << " open " << c.open);
        ViewFixture f({1000, 600}, c.mode);
        f.view->setPaneOpen(c.open);
        const NavigationView::LayoutSnapshot l = f.view->currentLayout();
        EXPECT_EQ(l.pane, c.pane);
        EXPECT_EQ(l.content, c.content);
        // The content host's real geometry must match the snapshot, not only the computed layout.
        EXPECT_EQ(f.view->contentHost()->geometry(), c.content);
        EXPECT_EQ(f.view->isPaneFloating(), c.floating);
    }
}

TEST(NavigationView, ChromeRectangles) {
    // A 60-px header in a 40-px pane takes it all.
    nav::detail::NavigationLayoutInput squeezed;
    squeezed.headerExtent = 60;
    squeezed.mainExtent = 0;
    squeezed.footerExtent = 20;
    // The header is clipped to the 40 px height available and squeezes main and footer to zero;
    // its width is 320, the pane width, not the 400 px bounds.
    const auto tight = nav::detail::computeNavigationLayout(QRect(0, 0, 400, 40), squeezed);
    EXPECT_EQ(tight.header, QRect(0, 0, 320, 40));
    EXPECT_EQ(tight.main.height(), 0);
    EXPECT_EQ(tight.footer.height(), 0);

    ViewFixture f;
    auto* header = new Sized({10, 60});
    auto* main = new Sized({10, 10});
    auto* footer = new QWidget;
    footer->setMinimumHeight(30);
    ASSERT_TRUE(f.view->setChromeWidget(ChromeSlot::Header, header, WidgetOwnership::Owned, true));
    f.view->setMainChromeWidget(main);
    ASSERT_TRUE(f.view->setChromeWidget(ChromeSlot::Footer, footer, WidgetOwnership::Owned, true));
    // The header height comes from its size hint (60) and the footer's from its minimum (30). Main
    // gets the rest, 600 - 60 - 30 = 510, starting at y = 60.
    EXPECT_EQ(header->geometry(), QRect(0, 0, 320, 60));
    EXPECT_EQ(main->geometry(), QRect(0, 60, 320, 510));
    EXPECT_EQ(footer->geometry(), QRect(0, 570, 320, 30));

    // Top bar: header and footer at their widths, main in what is left.
    f.view->setDisplayMode(DisplayMode::Top);
    // In the 48 px bar each chrome widget takes its size-hint width: the header is 10 px at x = 0,
    // with main right after it.
    EXPECT_EQ(header->geometry(), QRect(0, 0, 10, 48));
    EXPECT_EQ(main->geometry(), QRect(10, 0, 10, 48));
    EXPECT_FALSE(footer->isVisible());  // no width of its own in a bar
    auto* wide = new QWidget;           // no width of its own: fills the gap
    f.view->setMainChromeWidget(wide);
    // A main widget with no width hint spreads over the remaining 1000 - 10 = 990 px.
    EXPECT_EQ(wide->geometry(), QRect(10, 0, 990, 48));
}

// In Auto mode, a resize that switches the effective mode opens or closes the pane without
// paneOpenChanged. effectiveDisplayModeChanged fires once per switch: to Left at 1200 px, then
// back to LeftCompact at 800 px.
TEST(NavigationView, AutoModeOpensAndClosesThePaneSilently) {
    ViewFixture f({800, 600}, DisplayMode::Auto);
    // The first layout leaves the pane as it was.
    EXPECT_TRUE(f.view->isPaneOpen());
    f.view->setPaneOpen(false);
    QSignalSpy openSpy(f.view, &NavigationView::paneOpenChanged);
    QSignalSpy modeSpy(f.view, &NavigationView::effectiveDisplayModeChanged);

    f.window.resize(1200, 600);
    f.view->resize(1200, 600);
    EXPECT_TRUE(f.view->isPaneOpen());
    EXPECT_EQ(f.view->currentLayout().pane.width(), 320);
    f.view->resize(800, 600);
    EXPECT_FALSE(f.view->isPaneOpen());
    EXPECT_EQ(openSpy.count(), 0);
    ASSERT_EQ(modeSpy.count(), 2);
    EXPECT_EQ(modeSpy.at(1).at(0).value<DisplayMode>(), DisplayMode::LeftCompact);
}

TEST(NavigationView, AnimatedLayoutTransitions) {
    // MotionMode puts the policy back to Full when it goes out of scope.
    MotionMode motion(Mode::Full);
    ViewFixture f({1000, 600}, DisplayMode::Left, true);
    const QRect open = f.view->contentHost()->geometry();

    f.view->setPaneOpen(false);
    // Closing the pane reports kind 2, the mode switch below reports kind 1, and 0 means idle. The
    // running animation lasts 250 ms.
    EXPECT_EQ(f.view->layoutTransitionKind(), 2);
    EXPECT_EQ(f.animation()->state(), QAbstractAnimation::Running);
    EXPECT_EQ(f.animation()->duration(), 250);
    EXPECT_EQ(f.view->contentHost()->geometry(), open);  // starts where it was
    ASSERT_TRUE(f.transitionEnded());
    EXPECT_EQ(f.view->contentHost()->geometry(), QRect(48, 0, 952, 600));

    f.view->setDisplayMode(DisplayMode::Top);
    EXPECT_EQ(f.view->layoutTransitionKind(), 1);
    // Switching animations off ends the transition in place.
    f.view->setAnimationEnabled(false);
    EXPECT_EQ(f.view->layoutTransitionKind(), 0);
    EXPECT_EQ(f.view->contentHost()->geometry(), QRect(0, 48, 1000, 552));

    // Resizing never animates.
    f.view->setAnimationEnabled(true);
    f.view->resize(900, 600);
    EXPECT_EQ(f.view->layoutTransitionKind(), 0);

    // Progress set from outside while idle changes nothing.
    const QRect before = f.view->contentHost()->geometry();
    f.view->setLayoutTransitionProgress(0.3);
    EXPECT_EQ(f.view->contentHost()->geometry(), before);
}

TEST(NavigationView, DisabledMotionSwitchesAtOnce) {
    // With motion disabled, setAnimationEnabled(true) in the fixture has no effect, and the closed
    // layout applies at once.
    MotionMode motion(Mode::Disabled);
    ViewFixture f({1000, 600}, DisplayMode::Left, true);
    f.view->setPaneOpen(false);
    EXPECT_EQ(f.view->layoutTransitionKind(), 0);
    EXPECT_EQ(f.view->contentHost()->geometry(), QRect(48, 0, 952, 600));
}

// Kind 2 interpolates each rect linearly: at 0.5 the pane width is 320 + (48 - 320) * 0.5 = 184,
// so content starts at 184 with width 816. Kind 1 slides the top bar in from above: at 0.25 it
// sits at y = -48 * (1 - 0.25) = -36, and the result already carries the target mode.
TEST(NavigationView, InterpolatedLayouts) {
    NavigationView::LayoutSnapshot from;
    from.bounds = QRect(0, 0, 1000, 600);
    from.pane = QRect(0, 0, 320, 600);
    from.content = QRect(320, 0, 680, 600);
    NavigationView::LayoutSnapshot to = from;
    to.pane = QRect(0, 0, 48, 600);
    to.content = QRect(48, 0, 952, 600);
    const auto half = nav::detail::interpolateNavigationLayout(from, to, 2, 0.5);
    EXPECT_EQ(half.pane, QRect(0, 0, 184, 600));
    EXPECT_EQ(half.content, QRect(184, 0, 816, 600));

    NavigationView::LayoutSnapshot top;
    top.bounds = from.bounds;
    top.mode = DisplayMode::Top;
    top.pane = QRect(0, 0, 1000, 48);
    top.content = QRect(0, 48, 1000, 552);
    const auto sliding = nav::detail::interpolateNavigationLayout(from, top, 1, 0.25);
    EXPECT_EQ(sliding.pane, QRect(0, -36, 1000, 48));
    EXPECT_EQ(sliding.mode, DisplayMode::Top);
}

// Runs once for each way to dismiss: a click beside the pane, Escape in another window, and Escape
// on the overlay. In LeftCompact at 800 px the open pane floats in a flyout overlay, the chrome
// widget carries fluentNavPaneFloating, and an application event filter is installed. Each way
// closes the pane with exactly one paneOpenChanged(false) and removes the property and the filter,
// and a further Escape emits nothing.
TEST(NavigationView, LightDismissClosesAFloatingPaneOnce) {
    enum class Way { ClickBeside, EscapeElsewhere, EscapeOnOverlay };
    for (const Way way : {Way::ClickBeside, Way::EscapeElsewhere, Way::EscapeOnOverlay}) {
        SCOPED_TRACE(static_cast<int>(way));
        ViewFixture f({800, 600}, DisplayMode::LeftCompact);
        QPointer<QWidget> sidebar = new QWidget;
        f.view->setMainChromeWidget(sidebar);
        QWidget* flyout = f.view->paneFlyoutOverlayForTesting();
        ASSERT_NE(flyout, nullptr);
        EXPECT_TRUE(flyout->isVisible());
        EXPECT_TRUE(sidebar->property("fluentNavPaneFloating").toBool());
        QWidget* frame = f.view->contentFrameOverlayForTesting();
        EXPECT_TRUE(!frame || !frame->isVisible());
        EXPECT_TRUE(f.view->applicationFilterInstalledForTesting());

        QSignalSpy openSpy(f.view, &NavigationView::paneOpenChanged);
        // x = 200 lies inside the 320 px pane, so the click must not dismiss it.
        QTest::mouseClick(flyout, Qt::LeftButton, {}, QPoint(200, 300));  // on the pane itself
        EXPECT_EQ(openSpy.count(), 0);

        QWidget elsewhere;
        switch (way) {
            case Way::ClickBeside:
                // x = 600 is right of the 320 px pane, on the overlay beside it.
                QTest::mouseClick(flyout, Qt::LeftButton, {}, QPoint(600, 300));
                break;
            case Way::EscapeElsewhere:
                elsewhere.show();
                // Escape in an unrelated top-level window still dismisses the pane while the
                // application filter is installed.
                QTest::keyClick(&elsewhere, Qt::Key_Escape);
                break;
            case Way::EscapeOnOverlay:
                QTest::keyClick(flyout, Qt::Key_Escape);
                break;
        }
        ASSERT_EQ(openSpy.count(), 1);
        EXPECT_FALSE(openSpy.at(0).at(0).toBool());
        EXPECT_FALSE(flyout->isVisible());
        EXPECT_FALSE(sidebar->property("fluentNavPaneFloating").toBool());
        EXPECT_FALSE(f.view->applicationFilterInstalledForTesting());
        QTest::keyClick(&elsewhere, Qt::Key_Escape);
        EXPECT_EQ(openSpy.count(), 1);
    }
}

// In docked Left mode, Escape changes nothing and no flyout exists. Instead the content frame
// overlay covers the content area (320, 0, 680, 600), and the host reports an 8 px corner radius.
TEST(NavigationView, EscapeLeavesADockedPaneOpen) {
    ViewFixture f({1000, 600}, DisplayMode::Left);
    QSignalSpy openSpy(f.view, &NavigationView::paneOpenChanged);
    QTest::keyClick(&f.window, Qt::Key_Escape);
    EXPECT_EQ(openSpy.count(), 0);
    EXPECT_EQ(f.view->paneFlyoutOverlayForTesting(), nullptr);
    QWidget* frame = f.view->contentFrameOverlayForTesting();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->geometry(), QRect(320, 0, 680, 600));
    EXPECT_EQ(f.view->contentHost()->frameCornerRadius(), 8.0);
}

// Setting a slot's current widget again only updates its ownership and emits nothing. A slot
// refuses a widget held by another slot, the content host, the view and the view's window. An
// Owned widget replaced through setMainChromeWidget is hidden and deleted by deferred deletion.
TEST(NavigationView, ChromeSlotRefusalsAndReplacement) {
    ViewFixture f;
    QPointer<QWidget> first = new QWidget;
    f.view->setMainChromeWidget(first);
    QSignalSpy mainSpy(f.view, &NavigationView::mainChromeWidgetChanged);

    // The same widget again only changes its ownership.
    EXPECT_TRUE(f.view->setChromeWidget(ChromeSlot::Main, first, WidgetOwnership::Borrowed, false));
    EXPECT_EQ(f.view->chromeOwnership(ChromeSlot::Main), WidgetOwnership::Borrowed);
    EXPECT_EQ(mainSpy.count(), 0);
    // Back to Owned, so the replacement below deletes it.
    f.view->setChromeWidget(ChromeSlot::Main, first, WidgetOwnership::Owned, false);

    EXPECT_FALSE(f.view->setChromeWidget(ChromeSlot::Header, first, WidgetOwnership::Owned, true));
    EXPECT_FALSE(f.view->setChromeWidget(ChromeSlot::Header, f.view->contentHost(), WidgetOwnership::Owned, true));
    EXPECT_FALSE(f.view->setChromeWidget(ChromeSlot::Header, f.view, WidgetOwnership::Owned, true));
    EXPECT_FALSE(f.view->setChromeWidget(ChromeSlot::Header, &f.window, WidgetOwnership::Owned, true));
    EXPECT_EQ(f.view->headerChromeWidget(), nullptr);

    // An Owned widget replaced through the main-slot setter is deleted, not leaked.
    QPointer<QWidget> second = new QWidget;
    f.view->setMainChromeWidget(second);
    ASSERT_EQ(mainSpy.count(), 1);
    EXPECT_EQ(mainSpy.at(0).at(0).value<QWidget*>(), second.data());
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->isVisible());
    // Deferred deletes are flushed explicitly; until then the QPointer still holds the widget.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);

    // Without disposal the replaced widget is handed back detached.
    QPointer<QWidget> third = new QWidget;
    EXPECT_TRUE(f.view->setChromeWidget(ChromeSlot::Main, third, WidgetOwnership::Owned, false));
    ASSERT_TRUE(second);
    // Without disposal the replaced widget comes back with no parent, and the caller must delete
    // it.
    EXPECT_EQ(second->parent(), nullptr);
    delete second.data();

    // Disposal gives a Reparented widget back to its parent.
    QWidget home;
    QPointer<QWidget> guest = new QWidget(&home);
    EXPECT_TRUE(f.view->setChromeWidget(ChromeSlot::Footer, guest, WidgetOwnership::Reparented, true));
    EXPECT_EQ(guest->parent(), f.view);
    // Clearing the slot with disposal returns the Reparented widget to home and leaves the slot
    // empty.
    EXPECT_TRUE(f.view->setChromeWidget(ChromeSlot::Footer, nullptr, WidgetOwnership::Owned, true));
    EXPECT_EQ(guest->parent(), &home);
    EXPECT_EQ(f.view->footerChromeWidget(), nullptr);
}

// Deleting a chrome widget from outside empties its slot, emits headerChromeWidgetChanged(nullptr)
// and relays the pane out, so main moves from y = 60 to the full 600 px height at y = 0.
TEST(NavigationView, DestroyedChromeWidgetEmptiesItsSlot) {
    ViewFixture f;
    auto* header = new Sized({10, 60});
    f.view->setChromeWidget(ChromeSlot::Header, header, WidgetOwnership::Owned, true);
    auto* main = new QWidget;
    f.view->setMainChromeWidget(main);
    EXPECT_EQ(main->y(), 60);

    QSignalSpy headerSpy(f.view, &NavigationView::headerChromeWidgetChanged);
    delete header;
    ASSERT_EQ(headerSpy.count(), 1);
    EXPECT_EQ(headerSpy.at(0).at(0).value<QWidget*>(), nullptr);
    EXPECT_EQ(f.view->headerChromeWidget(), nullptr);
    EXPECT_EQ(main->geometry(), QRect(0, 0, 320, 600));
}

// When the view is destroyed, a Borrowed widget is left parentless with fluentNavPaneFloating
// cleared, a Reparented one returns to home, and an Owned one is deleted. LeftMinimal at 800 px
// starts open and floating, so the property is set before destruction.
TEST(NavigationView, ReleasesChromeWidgetsByOwnershipOnDestruction) {
    QWidget home;
    QPointer<QWidget> borrowed = new QWidget;
    QPointer<QWidget> reparented = new QWidget(&home);
    QPointer<QWidget> owned = new QWidget;
    {
        ViewFixture f({800, 600}, DisplayMode::LeftMinimal);  // open and floating
        f.view->setChromeWidget(ChromeSlot::Header, borrowed, WidgetOwnership::Borrowed, true);
        f.view->setChromeWidget(ChromeSlot::Main, reparented, WidgetOwnership::Reparented, true);
        f.view->setChromeWidget(ChromeSlot::Footer, owned, WidgetOwnership::Owned, true);
        EXPECT_TRUE(borrowed->property("fluentNavPaneFloating").toBool());
    }
    ASSERT_TRUE(borrowed);
    EXPECT_EQ(borrowed->parent(), nullptr);
    EXPECT_FALSE(borrowed->property("fluentNavPaneFloating").toBool());
    ASSERT_TRUE(reparented);
    EXPECT_EQ(reparented->parent(), &home);
    EXPECT_FALSE(owned);
    // The borrowed widget was never the view's to delete, so it is freed here.
    delete borrowed.data();
}

// In a 300 px tall Top view the 48 px bar ends at row 47, whose divider colour must differ from
// the row above. Top mode has no shown content frame overlay.
TEST(NavigationView, TopBarDividerLine) {
    ViewFixture f({600, 300}, DisplayMode::Top);
    const QImage image = f.view->grab().toImage();
    const QColor above = image.pixelColor(300, 46);
    const QColor line = image.pixelColor(300, 47);
    EXPECT_NE(above, line);
    QWidget* frame = f.view->contentFrameOverlayForTesting();
    EXPECT_TRUE(!frame || !frame->isVisible());
}

// Both the view and its content host report the Pane role.
TEST(NavigationView, ViewAndContentHostArePanes) {
    NavigationView view;
    for (QObject* object : {static_cast<QObject*>(&view), static_cast<QObject*>(view.contentHost())}) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), QAccessible::Pane);
    }
}

// With a composited transparent backdrop, the view renders over a red-filled image with
// DrawChildren only. The corner just right of the 200 px pane at the top and the pane area come
// out with alpha 0, so the view clears them rather than leaving the red. The frame interior is the
// theme's bgLayerOverlay.
TEST(NavigationView, ContentFrameCornerShowsTheBackdropThrough) {
    QWidget window;
    window.setAttribute(Qt::WA_TranslucentBackground);
    fluent::windowing::BackdropState state;
    state.surfaceMode = fluent::windowing::BackdropSurfaceMode::CompositedTransparent;
    fluent::windowing::setWindowBackdropState(&window, state);
    window.resize(600, 400);
    auto* view = new NavigationView(&window);
    view->setAnimationEnabled(false);
    view->setDisplayMode(DisplayMode::Left);
    view->setExpandedPaneWidth(200);
    view->setGeometry(0, 0, 600, 400);
    window.show();
    view->ensureLayout();

    QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(255, 0, 0));
    view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(image.pixelColor(200, 0).alpha(), 0);    // outside the rounded corner
    EXPECT_EQ(image.pixelColor(100, 100).alpha(), 0);  // the pane lets the backdrop through
    EXPECT_EQ(image.pixelColor(400, 200), view->themeColors().bgLayerOverlay);
}

// ThemeSwitch returns to Light at scope end. The frame fill tracks bgLayerOverlay in both themes.
// A page inserted and made current in the host is sized to the content area, 900 - 320 wide beside
// the docked pane and 500 high.
TEST(NavigationView, ThemeSwitchReachesTheFrameSurface) {
    ViewFixture f;
    EXPECT_EQ(f.view->contentHost()->frameFillColor(), f.view->themeColors().bgLayerOverlay);
    const QColor light = f.view->contentHost()->frameFillColor();
    ThemeSwitch dark(fluent::Theme::Dark);
    EXPECT_NE(f.view->contentHost()->frameFillColor(), light);
    EXPECT_EQ(f.view->contentHost()->frameFillColor(), f.view->themeColors().bgLayerOverlay);

    // The shown page follows the content area's size.
    auto* page = new QWidget;
    f.view->contentHost()->insertPage(0, page);
    f.view->contentHost()->setCurrentIndex(0, 0, false);
    f.view->resize(900, 500);
    EXPECT_EQ(page->size(), QSize(900 - 320, 500));
}
