// Drawer view: geometry, the open/close signal sequences, light dismiss, the
// edge strip and drag positions, losing the host, focus hand-back, content
// ownership, and its accessible.

#include "kit/collections/drawer_view.h"

#include <gtest/gtest.h>

#include <QAccessibleActionInterface>
#include <QApplication>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "kit/core/motion_policy.h"
#include "kit/overlay/overlay_coordinator.h"
#include "tests/kit/accessibility/event_recorder.h"

using fluent::MotionPolicy;
using fluent::WidgetOwnership;
using fluent::collections::DrawerView;
using fluent::testing::EventRecorder;
using Edge = DrawerView::DrawerEdge;

namespace {

// Shared setup for every test: a 600x400 window with a button at (400, 300, 100, 30) and a drawer
// parented to the window, whose lifecycle signals are recorded by name, in emission order, into
// log.
struct DrawerFixture : ::testing::Test {
    // The window owns the button and the drawer, so resetting it in TearDown destroys both.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QPushButton* button = nullptr;
    // A QPointer is used so TearDown can check that destroying the window also destroyed the
    // drawer; it also stays valid in tests that delete the drawer themselves.
    QPointer<DrawerView> drawer;
    QStringList log;

    void SetUp() override {
        window->resize(600, 400);
        button = new QPushButton(QStringLiteral("Behind"), window.get());
        button->setGeometry(400, 300, 100, 30);
        drawer = new DrawerView(window.get());
        // With animation off, open() and close() finish before returning, which is what lets the
        // tests compare log right after each call.
        drawer->setAnimationEnabled(false);
        window->show();
        QObject::connect(drawer, &DrawerView::aboutToShow, [this] { log << "aboutToShow"; });
        QObject::connect(drawer, &DrawerView::aboutToHide, [this] { log << "aboutToHide"; });
        QObject::connect(drawer, &DrawerView::isOpenChanged,
                         [this](bool open) { log << (open ? "isOpenChanged(true)" : "isOpenChanged(false)"); });
        QObject::connect(drawer, &DrawerView::opened, [this] { log << "opened"; });
        QObject::connect(drawer, &DrawerView::closed, [this] { log << "closed"; });
    }
    void TearDown() override {
        window.reset();
        // The drawer is a child of the window, so the reset above must have deleted it and nulled
        // this pointer.
        EXPECT_TRUE(drawer.isNull());
    }
    // Maps window coordinates to global ones, for the drawer queries that take global points.
    QPoint global(int x, int y) const { return window->mapToGlobal(QPoint(x, y)); }
    // The press, move and release helpers send mouse events to the window at window coordinates,
    // not to the drawer.
    void press(int x, int y) { QTest::mousePress(window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(x, y)); }
    void move(int x, int y) { QTest::mouseMove(window.get(), QPoint(x, y)); }
    void release(int x, int y) { QTest::mouseRelease(window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(x, y)); }
};

TEST_F(DrawerFixture, GeometryFollowsEdgeLengthMarginsAndPosition) {
    EXPECT_EQ(drawer->size(), QSize(320, 480)) << "a fresh drawer takes its size hint";
    EXPECT_EQ(drawer->parentWidget(), window.get());

    struct Case {
        Edge edge;
        int length;
        QMargins margins;
        double position;
        QRect expected;
    };
    // Each case is set in full before checking, so no case depends on the one before it. The right
    // edge at 0.5 shows 160 of 320 px, so x = 600 - 160 = 440. Top with margins (10, 20, 30, 40)
    // gives width 600 - 10 - 30 = 560 at (10, 20). Bottom at 0.25 shows 25 px, so y = 400 - 25 =
    // 375.
    const Case cases[] = {
        {Edge::Left, 320, {}, 1.0, QRect(0, 0, 320, 400)},
        {Edge::Left, 320, {0, 0, 400, 0}, 1.0, QRect(0, 0, 200, 400)},  // 200 px available
        {Edge::Left, 320, {}, 0.0, QRect(-320, 0, 320, 400)},           // just outside
        {Edge::Right, 320, {}, 0.5, QRect(440, 0, 320, 400)},           // 160 px inside
        {Edge::Top, 100, {10, 20, 30, 40}, 1.0, QRect(10, 20, 560, 100)},
        {Edge::Bottom, 100, {}, 0.25, QRect(0, 375, 600, 100)},
        {Edge::Left, 0, {}, 1.0, QRect(0, 0, 1, 400)},                        // length stored as 1
        {Edge::Left, 320, {900, 900, 900, 900}, 1.0, QRect(599, 399, 1, 1)},  // one pixel left
    };
    for (const Case& c : cases) {
        drawer->setEdge(c.edge);
        drawer->setDrawerLength(c.length);
        drawer->setAvailableMargins(c.margins);
        drawer->setPosition(c.position);
        EXPECT_EQ(drawer->geometry(), c.expected) << int(c.edge) << " " << c.length << " " << c.position;
    }
    drawer->setDrawerLength(0);
    EXPECT_EQ(drawer->drawerLength(), 1);
    // Negative margins are expected to be clamped to zero, while positive ones are kept.
    drawer->setAvailableMargins({-5, 3, -1, 0});
    EXPECT_EQ(drawer->availableMargins(), QMargins(0, 3, 0, 0));

    drawer->setEdge(Edge::Right);
    drawer->setDrawerLength(320);
    drawer->setAvailableMargins({});
    drawer->setPosition(0.5);
    QSignalSpy moved(drawer.data(), &DrawerView::positionChanged);
    const QRect before = drawer->geometry();
    // A change this small is expected to emit no positionChanged and leave the geometry unchanged.
    drawer->setPosition(0.50005);
    EXPECT_EQ(moved.count(), 0);
    EXPECT_EQ(drawer->geometry(), before);
    // NaN is expected to be stored as 0.0, the closed position.
    drawer->setPosition(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(drawer->position(), 0.0);
}

TEST_F(DrawerFixture, RoundedOuterCornersDecideWhatIsInside) {
    drawer->setEdge(Edge::Bottom);
    drawer->setDrawerLength(40);
    // The test expects a radius of 100 on a 40 px drawer to act as 20, half the drawer's length,
    // going by the r=20 note below.
    drawer->setOuterCornerRadius(100);
    drawer->setPosition(1.0);
    const QRect g = drawer->geometry();
    ASSERT_EQ(g, QRect(0, 360, 600, 40));
    // (1, 1) is about 26.9 px from the corner circle's center at (20, 20), which is more than 20,
    // so it falls outside; at x = 20 the edge is straight, so (20, 1) is inside.
    EXPECT_FALSE(drawer->containsGlobalPoint(global(g.left() + 1, g.top() + 1))) << "top corners are round (r=20)";
    EXPECT_TRUE(drawer->containsGlobalPoint(global(g.left() + 20, g.top() + 1)));
    EXPECT_TRUE(drawer->containsGlobalPoint(global(g.left() + 1, g.bottom()))) << "bottom corners are square";
    drawer->setOuterCornerRadius(0);
    EXPECT_TRUE(drawer->containsGlobalPoint(global(g.left(), g.top())));
    // One pixel above the drawer's top edge is outside the drawer whatever the radius.
    EXPECT_FALSE(drawer->containsGlobalPoint(global(g.left(), g.top() - 1)));
}

TEST_F(DrawerFixture, OpenAndCloseWithoutAnimationAreSynchronous) {
    // Called before anything else, so log stays empty only if closing an already hidden drawer
    // emits nothing.
    drawer->close();
    EXPECT_TRUE(log.isEmpty()) << "closing a hidden drawer does nothing";
    drawer->open();
    EXPECT_EQ(log.join(" ").toStdString(), std::string("aboutToShow isOpenChanged(true) opened"));
    EXPECT_TRUE(drawer->isVisible());
    EXPECT_TRUE(drawer->isOpen());
    // Once fully open, the widget's geometry matches drawerRect().
    EXPECT_EQ(drawer->geometry(), drawer->drawerRect());
    log.clear();
    drawer->open();
    EXPECT_TRUE(log.isEmpty()) << "open on an open drawer does nothing";
    drawer->setIsOpen(false);
    EXPECT_EQ(log.join(" ").toStdString(), std::string("aboutToHide isOpenChanged(false) closed"));
    EXPECT_FALSE(drawer->isVisible());
    // After closing, the coordinator holds no scrim.
    EXPECT_EQ(drawer->coordinatorForTesting()->scrim(), nullptr);
}

TEST_F(DrawerFixture, AnimatedOpeningCompletesWhenTheSlideEndsOrAnimationIsTurnedOff) {
    drawer->setAnimationEnabled(true);
    drawer->open();
    QPropertyAnimation* a = drawer->positionAnimationForTesting();
    // With animation on, open() emits only aboutToShow; isOpenChanged and opened wait for the
    // slide to finish.
    ASSERT_EQ(a->state(), QAbstractAnimation::Running);
    EXPECT_EQ(log.join(" ").toStdString(), std::string("aboutToShow"));
    EXPECT_FALSE(drawer->isOpen());
    // The animation is moved by hand, so the test does not depend on timers.
    a->setCurrentTime(a->duration() / 2);
    EXPECT_GT(drawer->position(), 0.0);
    EXPECT_LT(drawer->position(), 1.0);
    ASSERT_NE(drawer->coordinatorForTesting()->scrim(), nullptr);
    EXPECT_DOUBLE_EQ(drawer->coordinatorForTesting()->scrim()->progress(), drawer->position())
        << "the smoke fades with the slide";
    // Moving to the animation's full duration completes the opening, and the remaining signals
    // follow in order.
    a->setCurrentTime(a->duration());
    EXPECT_EQ(log.join(" ").toStdString(), std::string("aboutToShow isOpenChanged(true) opened"));

    log.clear();
    drawer->close();
    ASSERT_EQ(a->state(), QAbstractAnimation::Running);
    // Turning animation off in the middle of a closing slide is expected to finish the close at
    // once, with the full signal sequence.
    drawer->setAnimationEnabled(false);
    EXPECT_EQ(log.join(" ").toStdString(), std::string("aboutToHide isOpenChanged(false) closed"));
    EXPECT_FALSE(drawer->isVisible());
}

TEST_F(DrawerFixture, PressOutsideClosesAndStillReachesItsTarget) {
    // Without modality or dim, a press outside the drawer closes it and also reaches the widget
    // underneath.
    drawer->setModal(false);
    drawer->setDim(false);
    drawer->open();
    QSignalSpy pressed(button, &QPushButton::pressed);
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_FALSE(drawer->isOpen());
    EXPECT_EQ(pressed.count(), 1) << "a non-modal drawer lets the press through";
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));

