// Sender simulator -> publisher -> probe and camera consumer, as real processes.

#include <gtest/gtest.h>

#include <cstring>

#include "platform/kernel_objects.h"
#include "platform/strings.h"
#include "publisher/records/loomcam_records.h"
#include "tests/publisher/publisher_test_support.h"
#include "tools/spout_sender_sim/test_pattern.h"

using pubtest::Child;
using pubtest::launch;
using namespace loomcam;

namespace {

constexpr char kSender[] = "TovaskWMC_0123456789abcdef";
constexpr char kSession[] = "0123456789ABCDEF";

struct Session {
    testsupport::TestEnvironment env;
    std::filesystem::path status = env.localAppData() / "native-publisher-status.json";
    std::filesystem::path senderStatus = env.temp() / "sender.json";
    std::filesystem::path proof = env.localAppData() / "native-output-proof.bin";
    platform::Event publisherStop = platform::Event::create("Local\\Test.Publisher.Stop", platform::Event::Reset::Manual, false);
    platform::Event upstreamStop = platform::Event::create("Local\\Test.Spout.Stop", platform::Event::Reset::Manual, false);
    platform::Event userStop = platform::Event::create("Local\\Test.UserStop", platform::Event::Reset::Manual, false);
    Child sender;
    Child publisher;

    void startSender(uint32_t w = 320, uint32_t h = 180, uint32_t fps = 60) {
        sender = launch("spout-sender-sim", {"--name", kSender, "--width", std::to_string(w), "--height",
                                             std::to_string(h), "--fps", std::to_string(fps), "--status",
                                             platform::pathToUtf8(senderStatus)});
    }
    void startPublisher(uint32_t instance = 2, uint32_t fps = 60) {
        publisher = launch("loomcam-spout-publisher",
                           {"--spout-name", kSender, "--spout-library", pubtest::spoutLibrary(), "--instance",
                            std::to_string(instance), "--fps", std::to_string(fps), "--stop-event",
                            "Local\\Test.Publisher.Stop", "--upstream-stop-event", "Local\\Test.Spout.Stop",
                            "--user-stop-event", "Local\\Test.UserStop", "--safe-exit-proof",
                            platform::pathToUtf8(proof), "--safe-exit-session", kSession, "--publisher-status",
                            platform::pathToUtf8(status)});
    }

    // A valid proof of the publisher process that was started.
    void expectProof() {
        const std::string bytes = testsupport::readFile(proof);
        ASSERT_EQ(bytes.size(), kProofSize);
        SafeExitProof p;
        std::memcpy(&p, bytes.data(), sizeof p);
        EXPECT_EQ(p.magic, kProofMagic);
        EXPECT_EQ(p.version, kProofVersion);
        EXPECT_EQ(p.size, kProofSize);
        EXPECT_EQ(p.processId, publisher.process.pid());
        EXPECT_EQ(p.creationTime, publisher.process.creationTime());
        for (std::size_t i = 0; i < 33; ++i) {
            const uint16_t expected = i < std::strlen(kSession) ? uint16_t(kSession[i]) : 0;
            ASSERT_EQ(i < 32 ? p.session[i] : uint16_t(p.terminator[0]), expected) << i;
        }
    }

    bool leaseFree(uint32_t index) {
        auto lease = platform::Mutex::create(producerLeaseName(index), false);
        const auto got = lease.wait(0);
        if (got == platform::WaitStatus::Signaled || got == platform::WaitStatus::Abandoned) {
            lease.release();
            return true;
        }
        return false;
    }
};

uint32_t bmpCounter(const std::filesystem::path& bmp, uint32_t& width, uint32_t& height) {
    const std::string bytes = testsupport::readFile(bmp);
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return 0;
    int32_t w = 0, h = 0;
    std::memcpy(&w, bytes.data() + 18, 4);
    std::memcpy(&h, bytes.data() + 22, 4);
    width = uint32_t(w);
    height = uint32_t(-h);  // top-down
    if (bytes.size() != 54 + std::size_t(width) * height * 4) return 0;
    return simulators::verifyPattern(reinterpret_cast<const uint8_t*>(bytes.data() + 54), std::size_t(width) * 4,
                                     width, height);
}

}  // namespace

TEST(EndToEnd, ProbeReceivesFramesTheSenderProduced) {
    Session s;
    s.startSender(1920, 1080, 60);
    s.startPublisher(2, 60);
    // The probe wants a live block: one with a committed frame.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        const auto doc = pubtest::readJson(s.status);
        return doc && doc->value("confirmedFrame", false);
    }));
    const auto bmp = s.env.temp() / "f.bmp";
    Child probe = launch("loomcam-shared-frame-probe", {"--instance", "2", "--seconds", "3", "--accept-any-size",
                                                        "--min-fps", "50", "--dump-bmp", platform::pathToUtf8(bmp)});
    EXPECT_EQ(probe.waitExit(20000), 0u);

    s.sender.process.terminate();
    ASSERT_EQ(s.sender.process.wait(10000), platform::WaitStatus::Signaled);
    uint32_t width = 0, height = 0;
    const uint32_t counter = bmpCounter(bmp, width, height);
    EXPECT_EQ(width, 1920u);
    EXPECT_EQ(height, 1080u);
    EXPECT_GE(counter, 1u) << "every pixel must belong to one whole sender frame";
    // The sender writes the last counter it produced ten times a second.
    const auto produced = pubtest::readJson(s.senderStatus);
    ASSERT_TRUE(produced);
    EXPECT_LE(counter, (*produced)["lastCounter"].get<uint32_t>() + 6);
    s.publisherStop.set();
    EXPECT_EQ(s.publisher.waitExit(8000), 0u);
}

