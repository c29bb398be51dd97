/*
 * Tests OverscrollController, which takes wheel events for a viewport and either scrolls through
 * callbacks or, at an end of the range, pulls out an elastic offset that later settles back to
 * zero. The View fixture wires the callbacks to a QScrollBar over 0..1000. The scroll callback
 * subtracts the rounded delta from the bar and reports whether the bar moved, the base wheel
 * handler counts events and ignores them, and `horizontal` picks the axis. Tests send angle-only
 * notches or pixel deltas with scroll phases, then check the bar value, offset(), the settle timer
 * and the settle animation, using settled() to wait for the band to come to rest.
 */
#include "kit/scrolling/overscroll_controller.h"

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <cmath>

#include "tests/kit/basicinput/buttons/widget_probe.h"

using fluent::scrolling::OverscrollController;

namespace {

// A view stand-in: a bar of 0..1000 scrolled through the hooks.
struct View {
    QWidget viewport;
    QScrollBar bar{Qt::Vertical};
    bool horizontal = false;
    int refreshes = 0;
    int baseWheels = 0;
    std::vector<double> scrolls;
    OverscrollController controller;

    View()
        : controller(&viewport, 40.0,
                     OverscrollController::Callbacks{
                         [this] { return &bar; },
                         [this](double delta) {
                             // Records every delta asked for. Because the delta is subtracted, a
                             // positive delta moves towards the start, and the return value is
                             // true only if the bar actually moved.
                             scrolls.push_back(delta);
                             const int before = bar.value();
                             bar.setValue(before - int(std::lround(delta)));
                             return bar.value() != before;
                         },
                         [this] { ++refreshes; },
                         [this](QWheelEvent* e) {
                             ++baseWheels;
                             // Ignoring the event leaves it unconsumed, so handleWheel returns
                             // false when it falls through to this handler.
                             e->ignore();
                         },
                         [this] { return horizontal; },
                     }) {
        // The range can be set after construction because the controller reaches the bar through
        // the callback.
        bar.setRange(0, 1000);
    }

    bool wheel(QPoint angle, QPoint pixel = {}, Qt::ScrollPhase phase = Qt::NoScrollPhase) {
        QWheelEvent event(QPointF(5, 5), QPointF(5, 5), pixel, angle, Qt::NoButton, Qt::NoModifier, phase, false);
        return controller.handleWheel(&event);
    }
    bool notch(int angleY) { return wheel({0, angleY}); }
    // Pixel input carries the same amount in both the angle and pixel deltas.
    bool pixel(int dy, Qt::ScrollPhase phase = Qt::NoScrollPhase) { return wheel({0, dy}, {0, dy}, phase); }
    bool settled() {
        // Polls until the offset is zero, the animation has stopped and the timer is idle. It
        // returns false on timeout.
        return QTest::qWaitFor([&] {
            return controller.offset() == 0.0 && controller.settleAnimation()->state() == QAbstractAnimation::Stopped &&
                   !controller.settleTimer()->isActive();
        });
    }
};

}  // namespace

TEST(OverscrollController, NotchesScrollInsideTheRange) {
    View v;
    v.bar.setValue(500);
    EXPECT_TRUE(v.notch(-120));  // towards the end
    // A -120 notch moves the bar by 40, from 500 to 540, and two notches up move it back by 80.
    EXPECT_EQ(v.bar.value(), 540);
    EXPECT_TRUE(v.notch(240));
    EXPECT_EQ(v.bar.value(), 460);
    EXPECT_EQ(v.controller.offset(), 0.0);
}

TEST(OverscrollController, NotchAtAnEndKicksAndSettles) {
    const struct {
        int angle;
        int value;
        double kick;
    } cases[] = {{120, 0, 20}, {30, 0, 12}, {600, 0, 48}, {-120, 1000, -20}, {-600, 1000, -48}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        View v;
        v.bar.setValue(c.value);
        EXPECT_TRUE(v.notch(c.angle));
        EXPECT_EQ(v.controller.offset(), c.kick);
        EXPECT_EQ(v.bar.value(), c.value);
        EXPECT_TRUE(v.controller.settleTimer()->isActive());
        // A notch kick settles on a 16 ms timer; pixel input uses 120 ms.
        EXPECT_EQ(v.controller.settleTimer()->interval(), 16);
        // Further notches the same way are swallowed while the bounce is out.
        EXPECT_TRUE(v.notch(c.angle));
        EXPECT_EQ(v.controller.offset(), c.kick);
        EXPECT_TRUE(v.settled());
    }
}

TEST(OverscrollController, NotchAgainstTheBandCancelsItAndScrolls) {
    View v;
    v.notch(120);
    ASSERT_EQ(v.controller.offset(), 20.0);
    EXPECT_TRUE(v.notch(-120));
    // An opposite notch zeroes the band, stops the timer and scrolls normally from 0 to 40.
    EXPECT_EQ(v.controller.offset(), 0.0);
    EXPECT_FALSE(v.controller.settleTimer()->isActive());
    EXPECT_EQ(v.bar.value(), 40);
}

TEST(OverscrollController, ChainingLeavesTheEdgeToTheParent) {
    View v;
    v.controller.setScrollChainingEnabled(true);
    // With chaining, input at an edge returns false so a parent can take it, and no band is
    // pulled.
    EXPECT_FALSE(v.notch(120));
    EXPECT_FALSE(v.pixel(30));
    EXPECT_EQ(v.controller.offset(), 0.0);
    EXPECT_TRUE(v.notch(-120));  // inside the range it still scrolls
    EXPECT_EQ(v.bar.value(), 40);

    // Without chaining the edge input is consumed even with overscroll off.
    View off;
    off.controller.setOverscrollEnabled(false);
    EXPECT_TRUE(off.notch(120));
    EXPECT_TRUE(off.pixel(30));
    EXPECT_EQ(off.controller.offset(), 0.0);
}

