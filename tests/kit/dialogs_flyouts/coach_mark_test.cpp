/*
 * Tests for CoachMark cover two parts. The first is the pure placement function that picks the
 * card's position, beak side and beak anchor. The second is the widget's open and close cycle, its
 * accessibility events, Escape routing, its reaction to the target going away, and how it follows
 * a moving target. MarkFixture puts a target at (250, 100, 100, 30), the rectangle of the "auto is
 * bottom" placement case, so an opened mark lands at (118, 132). Motion switches the shared
 * MotionPolicy instance for one test and restores Full afterwards.
 */
#include "kit/dialogs_flyouts/coach_mark.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSignalSpy>

#include "kit/accessibility/accessibility_compat.h"
#include "kit/core/motion_policy.h"
#include "kit/dialogs_flyouts/popup.h"
#include "kit/dialogs_flyouts/popup_accessible.h"
#include "tests/kit/accessibility/event_recorder.h"
#include "tests/kit/dialogs_flyouts/overlay_test_support.h"

using fluent::MotionPolicy;
using fluent::dialogs_flyouts::CoachMark;
using fluent::dialogs_flyouts::Popup;
using fluent::dialogs_flyouts::detail::CoachMarkGeometry;
using fluent::dialogs_flyouts::detail::coachMarkPlacement;
using fluent::testing::EventRecorder;
using fluent::testing::HostWindow;
using fluent::testing::pressKey;

namespace {

struct Motion {
    // MotionPolicy is a single shared instance, so the destructor resets it to Full for the tests
    // that follow.
    explicit Motion(MotionPolicy::Mode mode) { MotionPolicy::instance()->setMode(mode); }
    ~Motion() { MotionPolicy::instance()->setMode(MotionPolicy::Mode::Full); }
};

TEST(CoachMarkPlacement, SidesClampAndBeak) {
    const QSize size(362, 200);  // the default card and its shadow margins
    const QRect surface(0, 0, 600, 400);
    struct Case {
        const char* name;
        bool hasTarget;
        QRect target;
        QRect surface;
        int placement;
        QPoint position;
        int beakSide;
        int beakAnchor;
    };
    // beakSide reads 1 for a card below the target, 2 above, 4 to the left, 3 to the right, and 0
    // without a beak. In the unclamped cases the anchor is 181 or 100, half of 362 or 200.
    const Case cases[] = {
        {"auto is bottom", true, QRect(250, 100, 100, 30), surface, CoachMark::Auto, {118, 132}, 1, 181},
        {"auto does not flip when there is no room",
         true,
         QRect(250, 300, 100, 30),
         surface,
         CoachMark::Auto,
         {118, 199},
         1,
         181},
        {"top", true, QRect(250, 300, 100, 30), surface, CoachMark::Top, {118, 97}, 2, 181},
        {"left", true, QRect(450, 150, 100, 40), surface, CoachMark::Left, {85, 69}, 4, 100},
        {"right", true, QRect(20, 150, 60, 40), surface, CoachMark::Right, {82, 69}, 3, 100},
        {"clamped card keeps its beak off the corner",
         true,
         QRect(560, 50, 30, 20),
         surface,
         CoachMark::Bottom,
         {237, 72},
         1,
         345 - 17},
        {"no target: centred, no beak", false, QRect(), surface, CoachMark::Bottom, {118, 99}, 0, 0},
        {"no target, no host", false, QRect(), QRect(), CoachMark::Bottom, {-1, -1}, 0, 0},
    };
    // Auto keeps the bottom side even when the card does not fit below, and clamps it to y 199. A
    // target near the right edge pushes the card to x 237; the target's centre, 575, lies 338
    // pixels into the card, but the anchor stops at 345 - 17 = 328. Without a target the card is
    // centred and has no beak. Without a surface the position is (-1, -1).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto placed =
            coachMarkPlacement(CoachMarkGeometry{c.hasTarget, c.target, size, c.surface, 8}, c.placement);
        EXPECT_EQ(placed.position, c.position);
        EXPECT_EQ(placed.beakSide, c.beakSide);
        if (c.beakSide) {
            EXPECT_EQ(placed.beakAnchor, c.beakAnchor);
        }
    }
}