    drawer->setModal(true);
    drawer->open();
    {
        fluent::overlay::OverlayScrim* scrim = drawer->coordinatorForTesting()->scrim();
        ASSERT_NE(scrim, nullptr);
        // A modal drawer shows a scrim that covers the whole window; presses go to the scrim
        // instead of the widgets below it.
        EXPECT_EQ(scrim->geometry(), window->rect());
        QTest::mousePress(scrim, Qt::LeftButton, Qt::NoModifier, QPoint(500, 310));
        EXPECT_FALSE(drawer->isOpen());
        // The count is still 1 from the earlier non-modal press.
        EXPECT_EQ(pressed.count(), 1) << "a modal scrim keeps the press";
    }

    drawer->setClosePolicy(DrawerView::NoAutoClose);
    drawer->open();
    // (500, 200) lies outside the drawer, which spans x 0 to 319; with NoAutoClose the drawer must
    // stay open.
    press(500, 200);
    release(500, 200);
    EXPECT_TRUE(drawer->isOpen());
}

TEST_F(DrawerFixture, EscapeClosesFromAnyWidgetOfTheWindowAndIsSwallowed) {
    drawer->open();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent returning true means the Escape press was consumed while the default close policy
    // was in force.
    EXPECT_TRUE(QApplication::sendEvent(button, &escape));
    EXPECT_FALSE(drawer->isOpen());

    // Dropping CloseOnEscape from the policy lets Escape reach the button unhandled.
    drawer->setClosePolicy(DrawerView::CloseOnPressOutside);
    drawer->open();
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(button, &again);
    EXPECT_TRUE(drawer->isOpen()) << "without CloseOnEscape the key passes through";
}

