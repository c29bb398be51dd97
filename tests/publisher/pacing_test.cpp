// The pacing of frame steps. Built for Windows too and run under Wine: there a
// plain sleep lasts until the next system tick, so each step must wait for its
// schedule point on the waitable timer the publisher made at the start.

#include <gtest/gtest.h>

#include <chrono>

#include "publisher/publisher_context.h"
#include "tests/publisher/timer_modes.h"
#include "tests/support/test_env.h"

using namespace tovask::vcam;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

namespace {

TEST(PublisherPacing, NextStepIsOnePeriodOnWithoutBacklog) {
    const nanoseconds period(1000000000LL / 60);
    ASSERT_EQ(period.count(), 16666666);
    const Clock::time_point r{std::chrono::seconds(1000)};
    struct Case {
        const char* name;
        nanoseconds stepEnded;  // after the schedule point
        nanoseconds expected;   // after the schedule point
    };
    const Case cases[] = {
        {"on time", milliseconds(3), period},
        {"a step that waited for Spout's lock does not move the schedule", milliseconds(9), period},
        {"1.5 periods late: the next step runs at once", period * 5 / 2, period},
        {"two periods behind is still caught up", period * 3, period},
        {"3 periods late: the backlog is lost", period * 4, period * 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nextSchedulePoint(r, r + c.stepEnded, period) - r, c.expected) << c.name;
    }
}

TEST(PublisherPacing, StepsWaitForTheirSchedulePointOnTheTimer) {
    for (const auto& c : pubtest::kTimerModes) {
        SCOPED_TRACE(c.name);
        testsupport::TestEnvironment env;
        if (c.value) env.setEnv("VANTREL_TEST_TIMER", c.value);
        PublisherContext ctx;
        // Periods of 50 ms: no stall of the test's thread makes a step late.
        initPublisherContext(ctx, 0, 20);
        ASSERT_EQ(ctx.timer.valid(), c.timer);
        const nanoseconds period(1000000000LL / 20);

        const Clock::time_point start = Clock::now();
        const Clock::time_point next = paceFrameStep(ctx, start);
        EXPECT_EQ(next - start, period);
        EXPECT_GE(Clock::now(), next) << "the step ran before its schedule point";
        const uint64_t waits = ctx.timer.waitsForTesting();
        if (c.timer) {
            EXPECT_GE(waits, 1u) << "the wait did not go through the timer";
        }

        // 1.5 periods late: the next step runs at once, without a wait.
        const Clock::time_point late = Clock::now() - period * 3 / 2;
        EXPECT_EQ(paceFrameStep(ctx, late), late + period);
        EXPECT_EQ(ctx.timer.waitsForTesting(), waits);
        teardownOutput(ctx);
    }
}

}  // namespace