struct MarkFixture {
    HostWindow host;
    QWidget* target = nullptr;
    CoachMark* mark = nullptr;

    MarkFixture() {
        target = new QWidget(&host.window);
        target->setGeometry(250, 100, 100, 30);
        target->show();
        mark = new CoachMark(&host.window);
        mark->setTarget(target);
    }
};

TEST(CoachMark, OpensOnceFadesAndClosesOnce) {
    Motion motion(MotionPolicy::Mode::Disabled);
    MarkFixture f;
    // A theme override set on the target is copied onto the mark when it opens.
    f.target->setProperty("fluentThemeOverride", QStringLiteral("Dark"));
    QSignalSpy openChanged(f.mark, &CoachMark::openChanged);
    QSignalSpy opened(f.mark, &CoachMark::opened);
    QSignalSpy closed(f.mark, &CoachMark::closed);

    // A second setOpen(true) and a second close are ignored: openChanged fires once in each
    // direction, and opened and closed fire once each.
    f.mark->setOpen(true);
    f.mark->setOpen(true);
    EXPECT_EQ(openChanged.size(), 1);
    EXPECT_TRUE(f.mark->isVisible());
    EXPECT_EQ(f.mark->parentWidget(), &f.host.window);
    EXPECT_EQ(f.mark->pos(), QPoint(118, 132));
    EXPECT_EQ(f.mark->beakSideForTesting(), 1);
    EXPECT_EQ(f.mark->property("fluentThemeOverride").toString(), QStringLiteral("Dark"));
    // Even with motion disabled, opened arrives later and must be awaited. The fade then sits at
    // full opacity.
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened.size() == 1; }));
    EXPECT_DOUBLE_EQ(f.mark->fadeOpacity(), 1.0);

    f.mark->close();
    f.mark->close();
    EXPECT_EQ(openChanged.size(), 2);
    EXPECT_FALSE(openChanged.last().at(0).toBool());
    EXPECT_TRUE(QTest::qWaitFor([&] { return closed.size() == 1; }));
    EXPECT_FALSE(f.mark->isVisible());
    EXPECT_EQ(closed.size(), 1);
}

TEST(CoachMark, PostsItsAnnouncementsAndDescribesItsTarget) {
    Motion motion(MotionPolicy::Mode::Disabled);
    MarkFixture f;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(f.mark);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::HelpBalloon);
    QAccessibleInterface* targetIface = QAccessible::queryAccessibleInterface(f.target);
    // The mark names its target exactly once in a DescriptionFor relation.
    int describes = 0;
    for (const auto& [other, relation] :
         iface->relations(QAccessible::Relation(fluent::accessibility::compat::DescriptionFor)))
        if (other == targetIface) ++describes;
    EXPECT_EQ(describes, 1);

    EventRecorder recorder;
    f.mark->open();
    // The dismiss action closes the mark before it returns.
    iface->actionInterface()->doAction(fluent::dialogs_flyouts::detail::dismissActionName());
    EXPECT_FALSE(f.mark->isOpen());
    QList<QAccessible::Event> types;
    for (const auto& e : recorder.events())
        if (e.object == f.mark) types << e.type;
    // Opening posts StateChanged, ActionChanged, ContextHelpStart and an Alert. Dismissing posts
    // StateChanged, ActionChanged and ContextHelpEnd, with nothing else from the mark in between.
    EXPECT_EQ(types,
              (QList<QAccessible::Event>{QAccessible::StateChanged, QAccessible::ActionChanged,
                                         QAccessible::ContextHelpStart, QAccessible::Alert, QAccessible::StateChanged,
                                         QAccessible::ActionChanged, QAccessible::ContextHelpEnd}));
}