TEST_F(DrawerFixture, EdgeStripStartsAnOpeningDragExceptOnTheResizeBorder) {
    struct Case {
        int border;
        int x;
        bool starts;
    };
    // With no resize border, the strip covers x 0 to 23 and 24 falls outside it. With an 8 px
    // border, x 7 lies on the border and is refused, while 8 still starts a drag.
    for (const Case& c :
         {Case{0, 23, true}, Case{0, 24, false}, Case{0, 0, true}, Case{8, 7, false}, Case{8, 8, true}}) {
        window->setProperty("fluentWindowResizeBorderWidth", c.border);
        EXPECT_EQ(drawer->isInOpenDragZone(global(c.x, 200)), c.starts) << c.border << " " << c.x;
    }
    window->setProperty("fluentWindowResizeBorderWidth", 0);
    // Pressing in the strip starts a drag and shows the drawer, but so far only aboutToShow is
    // emitted.
    press(10, 200);
    EXPECT_TRUE(drawer->isDraggingForTesting());
    EXPECT_TRUE(drawer->isVisible());
    EXPECT_EQ(log.join(" ").toStdString(), std::string("aboutToShow"));
    move(10 + 200, 200);
    // Dragging 200 px of a 320 px drawer gives position 200 / 320 = 0.625.
    EXPECT_DOUBLE_EQ(drawer->position(), 200.0 / 320.0);
    release(210, 200);
    EXPECT_TRUE(drawer->isOpen());
    EXPECT_EQ(log.join(" ").toStdString(), std::string("aboutToShow isOpenChanged(true) opened"));
}

