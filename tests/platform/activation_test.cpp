#include "platform/activation.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/errors.h"
#include "platform/kernel_objects.h"
#include "tests/platform/child_process.h"

namespace {

TEST(Activation, AnotherProcessReachesTheListener) {
    testsupport::TestEnvironment env;
    EXPECT_FALSE(platform::postActivation("Tovask.Vantrel"));
    auto activated = platform::Event::create("", platform::Event::Reset::Auto, false);
    std::atomic<int> count{0};
    {
        auto listener = platform::ActivationListener::listen("Tovask.Vantrel", [&] {
            ++count;
            activated.set();
        });
        ASSERT_TRUE(listener.valid());
        EXPECT_THROW(platform::ActivationListener::listen("Tovask.Vantrel", [] {}), platform::SystemError);
        auto child = platformtest::startChild({"activate", "Tovask.Vantrel"});
        ASSERT_EQ(child->wait(10000), platform::WaitStatus::Signaled);
        EXPECT_EQ(child->exitCode(), 0u);
        EXPECT_EQ(activated.wait(10000), platform::WaitStatus::Signaled);
        EXPECT_TRUE(platform::postActivation("Tovask.Vantrel"));
        EXPECT_EQ(activated.wait(10000), platform::WaitStatus::Signaled);
        EXPECT_FALSE(platform::postActivation("Other"));
    }
    EXPECT_EQ(count.load(), 2);
    // Gone with the listener.
    EXPECT_FALSE(platform::postActivation("Tovask.Vantrel"));
}

}  // namespace
