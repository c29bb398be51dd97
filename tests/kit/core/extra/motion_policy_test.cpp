/*
 * Tests the MotionPolicy singleton and startAnimation. The mode (Full, Reduced or Disabled) caps
 * animation durations, decides which kinds of animation run, and retimes or finishes animations
 * already started through startAnimation when it changes. Because the singleton's mode outlives a
 * test, the fixture resets it to Full before and after each one. Tests that need the animation
 * timer pump the event loop until the animation stops or a deadline passes.
 */
#include "kit/core/motion_policy.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPauseAnimation>
#include <QSequentialAnimationGroup>
#include <QVariantAnimation>
#include <memory>

#include "tests/support/test_env.h"

using namespace fluent;
using Mode = MotionPolicy::Mode;
using Kind = MotionPolicy::Kind;

namespace {

class MotionPolicyTest : public ::testing::Test {
protected:
    // The policy is process-wide, so a mode left over from one test would change the next test's
    // durations.
    void SetUp() override { MotionPolicy::instance()->setMode(Mode::Full); }
    void TearDown() override { MotionPolicy::instance()->setMode(Mode::Full); }

    // Runs from 0 to 1, so an animation jumped to its end reads exactly 1.0.
    static std::unique_ptr<QVariantAnimation> animation() {
        auto a = std::make_unique<QVariantAnimation>();
        a->setStartValue(0.0);
        a->setEndValue(1.0);
        return a;
    }

    // Lets the animation timer run until the animation stops (bounded by a deadline).
    static bool runUntilStopped(const QAbstractAnimation& a) {
        return testsupport::waitUntil([&] {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            return a.state() == QAbstractAnimation::Stopped;
        });
    }
};

}  // namespace

TEST_F(MotionPolicyTest, EffectiveDurationCapsNeverScales) {
    struct Case {
        Mode mode;
        int base;
        bool enabled;
        int expected;
    };
    // Reduced caps 250 to 50 but leaves 30 as it is, so durations are only ever capped, never
    // scaled. A negative base gives 0, animation switched off gives 0 in every mode, and Full
    // leaves 700 untouched.
    const Case cases[] = {
        {Mode::Full, 250, true, 250},   {Mode::Reduced, 250, true, 50},  {Mode::Disabled, 250, true, 0},
        {Mode::Reduced, 30, true, 30},  {Mode::Full, -5, true, 0},       {Mode::Full, 250, false, 0},
        {Mode::Reduced, 250, false, 0}, {Mode::Disabled, 250, false, 0}, {Mode::Full, 700, true, 700},
    };
    for (const Case& c : cases) {
        MotionPolicy::instance()->setMode(c.mode);
        // Streams the mode, base and flag to identify the failing row.
        EXPECT_EQ(MotionPolicy::instance()->effectiveDuration(c.base, c.enabled), c.expected)
            << int(c.mode) << " " << c.base << " " << c.enabled;
    }
}

TEST_F(MotionPolicyTest, ShouldAnimateByModeAndKind) {
    struct Case {
        Mode mode;
        bool transition;
        bool continuous;
    };
    // Reduced still allows transitions but stops continuous motion, and Disabled stops both.
    // Animation switched off always gives false.
    const Case cases[] = {{Mode::Full, true, true}, {Mode::Reduced, true, false}, {Mode::Disabled, false, false}};
    for (const Case& c : cases) {
        MotionPolicy::instance()->setMode(c.mode);
        EXPECT_EQ(MotionPolicy::instance()->shouldAnimate(true, Kind::Transition), c.transition);
        EXPECT_EQ(MotionPolicy::instance()->shouldAnimate(true, Kind::Continuous), c.continuous);
        EXPECT_FALSE(MotionPolicy::instance()->shouldAnimate(false, Kind::Transition));
        EXPECT_FALSE(MotionPolicy::instance()->shouldAnimate(false, Kind::Continuous));
    }
}

TEST_F(MotionPolicyTest, SetModeEmitsOnlyOnRealChange) {
    MotionPolicy* policy = MotionPolicy::instance();
    int changes = 0;
    QObject context;
    // The context object cuts the connection when it goes out of scope, so the singleton cannot
    // call the lambda into this dead frame during later tests.
    QObject::connect(policy, &MotionPolicy::modeChanged, &context, [&] { ++changes; });
    policy->setMode(Mode::Reduced);
    policy->setMode(Mode::Reduced);
    // An out-of-range value is rejected, leaving Reduced and emitting nothing.
    policy->setMode(static_cast<Mode>(3));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(policy->mode(), Mode::Reduced);
    // mode is a writable property, so setProperty goes through setMode and emits.
    EXPECT_TRUE(policy->setProperty("mode", QVariant::fromValue(Mode::Disabled)));
    EXPECT_EQ(policy->mode(), Mode::Disabled);
    EXPECT_EQ(changes, 2);
}

