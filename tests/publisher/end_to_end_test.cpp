// Sender simulator -> publisher -> probe and camera consumer, as real processes.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>
#ifndef _WIN32
#include <signal.h>
#endif

#include "platform/console_stop.h"
#include "platform/kernel_objects.h"
#include "platform/strings.h"
#include "publisher/records/loomcam_records.h"
#include "tests/publisher/end_to_end_session.h"

using pubtest::Child;
using pubtest::launch;
using pubtest::Session;
using namespace loomcam;

// Each way of stopping runs in a fresh Session. Every way must end the publisher with code 0
// within 8 seconds, leaving a "stopped" status, a valid proof, a free lease and no shared block.
TEST(PublisherEndToEnd, EachStopEndsThePublisherWithAValidProof) {
    // SIGTERM is what log-off, shut-down and a plain `kill` send.
    std::vector<std::string> ways = {"publisher-stop", "upstream-stop", "console"};
#ifndef _WIN32
    ways.insert(ways.end(), {"SIGTERM", "SIGHUP"});
#endif
    for (const std::string& way : ways) {
        SCOPED_TRACE(way);
        Session s;
        s.startSender();
        s.startPublisher();
        ASSERT_TRUE(pubtest::waitForState(s.status, "online"));
        if (way == "publisher-stop") s.publisherStop.set();
        if (way == "upstream-stop") s.upstreamStop.set();
        if (way == "console") { ASSERT_TRUE(platform::sendConsoleStop(s.publisher.process.pid())); }
#ifndef _WIN32
        if (way == "SIGTERM") { ASSERT_EQ(::kill(static_cast<pid_t>(s.publisher.process.pid()), SIGTERM), 0); }
        if (way == "SIGHUP") { ASSERT_EQ(::kill(static_cast<pid_t>(s.publisher.process.pid()), SIGHUP), 0); }
#endif
        EXPECT_EQ(s.publisher.waitExit(8000), 0u);
        EXPECT_EQ(pubtest::stateOf(s.status), "stopped");
        s.expectProof();
        EXPECT_TRUE(s.leaseFree(1));
        // Opening without creating finds no block once the publisher, the only process that had it
        // open here, has ended.
        auto block = platform::FileMapping::open(sharedFrameStateName(1), false);
        EXPECT_FALSE(block.valid()) << "the publisher's block ends with it";
    }
}

TEST(PublisherEndToEnd, UserStopMarksTheInstanceReleasedAtExit) {
    Session s;
    s.startSender();
    s.startPublisher();
    ASSERT_TRUE(pubtest::waitForState(s.status, "online"));
    // Keep the block alive after the publisher ends, as the camera does.
    auto block = platform::FileMapping::open(sharedFrameStateName(1), false);
    ASSERT_TRUE(block.valid());
    // Both events are set; the user stop is what makes the exit a release by the user.
    s.userStop.set();
    s.publisherStop.set();
    EXPECT_EQ(s.publisher.waitExit(8000), 0u);
    // Read through the test's own mapping, which outlives the publisher. The released block names
    // no producer, handle or frame serial.
    const auto& b = *reinterpret_cast<const SharedFrameState*>(block.data());
    EXPECT_EQ(b.state, kStateReleasedByUser);
    EXPECT_EQ(b.producerProcessId, 0u);
    EXPECT_EQ(b.sharedHandle, 0u);
    EXPECT_EQ(b.frameSerial, 0);
    s.expectProof();
}

TEST(PublisherEndToEnd, LosingTheSenderRetiresTheOutputAndReleasesTheLease) {
    Session s;
    s.startSender();
    s.startPublisher();
    ASSERT_TRUE(pubtest::waitForState(s.status, "online"));
    auto block = platform::FileMapping::open(sharedFrameStateName(1), false);
    ASSERT_TRUE(block.valid());
    // b refers into the live mapping, so each later read sees what the publisher has written
    // since.
    const auto& b = *reinterpret_cast<const SharedFrameState*>(block.data());
    // Baseline: losing the sender raises the generation by one, and the next sender raises it by
    // one more.
    const int64_t generation = b.generation;
    // While online the publisher holds the lease, so the no-wait attempt fails.
    EXPECT_FALSE(s.leaseFree(1));

    // The sender ends without any stop event, as a crashed sender would.
    s.sender.process.terminate();
    ASSERT_EQ(s.sender.process.wait(10000), platform::WaitStatus::Signaled);
    ASSERT_TRUE(pubtest::waitForState(s.status, "waiting-for-webcast"));
    EXPECT_EQ(b.state, kStateNotLive);
    EXPECT_EQ(b.producerProcessId, 0u);
    EXPECT_EQ(b.generation, generation + 1);
    EXPECT_TRUE(s.leaseFree(1));
    // The publisher itself keeps running, waiting for another sender.
    EXPECT_TRUE(s.publisher.process.running());

    // A new sender is picked up again on the same block.
    s.startSender();
    ASSERT_TRUE(pubtest::waitForState(s.status, "online"));
    EXPECT_EQ(b.generation, generation + 2);
}

