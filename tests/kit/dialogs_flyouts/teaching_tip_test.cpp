/*
 * Tests the teaching tip at two levels: the free placement functions, fed plain rectangles, and
 * the widget itself in a real host window. The functions take a TeachingTipGeometry of target,
 * bubble size, surface, margin and tail length. They resolve a requested placement, where Auto
 * picks a side, and return the bubble's clamped top-left. The widget wraps that bubble in tail and
 * shadow margins, sizes it from its content layout, and reports a close reason with each closing.
 * The last tests cover a destroyed target and the accessible help balloon.
 */
#include "kit/dialogs_flyouts/teaching_tip.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QVBoxLayout>

#include "kit/accessibility/accessibility_compat.h"
#include "kit/dialogs_flyouts/popup_accessible.h"
#include "tests/kit/accessibility/event_recorder.h"
#include "tests/kit/dialogs_flyouts/overlay_test_support.h"

using fluent::dialogs_flyouts::Popup;
using fluent::dialogs_flyouts::TeachingTip;
using fluent::dialogs_flyouts::detail::resolveTeachingTipPlacement;
using fluent::dialogs_flyouts::detail::teachingTipClampedPosition;
using fluent::dialogs_flyouts::detail::TeachingTipGeometry;
using fluent::dialogs_flyouts::detail::teachingTipTailAnchor;
using fluent::testing::clickAt;
using fluent::testing::EventRecorder;
using fluent::testing::HostWindow;
using fluent::testing::pressKey;