TEST(CoachMark, EscapeGoesToTheSurfaceThatHasTheFocus) {
    Motion motion(MotionPolicy::Mode::Disabled);
    {
        SCOPED_TRACE("focus in the window");
        MarkFixture f;
        auto* edit = new QLineEdit(&f.host.window);
        edit->show();
        edit->setFocus();
        f.mark->open();
        // With focus in a line edit of the same window, Escape closes the mark and pressKey
        // reports the key as taken.
        EXPECT_TRUE(pressKey(&f.host.window, Qt::Key_Escape)) << "the coach mark takes the key";
        EXPECT_FALSE(f.mark->isOpen());
    }
    // When focus is inside an open Popup, Escape closes the popup and leaves the mark open,
    // whichever of the two opened first.
    for (const bool popupFirst : {true, false}) {
        SCOPED_TRACE(popupFirst ? "popup opened first" : "popup opened last");
        MarkFixture f;
        auto* popup = new Popup(&f.host.window);
        popup->setAnimationEnabled(false);
        new QLineEdit(popup);
        if (!popupFirst) f.mark->open();
        popup->open();
        if (popupFirst) f.mark->open();
        ASSERT_TRUE(popup->isAncestorOf(QApplication::focusWidget()));
        pressKey(&f.host.window, Qt::Key_Escape);
        EXPECT_FALSE(popup->isOpen());
        EXPECT_TRUE(f.mark->isOpen());
    }
    {
        SCOPED_TRACE("another window");
        MarkFixture f;
        f.mark->open();
        // With focus in a separate top-level window, Escape there is not taken and the mark stays
        // open.
        QWidget other;
        auto* edit = new QLineEdit(&other);
        other.show();
        other.activateWindow();
        edit->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == edit; }));
        EXPECT_FALSE(pressKey(&other, Qt::Key_Escape));
        EXPECT_TRUE(f.mark->isOpen());
    }
}

TEST(CoachMark, TargetGoingAwayCloses) {
    Motion motion(MotionPolicy::Mode::Disabled);
    {
        MarkFixture f;
        f.mark->open();
        // Deleting the target closes the mark at once and clears its target pointer.
        delete f.target;
        EXPECT_FALSE(f.mark->isOpen());
        EXPECT_EQ(f.mark->target(), nullptr);
    }
    {
        MarkFixture f;
        f.mark->open();
        // Hiding the target closes the mark only later, so the test waits for it.
        f.target->hide();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !f.mark->isOpen(); })) << "at the next deferred reposition";
    }
    {
        MarkFixture f;
        // Without a target the mark centres in the host window at (118, 99) and has no beak,
        // matching the placement case without a target.
        f.mark->setTarget(nullptr);
        f.mark->open();
        EXPECT_EQ(f.mark->pos(), QPoint(118, 99)) << "centred in the window";
        EXPECT_EQ(f.mark->beakSideForTesting(), 0);
    }
}

TEST(CoachMark, FollowsItsTargetAndSlidesToANewPlacement) {
    // No Motion guard is used here, and the checks below expect a change of placement to take time
    // rather than happen at once.
    MarkFixture f;
    f.mark->open();
    // Moving the target up 50 pixels moves the card from y 132 to 82 on a later reposition.
    f.target->move(250, 50);
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.mark->pos() == QPoint(118, 82); }));

    // At y 300 the card does not fit below the target, yet it stays below and is clamped to y 199,
    // as in the placement test.
    f.target->move(250, 300);
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.mark->pos() == QPoint(118, 199); })) << "clamped, not flipped";
    // An explicit Top placement leads to (118, 97), which is reached by sliding, so the position
    // right after the call still differs.
    f.mark->setPlacement(CoachMark::Top);
    EXPECT_NE(f.mark->pos(), QPoint(118, 97)) << "moves over 250 ms, not at once";
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.mark->pos() == QPoint(118, 97); }));
}

}  // namespace