TEST_F(DrawerFixture, DraggingTheOpenDrawerSettlesByHalfway) {
    drawer->setModal(false);
    drawer->setDim(false);
    drawer->open();
    struct Case {
        int travel;
        double position;
        bool staysOpen;
    };
    // Pressing inside the open drawer and dragging toward its edge lowers the position by travel /
    // 320. A travel of 100 gives 1 - 100/320 = 0.6875, which is above half, so the drawer settles
    // open. A travel of 170 gives 0.46875, which is below half, so it closes.
    for (const Case& c : {Case{100, 0.6875, true}, Case{170, 0.46875, false}}) {
        // The drawer is reopened each round, so every case starts fully open with an empty log.
        drawer->open();
        log.clear();
        QTest::mousePress(drawer, Qt::LeftButton, Qt::NoModifier, QPoint(250, 200));
        QTest::mouseMove(drawer, QPoint(250 - c.travel, 200));
        EXPECT_DOUBLE_EQ(drawer->position(), c.position) << c.travel;
        QTest::mouseRelease(drawer, Qt::LeftButton, Qt::NoModifier, QPoint(250 - c.travel, 200));
        EXPECT_EQ(drawer->isOpen(), c.staysOpen) << c.travel;
        EXPECT_DOUBLE_EQ(drawer->position(), c.staysOpen ? 1.0 : 0.0);
        if (!c.staysOpen) {
            EXPECT_EQ(log.join(" ").toStdString(), std::string("aboutToHide isOpenChanged(false) closed"));
        }
    }
}

TEST_F(DrawerFixture, HidingTheHostClosesAtOnceWithoutAboutToHide) {
    QWidget* host = new QWidget(window.get());
    host->setGeometry(0, 0, 300, 300);
    host->show();
    // The drawer is created on a child host, but the check below expects it to end up parented to
    // the host's window.
    auto* inner = new DrawerView(host);
    inner->setAnimationEnabled(false);
    QStringList innerLog;
    QObject::connect(inner, &DrawerView::aboutToHide, [&] { innerLog << "aboutToHide"; });
    QObject::connect(inner, &DrawerView::isOpenChanged, [&](bool o) { innerLog << QString::number(o); });
    QObject::connect(inner, &DrawerView::closed, [&] { innerLog << "closed"; });
    inner->open();
    EXPECT_EQ(inner->parentWidget(), window.get()) << "the drawer lives in the host's window";
    // Hiding the host closes the drawer at once: isOpenChanged(false) and closed are emitted, but
    // aboutToHide is not. Here 1 and 0 are the isOpenChanged values.
    host->hide();
    EXPECT_FALSE(inner->isOpen());
    EXPECT_FALSE(inner->isVisible());
    EXPECT_EQ(innerLog.join(" ").toStdString(), std::string("1 0 closed"));
}