namespace {

// Edges are QRect's inclusive ones. In the first case the target centre x is (250 + 349) / 2 =
// 299, so x = 299 - 180 = 119 and y = bottom 129 + margin 4 + tail 12 = 145. Above, y = 300 - 16 -
// 200 = 84. When no side fits, Bottom is kept and y = 265 is clamped to 400 - 4 - 200 = 196.
TEST(TeachingTipPlacement, SidesAlignmentsAutoAndClamp) {
    const QRect surface(0, 0, 600, 400);
    const QSize bubble(360, 200);
    struct Case {
        const char* name;
        QRect target;
        int placement;
        int tail;
        int resolved;
        QPoint expected;  // the bubble's top-left
    };
    // End-aligned placements match inclusive edges: TopRight gives x = 499 - 360 + 1 = 140, and
    // LeftBottom gives y = 349 - 200 + 1 = 150. Side placements centre vertically, so (150 + 249)
    // / 2 - 100 = 99. The right-edge clamp turns 389 into 600 - 4 - 360 = 236.
    const Case cases[] = {
        {"auto with room below", QRect(250, 100, 100, 30), TeachingTip::Auto, 12, TeachingTip::Bottom, {119, 145}},
        {"auto near the bottom goes above",
         QRect(250, 300, 100, 30),
         TeachingTip::Auto,
         12,
         TeachingTip::Top,
         {119, 84}},
        {"auto, no room above or below: right",
         QRect(20, 150, 60, 100),
         TeachingTip::Auto,
         12,
         TeachingTip::Right,
         {95, 99}},
        {"auto, right full too: left", QRect(520, 150, 60, 100), TeachingTip::Auto, 12, TeachingTip::Left, {144, 99}},
        {"auto, no room anywhere: below, clamped 4 px inside",
         QRect(200, 150, 200, 100),
         TeachingTip::Auto,
         12,
         TeachingTip::Bottom,
         {119, 196}},
        {"bottom-left lines up with the left edge",
         QRect(100, 100, 100, 30),
         TeachingTip::BottomLeft,
         12,
         TeachingTip::BottomLeft,
         {100, 145}},
        {"top-right lines up with the right edge",
         QRect(400, 300, 100, 30),
         TeachingTip::TopRight,
         12,
         TeachingTip::TopRight,
         {140, 84}},
        {"left-bottom lines up with the bottom edge",
         QRect(500, 250, 80, 100),
         TeachingTip::LeftBottom,
         12,
         TeachingTip::LeftBottom,
         {124, 150}},
        {"right-top lines up with the top edge",
         QRect(20, 100, 60, 40),
         TeachingTip::RightTop,
         12,
         TeachingTip::RightTop,
         {95, 100}},
        {"no tail: no tail gap", QRect(250, 100, 100, 30), TeachingTip::Bottom, 0, TeachingTip::Bottom, {119, 133}},
        {"clamped at the right edge", QRect(550, 50, 40, 20), TeachingTip::Bottom, 12, TeachingTip::Bottom, {236, 85}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The position call receives the requested placement, not the resolved one, so for Auto it
        // must reach the same side on its own.
        const TeachingTipGeometry g{c.target, bubble, surface, 4, c.tail};
        EXPECT_EQ(resolveTeachingTipPlacement(g, c.placement), c.resolved);
        EXPECT_EQ(teachingTipClampedPosition(g, c.placement), c.expected);
    }
}

// The tail sits min(24, half the target's extent) in from the aligned edge and is then kept at
// least radius + 10 = 18 px from the bubble's corners. A 20-wide target gives 260, raised to 250 +
// 18 = 268. BottomRight from edge 699 gives 675, lowered to 609 - 18 = 591. Left, a centred side,
// uses the target centre (200 + 249) / 2 = 224.
TEST(TeachingTipPlacement, TailAnchorReachesIntoTheTargetButNotTheCorner) {
    const QRect bubble(250, 145, 360, 200);
    const int r = 8;
    // 24 px in from a wide target's left edge; the middle of a narrow one.
    EXPECT_EQ(teachingTipTailAnchor(TeachingTip::BottomLeft, QRect(250, 100, 100, 30), bubble, r), 274);
    EXPECT_EQ(teachingTipTailAnchor(TeachingTip::BottomLeft, QRect(250, 100, 40, 30), bubble, r), 270);
    // Never closer than radius + 10 to the bubble's corner.
    EXPECT_EQ(teachingTipTailAnchor(TeachingTip::BottomLeft, QRect(250, 100, 20, 30), bubble, r), 268);
    EXPECT_EQ(teachingTipTailAnchor(TeachingTip::BottomRight, QRect(600, 100, 100, 30), bubble, r), 591);
    // Side placements measure along the vertical edge.
    EXPECT_EQ(teachingTipTailAnchor(TeachingTip::RightTop, QRect(100, 145, 100, 100), bubble, r), 169);
    EXPECT_EQ(teachingTipTailAnchor(TeachingTip::Left, QRect(700, 200, 50, 50), bubble, r), 224);
}

// Builds a 100 x 30 target at (250, 100) and a tip aimed at it with animation off. It records the
// last closing reason and counts closings, so a second emission would show.
struct TipFixture {
    HostWindow host;
    QWidget* target = nullptr;
    TeachingTip* tip = nullptr;
    TeachingTip::CloseReason reason = TeachingTip::ActionButton;
    int closings = 0;

    TipFixture() {
        target = new QWidget(&host.window);
        target->setGeometry(250, 100, 100, 30);
        target->show();
        tip = new TeachingTip(&host.window);
        tip->setAnimationEnabled(false);
        tip->setTarget(target);
        QObject::connect(tip, &TeachingTip::closing, [this](TeachingTip::CloseReason r) {
            reason = r;
            ++closings;
        });
    }
};

// The widget adds 16 px of shadow on each side plus the 12 px tail on the target side: 119 - 16 =
// 103, 145 - 12 - 16 = 117, 360 + 32 = 392 and 200 + 12 + 32 = 244. The content host therefore
// starts at y = 16 + 12.
TEST(TeachingTip, BubbleSitsOnTheResolvedSideAndSizesWithItsTail) {
    TipFixture f;
    f.tip->setPreferredPlacement(TeachingTip::Bottom);
    f.tip->open();
    ASSERT_TRUE(f.tip->isOpen());
    EXPECT_EQ(f.tip->parentWidget(), &f.host.window);
    // Bubble at (119, 145); the widget adds the tail's 12 px above it and the shadow margin.
    EXPECT_EQ(f.tip->geometry(), QRect(103, 117, 392, 244));
    EXPECT_EQ(f.tip->contentHost()->geometry(), QRect(16, 28, 360, 200));

    f.target->move(20, 100);
    // Changing the placement moves the open tip at once. To the right, the bubble x is target
    // right 119 + 4 + 12 = 135 and the widget x is 135 - 12 - 16 = 107. The widget y of -2 stays
    // because the bubble itself, at 14, is inside the surface.
    f.tip->setPreferredPlacement(TeachingTip::Right);
    // Bubble at (119 + 4 + 12, 114 - 100): the tail now takes 12 px on the left.
    EXPECT_EQ(f.tip->geometry(), QRect(107, -2, 404, 232));
    EXPECT_EQ(f.tip->contentHost()->geometry(), QRect(28, 16, 360, 200));

    f.tip->setTailVisible(false);
    EXPECT_EQ(f.tip->size(), QSize(392, 232)) << "no tail: content + 32 each way";
    EXPECT_EQ(f.tip->geometry().topLeft(), QPoint(119 + 4 - 16, -2)) << "and no tail gap";

    // A negative margin is stored as 0.
    f.tip->setPlacementMargin(-5);
    EXPECT_EQ(f.tip->placementMargin(), 0);
}

// The content host keeps the 360 px bubble width and takes its height from the layout, 12 + 40 +
// 12 = 64. Placed above, the bubble top is 100 - 4 - 12 - 64 = 20, and the widget starts 16 px
// above that.
TEST(TeachingTip, BubbleFitsTheContentLayoutAndFollowsIt) {
    TipFixture f;
    f.tip->setPreferredPlacement(TeachingTip::Top);
    auto* layout = new QVBoxLayout(f.tip->contentHost());
    layout->setContentsMargins(14, 12, 14, 12);
    auto* body = new QWidget;
    body->setFixedHeight(40);
    layout->addWidget(body);
    f.tip->open();
    // 360 wide and 12 + 40 + 12 tall, sitting on the target: bubble top 100 - 4 - 12 - 64.
    EXPECT_EQ(f.tip->contentHost()->geometry(), QRect(16, 16, 360, 64));
    EXPECT_EQ(f.tip->geometry(), QRect(103, 20 - 16, 392, 64 + 12 + 32));

    // Content that grows while open grows the bubble, which moves up to stay on the target.
    body->setFixedHeight(46);
    // Delivers the posted layout request now, so the 70 px height applies before the checks. The
    // bubble top then moves to 100 - 16 - 70 = 14 to stay on the target.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(f.tip->contentHost()->geometry(), QRect(16, 16, 360, 70));
    EXPECT_EQ(f.tip->geometry(), QRect(103, 14 - 16, 392, 70 + 12 + 32));
}

// Each case uses a fresh fixture, sets light dismiss, checks the close policy it maps to, opens
// the tip, acts once and checks that at most one closing came, with its reason. With light dismiss
// off the policy is NoAutoClose, yet hiding or destroying the target still closes the tip. The
// expected reason is only checked for cases that close.
TEST(TeachingTip, LightDismissAndItsCloseReasons) {
    struct Case {
        const char* name;
        bool lightDismiss;
        std::function<void(TipFixture&)> act;
        bool closes;
        TeachingTip::CloseReason reason;
    };
    const Case cases[] = {
        {"escape, light dismiss off", false, [](TipFixture& f) { pressKey(&f.host.window, Qt::Key_Escape); }, false,
         TeachingTip::Programmatic},
        {"outside press, light dismiss off", false,
         [](TipFixture& f) {
             clickAt(&f.host.window, {580, 380});
         },
         false, TeachingTip::Programmatic},
        {"escape", true, [](TipFixture& f) { pressKey(&f.host.window, Qt::Key_Escape); }, true,
         TeachingTip::LightDismiss},
        {"outside press", true,
         [](TipFixture& f) {
             clickAt(&f.host.window, {580, 380});
         },
         true, TeachingTip::LightDismiss},
        // Inside the widget but in its shadow margin: the popup closes, the tip reports no light dismiss.
        {"press in the shadow margin", true,
         [](TipFixture& f) { clickAt(&f.host.window, f.tip->geometry().bottomRight() - QPoint(4, 4)); }, true,
         TeachingTip::Programmatic},
        {"target hidden", false, [](TipFixture& f) { f.target->hide(); }, true, TeachingTip::Programmatic},
        {"target destroyed", false, [](TipFixture& f) { delete f.target; }, true, TeachingTip::TargetDestroyed},
        {"explicit close button", false, [](TipFixture& f) { f.tip->closeWithReason(TeachingTip::CloseButton); }, true,
         TeachingTip::CloseButton},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TipFixture f;
        f.tip->setLightDismissEnabled(c.lightDismiss);
        EXPECT_EQ(f.tip->closePolicy(), c.lightDismiss
                                            ? Popup::ClosePolicy(Popup::CloseOnPressOutside | Popup::CloseOnEscape)
                                            : Popup::ClosePolicy(Popup::NoAutoClose));
        f.tip->open();
        c.act(f);
        EXPECT_EQ(!f.tip->isOpen(), c.closes);
        EXPECT_EQ(f.closings, c.closes ? 1 : 0);
        if (c.closes) {
            EXPECT_EQ(f.reason, c.reason);
        }
    }
}

// Deleting the target clears target(). The tip then opens at 392 x 232, the size without tail
// space, with its centre on the host window's centre.
TEST(TeachingTip, DestroyedTargetLeavesTheTipCentred) {
    TipFixture f;
    delete f.target;
    EXPECT_EQ(f.tip->target(), nullptr);
    f.tip->open();
    EXPECT_EQ(f.tip->size(), QSize(392, 232));
    EXPECT_EQ(f.tip->geometry().center(), f.host.window.rect().center());
}

// The tip's interface is a help balloon with a DescriptionFor relation to its target. Opening it
// sends StateChanged, ActionChanged and ContextHelpStart, without the Alert the coach mark adds.
// Its dismiss action closes the tip with the LightDismiss reason.
TEST(TeachingTip, AccessibleIsAHelpBalloonThatDescribesItsTarget) {
    TipFixture f;
    f.tip->setLightDismissEnabled(true);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(f.tip);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::HelpBalloon);
    QAccessibleInterface* targetIface = QAccessible::queryAccessibleInterface(f.target);
    bool describes = false;
    // DescriptionFor comes from the compat layer and is cast to QAccessible::Relation. The loop
    // only asks whether the target is among the returned pairs.
    for (const auto& [other, relation] :
         iface->relations(QAccessible::Relation(fluent::accessibility::compat::DescriptionFor)))
        describes = describes || other == targetIface;
    EXPECT_TRUE(describes);

    EventRecorder recorder;
    f.tip->open();
    QList<QAccessible::Event> types;
    for (const auto& e : recorder.events()) types << e.type;
    EXPECT_EQ(types, (QList<QAccessible::Event>{QAccessible::StateChanged, QAccessible::ActionChanged,
                                                QAccessible::ContextHelpStart}));

    iface->actionInterface()->doAction(fluent::dialogs_flyouts::detail::dismissActionName());
    EXPECT_FALSE(f.tip->isOpen());
    EXPECT_EQ(f.closings, 1);
    EXPECT_EQ(f.reason, TeachingTip::LightDismiss);
}

}  // namespace