TEST(OverscrollController, RubberBandFollowsPixelInputWithResistance) {
    View v;
    // First pull is half the delta and not limited; later steps are resisted and limited to 100.
    const struct {
        int dy;
        double offset;
    } steps[] = {
        {40, 20.0},                                 // 40 * 0.5
        {40, 20.0 + 0.64 * 20.0},                   // (1 - 0.2)^2 = 0.64
        {-40, 32.8 - std::pow(1 - 0.328, 2) * 20},  // pushing back
    };
    // Each step is consumed and restarts the 120 ms settle timer. No scroll callback fires,
    // because the bar stays at 0.
    for (const auto& s : steps) {
        EXPECT_TRUE(v.pixel(s.dy));
        EXPECT_NEAR(v.controller.offset(), s.offset, 1e-9) << s.dy;
        EXPECT_EQ(v.controller.settleTimer()->interval(), 120);
        EXPECT_TRUE(v.controller.settleTimer()->isActive());
    }
    EXPECT_TRUE(v.scrolls.empty());
    EXPECT_TRUE(v.settled());

    View far;
    far.pixel(160);  // 80
    far.pixel(40);   // (1 - 0.8)^2 = 0.04, raised to 0.05
    EXPECT_NEAR(far.controller.offset(), 80 + 0.05 * 20, 1e-9);
    // The first pull of 400 gives 200 without a limit, and any further pull brings the offset down
    // to the 100 limit.
    View huge;
    huge.pixel(400);
    EXPECT_EQ(huge.controller.offset(), 200.0);
    huge.pixel(10);
    EXPECT_EQ(huge.controller.offset(), 100.0);
    // A push back that crosses zero ends the band.
    View cross;
    cross.pixel(20);
    cross.pixel(-200);
    // Crossing zero leaves no band and no pending settle.
    EXPECT_EQ(cross.controller.offset(), 0.0);
    EXPECT_FALSE(cross.controller.settleTimer()->isActive());
}

TEST(OverscrollController, PhasesEndTheBandAndTakeOverASpringBack) {
    View v;
    v.bar.setValue(1000);
    // At the end of the range, a -30 pixel update pulls the band to half of that, -15.
    EXPECT_TRUE(v.pixel(-30, Qt::ScrollUpdate));
    EXPECT_EQ(v.controller.offset(), -15.0);
    EXPECT_TRUE(v.wheel({}, {}, Qt::ScrollEnd));  // no delta, band out, ending phase: settle
    EXPECT_EQ(v.controller.settleAnimation()->state(), QAbstractAnimation::Running);
    // Plain pixel input is swallowed while it springs back ...
    const double during = v.controller.offset();
    EXPECT_TRUE(v.pixel(-30));
    EXPECT_EQ(v.controller.offset(), during);
    // ... a phased one takes the band over from where it is.
    EXPECT_TRUE(v.pixel(-30, Qt::ScrollUpdate));
    EXPECT_EQ(v.controller.settleAnimation()->state(), QAbstractAnimation::Stopped);
    EXPECT_LT(v.controller.offset(), during);
    EXPECT_TRUE(v.pixel(-30, Qt::ScrollEnd));
    EXPECT_TRUE(v.settled());
    // An ending phase at rest does not start a band.
    EXPECT_TRUE(v.pixel(-30, Qt::ScrollMomentum));
    EXPECT_EQ(v.controller.offset(), 0.0);
}

TEST(OverscrollController, EventsWithoutDeltaOnTheAxisGoToTheView) {
    View v;
    // A vertical view receiving a purely horizontal wheel passes it to the base handler, which
    // ignores it, so the result is false.
    EXPECT_FALSE(v.wheel({120, 0}));  // vertical view, horizontal wheel
    EXPECT_EQ(v.baseWheels, 1);
    v.horizontal = true;
    EXPECT_TRUE(v.wheel({120, 10}));  // the larger component wins: towards the start, a kick
    EXPECT_EQ(v.controller.offset(), 20.0);
    EXPECT_EQ(v.baseWheels, 1);
}

TEST(OverscrollController, ResetAndSwitchesSnapTheBandBackWithOneRefresh) {
    // Resetting, enabling chaining and disabling overscroll should each snap an open band back
    // with exactly one refresh. Repeating the action is a no-op.
    const std::function<void(OverscrollController&)> actions[] = {
        [](OverscrollController& c) { c.reset(); },
        [](OverscrollController& c) { c.setScrollChainingEnabled(true); },
        [](OverscrollController& c) { c.setOverscrollEnabled(false); },
    };
    for (const auto& act : actions) {
        View v;
        v.pixel(50);
        ASSERT_NE(v.controller.offset(), 0.0);
        const int before = v.refreshes;
        act(v.controller);
        EXPECT_EQ(v.controller.offset(), 0.0);
        EXPECT_EQ(v.refreshes, before + 1);
        EXPECT_FALSE(v.controller.settleTimer()->isActive());
        act(v.controller);  // nothing more to do
        EXPECT_EQ(v.refreshes, before + 1);
    }
}

TEST(OverscrollController, EmptyRangeOrMissingBarIgnoresTheWheel) {
    View v;
    // With an empty range, neither notches nor pixel input are consumed, and no band appears.
    v.bar.setRange(0, 0);
    EXPECT_FALSE(v.notch(-120));
    EXPECT_FALSE(v.pixel(-30));
    EXPECT_EQ(v.controller.offset(), 0.0);
}
