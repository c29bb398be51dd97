/*
 * Tests ProgressBar and ProgressRing: size hints, range and value clamping, fill and arc geometry
 * read through testing accessors, indeterminate animation gated by visibility, status and the
 * global MotionPolicy, and accessible text and values. MotionScope sets the shared motion mode for
 * a block and puts back the earlier mode on exit; the tests after a scope rely on animation
 * resuming. waitFor polls until the timer has advanced the phase, proving that a real tick
 * happened rather than just the flag.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QSignalSpy>
#include <cmath>
#include <limits>

#include "kit/core/motion_policy.h"
#include "kit/status_info/progress_bar.h"
#include "kit/status_info/progress_ring.h"
#include "tests/kit/accessibility/event_recorder.h"
#include "tests/kit/status_info/status_test_support.h"
#include "tests/support/test_env.h"

using fluent::MotionPolicy;
using fluent::status_info::ProgressBar;
using fluent::status_info::ProgressRing;
using fluent::testing::EventRecorder;
using RingStatus = ProgressRing::ProgressRingStatus;
using RingSize = ProgressRing::ProgressRingSize;
using statustest::countOf;
using statustest::MotionScope;
using statustest::waitFor;

namespace {

// ----- ProgressBar

TEST(ProgressBar, FreshBarDrawsOnlyTheRail) {
    // A fresh bar is determinate at value 0, so only the rail is drawn and nothing animates.
    ProgressBar bar;
    EXPECT_EQ(bar.sizeHint(), QSize(220, 32));
    EXPECT_EQ(bar.minimumSizeHint(), QSize(16, 32));
    bar.resize(bar.sizeHint());
    EXPECT_TRUE(bar.filledRectForTesting().isEmpty());
    EXPECT_FALSE(bar.isAnimating());
}

TEST(ProgressBar, RangeRules) {
    const double inf = std::numeric_limits<double>::infinity();
    // Each case starts from the default 0..100 with value 50, then sets one bound to x; e.g.
    // maximum -5 below minimum 0 becomes 1, and the value is clamped to 1.
    struct Case {
        const char* name;
        bool setMax;
        double x;
        double startValue;
        double min, max, value;
    } cases[] = {
        {"maximum below minimum", true, -5, 50, 0, 1, 1},
        {"minimum above maximum", false, 200, 50, 200, 201, 200},
        {"minimum beyond double precision", false, 1e300, 50, 1e300, 1e300, 1e300},
        {"infinite minimum ignored", false, inf, 50, 0, 100, 50},
        {"NaN maximum ignored", true, std::nan(""), 50, 0, 100, 50},
        {"plain widening", true, 1000, 50, 0, 1000, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgressBar bar;
        bar.setValue(c.startValue);
        QSignalSpy minSpy(&bar, &ProgressBar::minimumChanged);
        QSignalSpy maxSpy(&bar, &ProgressBar::maximumChanged);
        QSignalSpy valueSpy(&bar, &ProgressBar::valueChanged);
        if (c.setMax)
            bar.setMaximum(c.x);
        else
            bar.setMinimum(c.x);
        // For 1e300 both bounds end equal because 1e300 + 1 rounds back to 1e300 in double;
        // infinite and NaN bounds leave the range untouched.
        EXPECT_EQ(bar.minimum(), c.min);
        EXPECT_EQ(bar.maximum(), c.max);
        EXPECT_EQ(bar.value(), c.value);
        // The expected signal counts are derived by comparing against the starting 0, 100 and 50,
        // so a case must change exactly the fields that differ from those.
        EXPECT_EQ(minSpy.count(), c.min != 0 ? 1 : 0);
        EXPECT_EQ(maxSpy.count(), c.max != 100 ? 1 : 0);
        EXPECT_EQ(valueSpy.count(), c.value != 50 ? 1 : 0);
    }
}

TEST(ProgressBar, OutOfPrecisionRangePaintsNoFill) {
    ProgressBar bar;
    bar.resize(220, 32);
    bar.setValue(50);
    bar.setMinimum(1e300);
    // With the minimum equal to the maximum the span is zero and no fill is drawn; the value lies
    // past int range, and valueText shows int max.
    EXPECT_TRUE(bar.filledRectForTesting().isEmpty());
    EXPECT_EQ(bar.valueText(), QString::number(std::numeric_limits<int>::max()));
}

TEST(ProgressBar, ValueIsClampedAndSmallMovesIgnored) {
    ProgressBar bar;
    QSignalSpy spy(&bar, &ProgressBar::valueChanged);
    bar.setValue(50);
    // A move of 0.0004 is below the change threshold: no second signal and the value stays 50.
    bar.setValue(50.0004);
    EXPECT_EQ(bar.value(), 50);
    EXPECT_EQ(spy.count(), 1);
    // NaN goes to 0, a huge value clamps to 100 and negative infinity to 0.
    bar.setValue(std::nan(""));
    EXPECT_EQ(bar.value(), 0);
    bar.setValue(1e9);
    EXPECT_EQ(bar.value(), 100);
    bar.setValue(-std::numeric_limits<double>::infinity());
    EXPECT_EQ(bar.value(), 0);
}

TEST(ProgressBar, ValueTextRoundsHalfAwayFromZero) {
    const std::pair<double, const char*> cases[] = {{2.5, "3"}, {-0.5, "-1"}, {42.5, "43"}, {-2.5, "-3"}, {2.4, "2"}};
    ProgressBar bar;
    // A minimum of -10 lets negative values through, so rounding is checked on both sides of zero:
    // 2.5 gives 3, -2.5 gives -3, -0.5 gives -1.
    bar.setMinimum(-10);
    for (const auto& [value, text] : cases) {
        bar.setValue(value);
        EXPECT_EQ(bar.valueText(), QString(text)) << value;
    }
}

TEST(ProgressBar, FillGeometry) {
    ProgressBar bar;
    bar.resize(220, 32);
    bar.setValue(0.1);  // 0.22 px rounds up to a dot as wide as the bar is thick
    // The 3 px track is centred vertically at (32 - 3) / 2 = 14.5; 0.1% of 220 px is only 0.22 px.
    EXPECT_EQ(bar.filledRectForTesting(), QRectF(0, 14.5, 3, 3));
    bar.setValue(50);
    // Half of the 220 px bar is 110 px of fill.
    EXPECT_EQ(bar.filledRectForTesting(), QRectF(0, 14.5, 110, 3));

    bar.resize(100, 32);  // narrower than barWidth: the bar spans it all
    bar.setValue(100);
    EXPECT_EQ(bar.filledRectForTesting(), QRectF(0, 14.5, 100, 3));
    bar.resize(400, 32);  // wider: barWidth centred
    EXPECT_EQ(bar.filledRectForTesting(), QRectF(90, 14.5, 220, 3));

    bar.setTrackThickness(40);
    bar.resize(220, 40);
    // A track as thick as the widget fills it completely, starting at y 0.
    EXPECT_EQ(bar.filledRectForTesting(), QRectF(0, 0, 220, 40));
    // Negative and NaN thicknesses are ignored, so the earlier 40 stays.
    bar.setTrackThickness(-1);
    bar.setTrackThickness(std::nan(""));
    EXPECT_EQ(bar.trackThickness(), 40);
}

TEST(ProgressBar, PausedOrErrorSegmentIsStillAndCentred) {
    ProgressBar bar;
    bar.resize(200, 32);
    bar.setIsIndeterminate(true);
    bar.setShowPaused(true);
    // A paused or errored indeterminate bar shows a still 88 px segment of 200, placed at (200 -
    // 88) / 2 = 56.
    EXPECT_EQ(bar.filledRectForTesting(), QRectF(56, 14.5, 88, 3));
    bar.setShowError(true);
    EXPECT_EQ(bar.filledRectForTesting(), QRectF(56, 14.5, 88, 3));
}

TEST(ProgressBar, TimerRunsOnlyUnderFullMotionWhileVisible) {
    ProgressBar bar;
    bar.setIsIndeterminate(true);
    EXPECT_FALSE(bar.isAnimating());  // not shown yet
    {
        MotionScope reduced(MotionPolicy::Mode::Reduced);
        bar.show();
        EXPECT_FALSE(bar.isAnimating());
        EventRecorder recorder;
        // Switching to full motion while shown starts the timer at once and posts one StateChanged
        // with the animated flag set.
        MotionPolicy::instance()->setMode(MotionPolicy::Mode::Full);
        EXPECT_TRUE(bar.isAnimating());
        ASSERT_EQ(countOf(recorder, QAccessible::StateChanged), 1);
        EXPECT_TRUE(recorder.events().front().changes->animated);
    }
    EXPECT_TRUE(waitFor([&] { return bar.indeterminatePhaseForTesting() > 0.0; }));
    // Pausing, disabling or hiding each stops the timer, and undoing them restarts it.
    bar.setShowPaused(true);
    EXPECT_FALSE(bar.isAnimating());
    bar.setShowPaused(false);
    EXPECT_TRUE(bar.isAnimating());
    bar.setEnabled(false);
    EXPECT_FALSE(bar.isAnimating());
    bar.setEnabled(true);
    bar.hide();
    EXPECT_FALSE(bar.isAnimating());
    bar.show();
    // This scope lasts until the test ends; disabled motion stops the timer immediately.
    MotionScope off(MotionPolicy::Mode::Disabled);
    EXPECT_FALSE(bar.isAnimating());
}

TEST(ProgressBar, Accessible) {
    ProgressBar bar;
    bar.setValue(42.5);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&bar);
    ASSERT_TRUE(iface);
    EXPECT_EQ(iface->role(), QAccessible::ProgressBar);
    EXPECT_TRUE(iface->state().readOnly);
    EXPECT_FALSE(iface->state().editable);
    // The value text is rounded ("43"), while the value interface reports the exact 42.5.
    EXPECT_EQ(iface->text(QAccessible::Value), "43");
    EXPECT_EQ(iface->text(QAccessible::Description), "");
    QAccessibleValueInterface* value = iface->valueInterface();
    ASSERT_TRUE(value);
    EXPECT_EQ(value->currentValue().toDouble(), 42.5);
    EXPECT_EQ(value->maximumValue().toDouble(), 100.0);
    // The bar is read-only to assistive tech: setting a value through the interface changes
    // nothing.
    value->setCurrentValue(10);
    EXPECT_EQ(bar.value(), 42.5);

    EventRecorder recorder;
    bar.setIsIndeterminate(true);
    EXPECT_EQ(iface->text(QAccessible::Value), "In progress");
    EXPECT_EQ(iface->text(QAccessible::Description), "In progress");
    // Indeterminate mode has no numeric value, so currentValue is invalid and the state is busy;
    // paused clears busy, and error replaces the description.
    EXPECT_FALSE(value->currentValue().isValid());
    EXPECT_TRUE(iface->state().busy);
    ASSERT_EQ(countOf(recorder, QAccessible::DescriptionChanged), 1);
    bar.setShowPaused(true);
    EXPECT_EQ(iface->text(QAccessible::Description), "Paused");
    EXPECT_FALSE(iface->state().busy);
    bar.setShowError(true);
    EXPECT_EQ(iface->text(QAccessible::Description), "Error");
}

// ----- ProgressRing

TEST(ProgressRing, SizesFollowRingSize) {
    ProgressRing ring;
    EXPECT_EQ(ring.sizeHint(), QSize(32, 32));
    ring.setRingSize(RingSize::Small);
    // Small, the default and Large give 16, 32 and 64 px squares; Large also needs the full 64 as
    // its minimum.
    EXPECT_EQ(ring.sizeHint(), QSize(16, 16));
    ring.setRingSize(RingSize::Large);
    EXPECT_EQ(ring.sizeHint(), QSize(64, 64));
    EXPECT_EQ(ring.minimumSizeHint(), QSize(64, 64));
}

TEST(ProgressRing, ArcGeometry) {
    ProgressRing ring;
    ring.resize(32, 32);
    ring.setIsIndeterminate(false);
    ring.setIsActive(true);
    ring.setValue(25);
    auto arc = ring.arcGeometryForTesting();
    // The square is inset by half the 3 px pen: 32 - 3 = 29. Angles are in Qt's 1/16-degree units,
    // starting at 12 o'clock, and a negative span runs clockwise, so 25% spans -90 degrees.
    EXPECT_EQ(arc.square, QRectF(1.5, 1.5, 29, 29));
    EXPECT_EQ(arc.start, 90 * 16);
    EXPECT_EQ(arc.span, -90 * 16);  // a quarter, 12 to 3 o'clock
    ring.setValue(0);
    EXPECT_EQ(ring.arcGeometryForTesting().span, 0);

    ring.resize(10, 40);  // side 10, circle centred vertically
    arc = ring.arcGeometryForTesting();
    EXPECT_EQ(arc.pen, 3.0);
    // The side is the shorter dimension, 10: the square is 10 - 3 = 7 wide at y (40 - 10) / 2 +
    // 1.5 = 16.5.
    EXPECT_EQ(arc.square, QRectF(1.5, 16.5, 7, 7));
    ring.setStrokeWidth(20);
    // On a 10 px side a 20 px stroke is expected to be drawn at 9.
    EXPECT_EQ(ring.arcGeometryForTesting().pen, 9.0);

    ring.setIsIndeterminate(true);
    // The indeterminate arc is a fixed 105-degree sweep, and a zero-width widget yields an empty
    // square.
    EXPECT_EQ(ring.arcGeometryForTesting().span, -105 * 16);
    ring.resize(0, 10);
    EXPECT_TRUE(ring.arcGeometryForTesting().square.isEmpty());
}

TEST(ProgressRing, HugeRangesDoNotOverflow) {
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    ProgressRing ring;
    ring.resize(32, 32);
    ring.setIsIndeterminate(false);
    ring.setIsActive(true);
    ring.setMinimum(kMin);
    ring.setMaximum(kMax);
    ring.setValue(kMax);
    // Over the full int range the span is computed without overflow: the maximum gives a full
    // circle, and 0 gives half.
    EXPECT_EQ(ring.arcGeometryForTesting().span, -360 * 16);
    ring.setValue(0);
    EXPECT_EQ(ring.arcGeometryForTesting().span, -180 * 16);

    ring.setMinimum(kMax);  // at the limit the minimum moves down instead
    // The maximum cannot rise above int max, so the minimum is placed one below it instead.
    EXPECT_EQ(ring.minimum(), kMax - 1);
    EXPECT_EQ(ring.maximum(), kMax);
}

TEST(ProgressRing, RangeRepairAndClamp) {
    ProgressRing ring;
    QSignalSpy maxSpy(&ring, &ProgressRing::maximumChanged);
    ring.setValue(500);
    // Values clamp into range: 500 becomes 100; a maximum of 0 on minimum 0 is pushed to 1,
    // dragging the value to 1 with one signal.
    EXPECT_EQ(ring.value(), 100);
    ring.setMaximum(0);
    EXPECT_EQ(ring.maximum(), 1);
    EXPECT_EQ(ring.value(), 1);
    EXPECT_EQ(maxSpy.count(), 1);
}

TEST(ProgressRing, SpinFollowsActiveStatusAndMotion) {
    ProgressRing ring;
    ring.show();
    EXPECT_FALSE(ring.isAnimating());  // inactive
    ring.setIsActive(true);
    // The ring spins only while shown, active and Running.
    EXPECT_TRUE(ring.isAnimating());
    EXPECT_TRUE(waitFor([&] { return ring.indeterminatePhaseForTesting() > 0.0; }));

    ring.setStatus(RingStatus::Paused);
    EXPECT_FALSE(ring.isAnimating());
    const double held = ring.indeterminatePhaseForTesting();
    ring.setStatus(RingStatus::Running);
    EXPECT_TRUE(ring.isAnimating());
    // Pausing holds the phase, and resuming continues from that exact phase.
    EXPECT_EQ(ring.indeterminatePhaseForTesting(), held);  // resumes from where it stopped

    {
        MotionScope reduced(MotionPolicy::Mode::Reduced);
        EXPECT_FALSE(ring.isAnimating());
    }
    EXPECT_TRUE(ring.isAnimating());
    ring.setAnimationEnabled(false);
    EXPECT_FALSE(ring.isAnimating());
    // Turning animation off stops the spin and resets the phase to 0, so the arc starts again at
    // 12 o'clock.
    EXPECT_EQ(ring.indeterminatePhaseForTesting(), 0.0);
    EXPECT_EQ(ring.arcGeometryForTesting().start, 90 * 16);
}

TEST(ProgressRing, Accessible) {
    ProgressRing ring;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&ring);
    ASSERT_TRUE(iface);
    EXPECT_EQ(iface->role(), QAccessible::ProgressBar);
    // A default ring is inactive and indeterminate: the description is "Inactive" and the value
    // text "In progress".
    EXPECT_EQ(iface->text(QAccessible::Description), "Inactive");
    EXPECT_EQ(iface->text(QAccessible::Value), "In progress");
    ring.setIsActive(true);
    EXPECT_TRUE(iface->state().busy);
    EXPECT_EQ(iface->text(QAccessible::Description), "In progress");
    ring.setStatus(RingStatus::Error);
    EXPECT_EQ(iface->text(QAccessible::Description), "Error");
    // Error status clears busy; in determinate mode the value text and the value interface both
    // report 30.
    EXPECT_FALSE(iface->state().busy);
    ring.setIsIndeterminate(false);
    ring.setValue(30);
    EXPECT_EQ(iface->text(QAccessible::Value), "30");
    EXPECT_EQ(iface->valueInterface()->currentValue().toInt(), 30);
}

}  // namespace
