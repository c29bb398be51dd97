/*
 * Brings up one output session as separate processes: a test environment, the sender simulator,
 * and the publisher. The publisher is wired to three named manual-reset stop events and to status
 * and proof files inside that environment. Tests call startSender and startPublisher, wait on the
 * publisher's status file and set one of the events. They then check the safe-exit proof with
 * expectProof and the producer lease with leaseFree. bmpCounter reads a top-down 32-bit BMP and
 * hands its pixels to the simulator's pattern check.
 */
#pragma once

// One output session as vantrel runs it: the session's events, the sender
// simulator and the publisher, with the files they write in a test environment.

#include <gtest/gtest.h>

#include <cstring>

#include "platform/kernel_objects.h"
#include "platform/strings.h"
#include "publisher/records/loomcam_records.h"
#include "tests/publisher/publisher_test_support.h"
#include "tools/spout_sender_sim/test_pattern.h"

namespace pubtest {

using namespace loomcam;

// The sender name is given to both the simulator and the publisher, so the publisher connects to
// that simulator.
inline constexpr char kSender[] = "TovaskWMC_0123456789abcdef";
// 16 characters, which the proof stores as UTF-16 units followed by zeros.
inline constexpr char kSession[] = "0123456789ABCDEF";

// Members initialize in declaration order, so env exists before the paths taken from it. The
// events are created unset before any child starts.
struct Session {
    testsupport::TestEnvironment env;
    std::filesystem::path status = env.localAppData() / "native-publisher-status.json";
    std::filesystem::path senderStatus = env.temp() / "sender.json";
    std::filesystem::path proof = env.localAppData() / "native-output-proof.bin";
    platform::Event publisherStop =
        platform::Event::create("Local\\Test.Publisher.Stop", platform::Event::Reset::Manual, false);
    platform::Event upstreamStop =
        platform::Event::create("Local\\Test.Spout.Stop", platform::Event::Reset::Manual, false);
    platform::Event userStop = platform::Event::create("Local\\Test.UserStop", platform::Event::Reset::Manual, false);
    Child sender;
    Child publisher;

    // extra is appended after the fixed arguments, letting a test add options such as --adapter or
    // --format.
    void startSender(uint32_t w = 320, uint32_t h = 180, uint32_t fps = 60, std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {
            "--name",          kSender, "--width",           std::to_string(w), "--height",
            std::to_string(h), "--fps", std::to_string(fps), "--status",        platform::pathToUtf8(senderStatus)};
        args.insert(args.end(), extra.begin(), extra.end());
        sender = launch("spout-sender-sim", args);
    }
    // Instance 2 is the default; its block and lease are the ones the tests open with index 1.
    void startPublisher(uint32_t instance = 2, uint32_t fps = 60) {
        publisher = launch("loomcam-spout-publisher", {"--spout-name",
                                                       kSender,
                                                       "--spout-library",
                                                       pubtest::spoutLibrary(),
                                                       "--instance",
                                                       std::to_string(instance),
                                                       "--fps",
                                                       std::to_string(fps),
                                                       "--stop-event",
                                                       "Local\\Test.Publisher.Stop",
                                                       "--upstream-stop-event",
                                                       "Local\\Test.Spout.Stop",
                                                       "--user-stop-event",
                                                       "Local\\Test.UserStop",
                                                       "--safe-exit-proof",
                                                       platform::pathToUtf8(proof),
                                                       "--safe-exit-session",
                                                       kSession,
                                                       "--publisher-status",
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
        // The proof must name the started publisher by both its pid and its creation time.
        EXPECT_EQ(p.creationTime, publisher.process.creationTime());
        // Walks 33 UTF-16 units: the 32 of session, then terminator[0]. Units 0..15 must match
        // kSession, and units 16..31 and the terminator must be zero.
        for (std::size_t i = 0; i < 33; ++i) {
            const uint16_t expected = i < std::strlen(kSession) ? uint16_t(kSession[i]) : 0;
            ASSERT_EQ(i < 32 ? p.session[i] : uint16_t(p.terminator[0]), expected) << i;
        }
    }

    // Opens or creates the instance's lease mutex without taking it, then tries it with no wait.
    // Getting it, or inheriting it from a holder that ended without releasing, means nobody held
    // it. It is released at once, so the check itself leaves the lease free.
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

// Returns 0 for a file that is not a BMP or whose size is not 54 + width*height*4. Otherwise it
// returns what verifyPattern reports for the pixels, read at a pitch of width*4. width and height
// are written before the size check, so they can be set even when 0 is returned.
inline uint32_t bmpCounter(const std::filesystem::path& bmp, uint32_t& width, uint32_t& height) {
    const std::string bytes = testsupport::readFile(bmp);
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return 0;
    int32_t w = 0, h = 0;
    std::memcpy(&w, bytes.data() + 18, 4);
    std::memcpy(&h, bytes.data() + 22, 4);
    width = uint32_t(w);
    height = uint32_t(-h);  // top-down
    if (bytes.size() != 54 + std::size_t(width) * height * 4) return 0;
    return simulators::verifyPattern(reinterpret_cast<const uint8_t*>(bytes.data() + 54), std::size_t(width) * 4, width,
                                     height);
}

}  // namespace pubtest