TEST_F(DrawerFixture, FocusReturnsOnlyWhenItWasInsideTheDrawer) {
    auto* field = new QPushButton(QStringLiteral("Inside"));
    drawer->setContentWidget(field);
    auto* other = new QPushButton(QStringLiteral("Other"), window.get());
    other->show();
    window->activateWindow();
    button->setFocus();
    // The check waits for the window to become active, because focus assertions need a focused
    // window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_EQ(QApplication::focusWidget(), button);

    drawer->open();
    // Opening moves focus into the drawer.
    EXPECT_TRUE(drawer->hasFocus());
    field->setFocus();
    drawer->close();
    // Focus was inside the drawer when it closed, so it goes back to the button that held it
    // before open().
    EXPECT_EQ(QApplication::focusWidget(), button);

    drawer->open();
    other->setFocus();
    drawer->close();
    // This time focus moved to a widget outside the drawer before closing, so close() leaves it
    // there.
    EXPECT_EQ(QApplication::focusWidget(), other) << "focus that moved elsewhere is left alone";
}

TEST_F(DrawerFixture, ContentIsRefusedAdoptedAndLetGoByOwnership) {
    // A content widget is refused if it is an ancestor of the drawer or the drawer itself.
    EXPECT_FALSE(drawer->setContentWidget(window.get(), WidgetOwnership::Owned)) << "an ancestor";
    EXPECT_FALSE(drawer->setContentWidget(drawer, WidgetOwnership::Owned));

    QWidget formerParent;
    QPointer<QWidget> reparented = new QWidget(&formerParent);
    QSignalSpy ownership(drawer.data(), &DrawerView::contentOwnershipChanged);
    QSignalSpy content(drawer.data(), &DrawerView::contentWidgetChanged);
    ASSERT_TRUE(drawer->setContentWidget(reparented, WidgetOwnership::Borrowed));
    // Giving the same widget with new ownership emits contentOwnershipChanged but not
    // contentWidgetChanged. Reparented ownership makes the drawer the widget's parent.
    ASSERT_TRUE(drawer->setContentWidget(reparented, WidgetOwnership::Reparented));
    EXPECT_EQ(content.count(), 1) << "the same widget again only changes the ownership";
    EXPECT_EQ(ownership.count(), 1);
    EXPECT_EQ(reparented->parentWidget(), drawer.data());

    drawer->open();
    // When the drawer opens, the content fills the drawer's rect and is shown.
    EXPECT_EQ(reparented->geometry(), drawer->rect());
    EXPECT_TRUE(reparented->isVisible());

    QPointer<QWidget> borrowed = new QWidget;
    drawer->setContentWidget(borrowed, WidgetOwnership::Borrowed);
    // Replacing Reparented content returns it to its former parent, hidden.
    EXPECT_EQ(reparented->parentWidget(), &formerParent) << "given back when replaced";
    EXPECT_TRUE(reparented->isHidden());

    QPointer<QWidget> doomed = new QWidget;
    drawer->setContentWidget(doomed, WidgetOwnership::Owned);
    // Replaced Borrowed content is left without a parent and hidden, so the test must delete it
    // itself.
    EXPECT_EQ(borrowed->parentWidget(), nullptr);
    EXPECT_TRUE(borrowed->isHidden());
    content.clear();
    ownership.clear();
    // Deleting owned content from outside clears contentWidget and resets ownership, emitting each
    // change signal once.
    delete doomed.data();
    EXPECT_EQ(drawer->contentWidget(), nullptr);
    EXPECT_EQ(content.count(), 1);
    EXPECT_EQ(ownership.count(), 1) << "back to Borrowed";

    QPointer<QWidget> owned = new QWidget;
    drawer->setContentWidget(owned, WidgetOwnership::Owned);
    // Owned content is destroyed along with the drawer.
    delete drawer.data();
    EXPECT_TRUE(owned.isNull());
    delete borrowed.data();
}

