// Frames at the full rate, end to end. Runs alone: its verdict depends on the
// three processes getting the processor in time.

#include <gtest/gtest.h>

#include "tests/publisher/end_to_end_session.h"

using pubtest::Child;
using pubtest::launch;
using pubtest::Session;

TEST(PublisherFrameRate, ProbeReceivesFramesTheSenderProduced) {
    Session s;
    s.startSender(1920, 1080, 60);
    s.startPublisher(2, 60);
    // The probe wants a live block: one with a committed frame.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        const auto doc = pubtest::readJson(s.status);
        return doc && doc->value("confirmedFrame", false);
    }));
    const auto bmp = s.env.temp() / "f.bmp";
    // Frames must flow; the rate itself is measured by the frame-path benchmark, not here.
    Child probe = launch("loomcam-shared-frame-probe", {"--instance", "2", "--seconds", "3", "--accept-any-size",
                                                        "--min-fps", "5", "--dump-bmp", platform::pathToUtf8(bmp)});
    EXPECT_EQ(probe.waitExit(20000), 0u) << "publisher status: " << testsupport::readFile(s.status);

    s.sender.process.terminate();
    ASSERT_EQ(s.sender.process.wait(10000), platform::WaitStatus::Signaled);
    uint32_t width = 0, height = 0;
    const uint32_t counter = pubtest::bmpCounter(bmp, width, height);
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