TEST(PublisherEndToEnd, LeaseHeldElsewhereReportsTheInstanceOccupied) {
    Session s;
    // The test creates the lease already owned, so the publisher finds the instance occupied.
    // Releasing it later lets the same publisher go online without a restart.
    auto lease = platform::Mutex::create(producerLeaseName(1), true);
    s.startSender();
    s.startPublisher();
    ASSERT_TRUE(pubtest::waitForState(s.status, "instance-occupied"));
    const auto doc = pubtest::readJson(s.status);
    EXPECT_EQ((*doc)["detail"], "Another producer owns this Loomcam instance");
    lease.release();
    EXPECT_TRUE(pubtest::waitForState(s.status, "online"));
}

TEST(PublisherEndToEnd, CameraWithAnotherModeSeesMismatchWhileFramesFlow) {
    Session s;
    const auto consumerStatus = s.env.temp() / "consumer.json";
    // The camera asks for 1280x720 while the sender sends 320x180, so the publisher reports a mode
    // mismatch. The camera must still verify at least 10 frames.
    Child camera = launch("camera-consumer", {"--instance", "2", "--width", "1280", "--height", "720", "--read",
                                              "--status", platform::pathToUtf8(consumerStatus)});
    s.startSender();
    s.startPublisher();
    ASSERT_TRUE(pubtest::waitForState(s.status, "online-consumer-mode-mismatch"));
    EXPECT_TRUE(testsupport::waitUntil([&] {
        const auto doc = pubtest::readJson(consumerStatus);
        return doc && (*doc)["verified"].get<uint64_t>() >= 10;
    }));
}

// A copy that never completes holds the run in flight; a stop still ends it in bounds.
TEST(PublisherEndToEnd, StopEndsARunWhoseCopyNeverCompletes) {
    Session s;
    // Set before the publisher starts, so the child inherits it and its GPU copy query never
    // completes.
    s.env.setEnv("VANTREL_TEST_GPU_QUERY", "never");
    s.startSender();
    s.startPublisher();
    // The beacon's name includes the process creation time, which is read once it becomes nonzero.
    const uint64_t creation = [&] {
        testsupport::waitUntil([&] { return s.publisher.process.creationTime() != 0; });
        return s.publisher.process.creationTime();
    }();
    auto beaconMapping = platform::FileMapping::open(pendingBeaconName(s.publisher.process.pid(), creation), false);
    ASSERT_TRUE(testsupport::waitUntil([&] {
        // The beacon may not exist yet, so the open is retried inside the wait until it succeeds
        // and readBeaconFields shows a pending query.
        if (!beaconMapping)
            beaconMapping = platform::FileMapping::open(pendingBeaconName(s.publisher.process.pid(), creation), false);
        if (!beaconMapping) return false;
        PendingBeacon out{};
        auto& beacon = *reinterpret_cast<PendingBeacon*>(beaconMapping.data());
        return readBeaconFields(beacon, out) && out.pendingKind == kPendingQuery;
    }));
    const auto stopAt = std::chrono::steady_clock::now();
    s.publisherStop.set();
    EXPECT_EQ(s.publisher.waitExit(8000), 0u);
    // Tighter than waitExit's 8 seconds: the stop must end the stuck run within 6.
    EXPECT_LT(std::chrono::steady_clock::now() - stopAt, std::chrono::seconds(6));
    s.expectProof();
    EXPECT_TRUE(s.leaseFree(1));
}

TEST(PublisherEndToEnd, ConnectionFollowsTheSendersAdapterAndRefusesOtherFormats) {
    {
        Session s;
        // Two adapters are presented and the sender uses the second, so only a device on it can
        // open the sender's texture. The block must record that adapter's LUID.
        s.env.setEnv("VANTREL_GPU_ADAPTERS", "2");
        s.startSender(320, 180, 60, {"--adapter", "1"});
        s.startPublisher();
        ASSERT_TRUE(pubtest::waitForState(s.status, "online"));
        auto block = platform::FileMapping::open(sharedFrameStateName(1), false);
        ASSERT_TRUE(block.valid());
        EXPECT_EQ(reinterpret_cast<const SharedFrameState*>(block.data())->adapterLuidLow, 0x1001u)
            << "only the second adapter opens the sender's texture";
    }
    {
        Session s;
        // A sender texture in another format is refused: the status reads connect-failed with the
        // sender's width, and the lease is given back.
        s.startSender(320, 180, 60, {"--format", "28"});
        s.startPublisher();
        ASSERT_TRUE(pubtest::waitForState(s.status, "connect-failed"));
        const auto doc = pubtest::readJson(s.status);
        EXPECT_EQ((*doc)["detail"], "Could not open the Spout D3D11 texture");
        EXPECT_EQ((*doc)["width"], 320);
        EXPECT_TRUE(s.leaseFree(1));
    }
}