TEST_F(MotionPolicyTest, StartAnimationTimesByPolicy) {
    MotionPolicy::instance()->setMode(Mode::Reduced);
    auto reduced = animation();
    // The base of 400 is capped to Reduced's 50 and really runs through the timer.
    startAnimation(reduced.get(), 400, true);
    EXPECT_EQ(reduced->duration(), 50);
    EXPECT_EQ(reduced->state(), QAbstractAnimation::Running);
    EXPECT_TRUE(runUntilStopped(*reduced));

    // Not enabled: zero duration, the end value at once, without the event loop.
    MotionPolicy::instance()->setMode(Mode::Full);
    auto off = animation();
    int finished = 0;
    QObject::connect(off.get(), &QAbstractAnimation::finished, [&] { ++finished; });
    // With animation off the animation finishes inside the call, so finished has already fired
    // once.
    startAnimation(off.get(), 400, false);
    EXPECT_EQ(off->duration(), 0);
    EXPECT_EQ(off->state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(off->currentValue().toDouble(), 1.0);
    EXPECT_EQ(finished, 1);

    MotionPolicy::instance()->setMode(Mode::Disabled);
    auto disabled = animation();
    startAnimation(disabled.get(), 250, true);
    EXPECT_EQ(disabled->state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(disabled->currentValue().toDouble(), 1.0);

    // The cast picks an overload. A null animation is accepted and does nothing.
    startAnimation(static_cast<QVariantAnimation*>(nullptr), 100, true);  // ignored
}

TEST_F(MotionPolicyTest, StartAnimationDeletesWhenStoppedOnRequest) {
    // release hands ownership to DeleteWhenStopped. Deletion goes through deferred-delete events,
    // so they are flushed until the QPointer clears.
    QPointer<QVariantAnimation> a = animation().release();
    startAnimation(a.data(), 200, false, QAbstractAnimation::DeleteWhenStopped);
    EXPECT_TRUE(testsupport::waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return a.isNull();
    }));
}

TEST_F(MotionPolicyTest, ModeChangeRetimesRunningAnimations) {
    auto a = animation();
    startAnimation(a.get(), 400, true);
    // With 100 ms already played, a cap of 50 alone would end before the current position. The new
    // duration is the position plus 50, which gives 150.
    a->setCurrentTime(100);
    MotionPolicy::instance()->setMode(Mode::Reduced);
    EXPECT_EQ(a->duration(), 150);  // ends 50 ms after the change, never before its position
    EXPECT_EQ(a->state(), QAbstractAnimation::Running);

    // The base duration is remembered per animation, so Full restores 400.
    MotionPolicy::instance()->setMode(Mode::Full);
    EXPECT_EQ(a->duration(), 400);  // base duration back

    auto paused = animation();
    startAnimation(paused.get(), 400, true);
    paused->pause();
    // Disabled takes running animations to their end value at once, but leaves paused ones paused
    // with their duration unchanged.
    MotionPolicy::instance()->setMode(Mode::Disabled);
    EXPECT_EQ(a->state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(a->currentValue().toDouble(), 1.0);
    EXPECT_EQ(paused->state(), QAbstractAnimation::Paused);
    EXPECT_EQ(paused->duration(), 400);
}

TEST_F(MotionPolicyTest, RestartReplacesEntryAndNotEnabledFinishesOnModeChange) {
    auto a = animation();
    auto b = animation();
    startAnimation(a.get(), 400, true);
    startAnimation(b.get(), 400, true);
    // The registry holds one entry per animation, so starting it again replaces the entry instead
    // of adding one.
    startAnimation(a.get(), 400, true);  // started again while running: still one entry
    int entries = 0;
    for (const auto& e : MotionRegistry::instance().entries()) entries += e.animation == a.get();
    EXPECT_EQ(entries, 1);

    // Re-started with animation off while running: the flag is replaced, and the
    // next mode change takes it to its end even though the mode allows motion.
    startAnimation(static_cast<QAbstractAnimation*>(a.get()), false);
    EXPECT_EQ(a->duration(), 0);
    // The stored flag says off, so a mode change finishes a even though Reduced allows motion.
    // Meanwhile b is retimed to Reduced's cap.
    MotionPolicy::instance()->setMode(Mode::Reduced);
    EXPECT_EQ(a->state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(a->currentValue().toDouble(), 1.0);
    EXPECT_EQ(b->state(), QAbstractAnimation::Running);
    EXPECT_EQ(b->duration(), 50);
}

// Each leaf is capped on its own: the move goes from 250 to 50 and the pause from 100 to 50. The
// sequential group's duration is their sum, 100.
TEST_F(MotionPolicyTest, GroupLeavesAreTimedEach) {
    MotionPolicy::instance()->setMode(Mode::Reduced);
    QSequentialAnimationGroup group;
    auto* move = new QVariantAnimation(&group);
    move->setStartValue(0.0);
    move->setEndValue(1.0);
    move->setDuration(250);
    group.addAnimation(move);
    auto* pause = group.addPause(100);
    startAnimation(&group, true);
    EXPECT_EQ(move->duration(), 50);
    EXPECT_EQ(pause->duration(), 50);
    EXPECT_EQ(group.duration(), 100);
    group.stop();
}

// Under Disabled the whole group finishes inside the call, with its leaf at its end value.
TEST_F(MotionPolicyTest, DisabledGroupFinishesAtOnce) {
    MotionPolicy::instance()->setMode(Mode::Disabled);
    QSequentialAnimationGroup group;
    auto* move = new QVariantAnimation(&group);
    move->setStartValue(0.0);
    move->setEndValue(1.0);
    move->setDuration(250);
    group.addAnimation(move);
    group.addPause(100);
    int finished = 0;
    QObject::connect(&group, &QAbstractAnimation::finished, [&] { ++finished; });
    startAnimation(&group, true);
    EXPECT_EQ(group.state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(move->currentValue().toDouble(), 1.0);
}

TEST(VisualEffects, OffUnderTests) {
    // The test environment sets SKIP_VISUAL_TEST and runs offscreen.
    EXPECT_FALSE(visualEffectsEnabled());
}
