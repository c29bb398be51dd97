/*
 * Tests the named activation channel, where postActivation hands a request to whichever process
 * holds an ActivationListener under that name and returns whether one took it. The first test
 * sends requests from a child process and from this one. It also checks that a second listener on
 * a held name throws, and that the name is free again once the listener is destroyed. The second
 * test installs a foreground-grant observer to check that the grant names the listening process
 * and comes before its callback runs, and that no grant is made when nobody listens.
 */
#include "platform/activation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/errors.h"
#include "platform/kernel_objects.h"
#include "platform/process.h"
#include "platform/strings.h"
#include "tests/platform/child_process.h"

namespace {

TEST(Activation, AnotherProcessReachesTheListener) {
    testsupport::TestEnvironment env;
    // Before any listener exists, posting finds nobody and returns false.
    EXPECT_FALSE(platform::postActivation("Tovask.Vantrel"));
    // Auto-reset event: each wait consumes one set, so each of the two waits below needs its own
    // activation.
    auto activated = platform::Event::create("", platform::Event::Reset::Auto, false);
    std::atomic<int> count{0};
    {
        auto listener = platform::ActivationListener::listen("Tovask.Vantrel", [&] {
            ++count;
            activated.set();
        });
        ASSERT_TRUE(listener.valid());
        // A second listener on a name that is already held throws SystemError instead of replacing
        // the first.
        EXPECT_THROW(platform::ActivationListener::listen("Tovask.Vantrel", [] {}), platform::SystemError);
        auto child = platformtest::startChild({"activate", "Tovask.Vantrel"});
        ASSERT_EQ(child->wait(10000), platform::WaitStatus::Signaled);
        EXPECT_EQ(child->exitCode(), 0u);
        EXPECT_EQ(activated.wait(10000), platform::WaitStatus::Signaled);
        EXPECT_TRUE(platform::postActivation("Tovask.Vantrel"));
        EXPECT_EQ(activated.wait(10000), platform::WaitStatus::Signaled);
        EXPECT_FALSE(platform::postActivation("Other"));
    }
    // Two deliveries in all: one from the child and one posted here, while the post to "Other"
    // reached no listener.
    EXPECT_EQ(count.load(), 2);
    // Gone with the listener.
    EXPECT_FALSE(platform::postActivation("Tovask.Vantrel"));
}

// The process whose window is asked to come forward gets the right to do so,
// before it is asked: otherwise it can still be behind when it acts.
TEST(Activation, TheListenersProcessMayComeForwardBeforeItIsAsked) {
    testsupport::TestEnvironment env;
    std::vector<uint32_t> grants;
    std::atomic<int> count{0};
    std::vector<int> activationsAtGrant;
    platform::setForegroundGrantObserverForTesting([&](uint32_t pid) {
        grants.push_back(pid);
        activationsAtGrant.push_back(count.load());
    });
    {
        auto activated = platform::Event::create("", platform::Event::Reset::Auto, false);
        auto listener = platform::ActivationListener::listen("Tovask.Vantrel", [&] {
            ++count;
            activated.set();
        });
        ASSERT_TRUE(platform::postActivation("Tovask.Vantrel"));
        EXPECT_EQ(activated.wait(10000), platform::WaitStatus::Signaled);
    }
    EXPECT_EQ(grants, std::vector<uint32_t>{platform::currentProcessId()});
    // The count was still 0 when the observer ran, so the grant came before the listener's
    // callback.
    EXPECT_EQ(activationsAtGrant, std::vector<int>{0});

    // The running instance is another process: the grant names that one.
    const auto ready = env.temp() / "listening";
    auto child = platformtest::startChild({"await-activation", "Other.Instance", platform::pathToUtf8(ready)});
    // The child writes the ready file only after its listener is up, so posting any earlier could
    // find nobody.
    ASSERT_TRUE(platformtest::waitForFile(ready));
    grants.clear();
    EXPECT_TRUE(platform::postActivation("Other.Instance"));
    ASSERT_EQ(child->wait(10000), platform::WaitStatus::Signaled);
    EXPECT_EQ(child->exitCode(), 0u);
    EXPECT_EQ(grants, std::vector<uint32_t>{child->pid()});

    // Nobody listening: nothing is granted.
    grants.clear();
    EXPECT_FALSE(platform::postActivation("Nobody"));
    EXPECT_TRUE(grants.empty());
    // The observer captures this test's locals by reference, so it is cleared before they go out
    // of scope.
    platform::setForegroundGrantObserverForTesting(nullptr);
}

}  // namespace