TEST_F(DrawerFixture, DestroyingTheDrawerFromItsOwnSignals) {
    // Each round deletes the drawer from inside one of its own signals: aboutToShow, isOpenChanged
    // or aboutToHide. Rounds 0 and 1 delete it during open(); round 2 needs close() to reach
    // aboutToHide, and the guard stops close() from running on a deleted drawer.
    for (int signal = 0; signal < 3; ++signal) {
        auto* victim = new DrawerView(window.get());
        victim->setAnimationEnabled(false);
        QPointer<DrawerView> guard(victim);
        auto kill = [victim] { delete victim; };
        if (signal == 0) QObject::connect(victim, &DrawerView::aboutToShow, kill);
        if (signal == 1) QObject::connect(victim, &DrawerView::isOpenChanged, kill);
        if (signal == 2) QObject::connect(victim, &DrawerView::aboutToHide, kill);
        victim->open();
        if (guard) victim->close();
        EXPECT_TRUE(guard.isNull()) << signal;
    }
}

// --- accessible ---------------------------------------------------------------

TEST_F(DrawerFixture, AccessibleStatesAndTheDismissAction) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(drawer);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::Pane);
    QAccessible::State s = a->state();
    // A closed drawer reports itself as collapsed, hidden and offscreen, but expandable.
    EXPECT_TRUE(s.collapsed && s.invisible && s.offscreen && s.expandable);
    EXPECT_FALSE(s.active || s.modal || s.focusable || s.focused || s.expanded);
    const QString dismiss = QStringLiteral("dismiss");
    // The dismiss action has a localized name even while closed, although it is not listed among
    // the actions then.
    EXPECT_EQ(a->actionInterface()->localizedActionName(dismiss), "Dismiss") << "also while closed";
    EXPECT_TRUE(a->actionInterface()->actionNames().isEmpty());

    // The window is activated first so that the active and focused states can be set on open.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    drawer->open();
    s = a->state();
    // A default drawer is modal, so once open it reports modal, active and focused.
    EXPECT_TRUE(s.expanded && s.active && s.modal && s.focusable && s.focused);
    EXPECT_FALSE(s.collapsed || s.invisible);
    EXPECT_EQ(a->actionInterface()->actionNames(), QStringList{dismiss});
    EXPECT_EQ(a->actionInterface()->keyBindingsForAction(dismiss), QStringList{"Escape"});
    drawer->setModal(false);
    EXPECT_FALSE(a->state().modal);

    drawer->setClosePolicy(DrawerView::CloseOnPressOutside);
    // The dismiss action and its Escape binding are listed only while the close policy includes
    // CloseOnEscape.
    EXPECT_TRUE(a->actionInterface()->actionNames().isEmpty());
    EXPECT_TRUE(a->actionInterface()->keyBindingsForAction(dismiss).isEmpty());
    drawer->setClosePolicy(DrawerView::CloseOnPressOutside | DrawerView::CloseOnEscape);
    // Running dismiss through the accessible interface closes the drawer.
    a->actionInterface()->doAction(dismiss);
    EXPECT_FALSE(drawer->isOpen());
}

TEST_F(DrawerFixture, AccessibleEventsFollowTheOpenState) {
    EventRecorder recorder;
    drawer->setModal(false);
    drawer->setClosePolicy(DrawerView::NoAutoClose);
    // Changing modality and close policy while the drawer is closed posts no accessible events.
    EXPECT_TRUE(recorder.events().isEmpty()) << "changes while closed post nothing";

    QAccessible::State expected;
    // Each open or close is expected to post one StateChanged whose changes are exactly these five
    // flags, modal included even though this drawer is non-modal, followed by one ActionChanged.
    expected.expanded = expected.collapsed = expected.invisible = expected.modal = expected.active = true;
    for (bool open : {true, false}) {
        recorder.clear();
        drawer->setIsOpen(open);
        ASSERT_EQ(recorder.events().size(), 2) << open;
        EXPECT_EQ(recorder.events()[0].type, QAccessible::StateChanged);
        EXPECT_EQ(*recorder.events()[0].changes, expected);
        EXPECT_EQ(recorder.events()[1].type, QAccessible::ActionChanged);
    }
    drawer->open();
    recorder.clear();
    drawer->setModal(true);
    drawer->setClosePolicy(DrawerView::CloseOnEscape);
    // While open, setModal posts a StateChanged whose changes hold only modal, and setClosePolicy
    // posts an ActionChanged.
    ASSERT_EQ(recorder.events().size(), 2);
    QAccessible::State modal;
    modal.modal = true;
    EXPECT_EQ(*recorder.events()[0].changes, modal);
    EXPECT_EQ(recorder.events()[1].type, QAccessible::ActionChanged);
}

}  // namespace