TEST(EndToEnd, EachStopEndsThePublisherWithAValidProof) {
    const char* ways[] = {"publisher-stop", "upstream-stop", "console"};
    for (const char* way : ways) {
        SCOPED_TRACE(way);
        Session s;
        s.startSender();
        s.startPublisher();
        ASSERT_TRUE(pubtest::waitForState(s.status, "online"));
        if (std::string(way) == "publisher-stop") s.publisherStop.set();
        if (std::string(way) == "upstream-stop") s.upstreamStop.set();
        if (std::string(way) == "console") {
            ASSERT_TRUE(platform::sendConsoleStop(s.publisher.process.pid()));
        }
        EXPECT_EQ(s.publisher.waitExit(8000), 0u);
        EXPECT_EQ(pubtest::stateOf(s.status), "stopped");
        s.expectProof();
        EXPECT_TRUE(s.leaseFree(1));
        auto block = platform::FileMapping::open(sharedFrameStateName(1), false);
        EXPECT_FALSE(block.valid()) << "the publisher's block ends with it";
    }
}

TEST(EndToEnd, UserStopMarksTheInstanceReleasedAtExit) {
    Session s;
    s.startSender();
    s.startPublisher();
    ASSERT_TRUE(pubtest::waitForState(s.status, "online"));
    // Keep the block alive after the publisher ends, as the camera does.
    auto block = platform::FileMapping::open(sharedFrameStateName(1), false);
    ASSERT_TRUE(block.valid());
    s.userStop.set();
    s.publisherStop.set();
    EXPECT_EQ(s.publisher.waitExit(8000), 0u);
    const auto& b = *reinterpret_cast<const SharedFrameState*>(block.data());
    EXPECT_EQ(b.state, kStateReleasedByUser);
    EXPECT_EQ(b.producerProcessId, 0u);
    EXPECT_EQ(b.sharedHandle, 0u);
    EXPECT_EQ(b.frameSerial, 0);
    s.expectProof();
}

TEST(EndToEnd, LosingTheSenderRetiresTheOutputAndReleasesTheLease) {
    Session s;
    s.startSender();
    s.startPublisher();
    ASSERT_TRUE(pubtest::waitForState(s.status, "online"));
    auto block = platform::FileMapping::open(sharedFrameStateName(1), false);
    ASSERT_TRUE(block.valid());
    const auto& b = *reinterpret_cast<const SharedFrameState*>(block.data());
    const int64_t generation = b.generation;
    EXPECT_FALSE(s.leaseFree(1));

    s.sender.process.terminate();
    ASSERT_EQ(s.sender.process.wait(10000), platform::WaitStatus::Signaled);
    ASSERT_TRUE(pubtest::waitForState(s.status, "waiting-for-webcast"));
    EXPECT_EQ(b.state, kStateNotLive);
    EXPECT_EQ(b.producerProcessId, 0u);
    EXPECT_EQ(b.generation, generation + 1);
    EXPECT_TRUE(s.leaseFree(1));
    EXPECT_TRUE(s.publisher.process.running());

    // A new sender is picked up again on the same block.
    s.startSender();
    ASSERT_TRUE(pubtest::waitForState(s.status, "online"));
    EXPECT_EQ(b.generation, generation + 2);
}

TEST(EndToEnd, LeaseHeldElsewhereReportsTheInstanceOccupied) {
    Session s;
    auto lease = platform::Mutex::create(producerLeaseName(1), true);
    s.startSender();
    s.startPublisher();
    ASSERT_TRUE(pubtest::waitForState(s.status, "instance-occupied"));
    const auto doc = pubtest::readJson(s.status);
    EXPECT_EQ((*doc)["detail"], "Another producer owns this Loomcam instance");
    lease.release();
    EXPECT_TRUE(pubtest::waitForState(s.status, "online"));
}

TEST(EndToEnd, CameraWithAnotherModeSeesMismatchWhileFramesFlow) {
    Session s;
    const auto consumerStatus = s.env.temp() / "consumer.json";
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
TEST(EndToEnd, StopEndsARunWhoseCopyNeverCompletes) {
    Session s;
    s.env.setEnv("VANTREL_TEST_GPU_QUERY", "never");
    s.startSender();
    s.startPublisher();
    const uint64_t creation = [&] {
        testsupport::waitUntil([&] { return s.publisher.process.creationTime() != 0; });
        return s.publisher.process.creationTime();
    }();
    auto beaconMapping = platform::FileMapping::open(pendingBeaconName(s.publisher.process.pid(), creation), false);
    ASSERT_TRUE(testsupport::waitUntil([&] {
        if (!beaconMapping) beaconMapping = platform::FileMapping::open(pendingBeaconName(s.publisher.process.pid(), creation), false);
        if (!beaconMapping) return false;
        PendingBeacon out{};
        auto& beacon = *reinterpret_cast<PendingBeacon*>(beaconMapping.data());
        return readBeaconFields(beacon, out) && out.pendingKind == kPendingQuery;
    }));
    const auto stopAt = std::chrono::steady_clock::now();
    s.publisherStop.set();
    EXPECT_EQ(s.publisher.waitExit(8000), 0u);
    EXPECT_LT(std::chrono::steady_clock::now() - stopAt, std::chrono::seconds(6));
    s.expectProof();
    EXPECT_TRUE(s.leaseFree(1));
}
