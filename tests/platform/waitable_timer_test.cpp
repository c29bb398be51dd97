#include "platform/waitable_timer.h"

#include <gtest/gtest.h>

#include <chrono>

#include "tests/support/test_env.h"

using platform::WaitableTimer;
using platform::WaitStatus;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

TEST(WaitableTimer, FallsBackToAnOrdinaryTimerAndThenToNone) {
    const struct {
        const char* mode;
        bool valid;
        bool highResolution;
    } cases[] = {{"no-high-resolution", true, false}, {"none", false, false}};
    {
        const WaitableTimer timer = WaitableTimer::create();
        ASSERT_TRUE(timer.valid());
        // Systems before Windows 10 1803 refuse the high-resolution kind (Wine 8 makes it).
        RecordProperty("highResolution", timer.highResolution() ? "yes" : "no");
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        testsupport::TestEnvironment env;
        env.setEnv("VANTREL_TEST_TIMER", c.mode);
        WaitableTimer timer = WaitableTimer::create();
        EXPECT_EQ(timer.valid(), c.valid);
        EXPECT_EQ(timer.highResolution(), c.highResolution);
        EXPECT_EQ(timer.setRelative(1ms), c.valid);
        EXPECT_EQ(timer.wait(5000), c.valid ? WaitStatus::Signaled : WaitStatus::Failed);
        EXPECT_EQ(timer.waitsForTesting(), c.valid ? 1u : 0u) << "only a wait on a timer counts";
    }
}

TEST(WaitableTimer, SignalsAtItsDueTimeAndResetsWhenWaitedOn) {
    WaitableTimer timer = WaitableTimer::create();
    ASSERT_TRUE(timer.valid());
    EXPECT_EQ(timer.wait(0), WaitStatus::Timeout) << "a timer never set is not signalled";

    const auto setAt = Clock::now();
    ASSERT_TRUE(timer.setRelative(3000us));
    EXPECT_EQ(timer.wait(5000), WaitStatus::Signaled);
    // Windows may end a timer's wait up to a little before its due time.
    EXPECT_GE(Clock::now() - setAt, 2500us) << "the wait ended long before the due time";
    EXPECT_EQ(timer.wait(0), WaitStatus::Timeout) << "a satisfied wait resets the timer";

    ASSERT_TRUE(timer.setRelative(10s));
    EXPECT_EQ(timer.wait(1), WaitStatus::Timeout);
    ASSERT_TRUE(timer.setRelative(1ms)) << "setting again replaces the due time";
    EXPECT_EQ(timer.wait(5000), WaitStatus::Signaled);
}

TEST(WaitableTimer, DueTimeIsFixedWhenSetNotWhenWaitedFor) {
    WaitableTimer timer = WaitableTimer::create();
    ASSERT_TRUE(timer.valid());
    ASSERT_TRUE(timer.setRelative(2ms));
    // Busy with other work past the due time (and past a default system tick
    // of 15.6 ms, for an ordinary timer): a wait then finds it signalled
    // without waiting at all.
    const auto busyUntil = Clock::now() + 20ms;
    while (Clock::now() < busyUntil) {
    }
    EXPECT_EQ(timer.wait(0), WaitStatus::Signaled);
    EXPECT_EQ(timer.wait(0), WaitStatus::Timeout);
}

TEST(WaitableTimer, ZeroOrNegativeDueTimeSignalsAtOnce) {
    WaitableTimer timer = WaitableTimer::create();
    ASSERT_TRUE(timer.valid());
    for (const auto due : {0us, -5000us}) {
        ASSERT_TRUE(timer.setRelative(due));
        EXPECT_EQ(timer.wait(1000), WaitStatus::Signaled);
    }
}

}  // namespace
