/*
 * Fixes the record layouts and derived values that producer and camera processes must agree on:
 * byte-for-byte magics and struct sizes, the instance object names, the rounding of a requested
 * rate, the allowed session ids, and the sequence rule for reading the pending beacon.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "publisher/records/loomcam_records.h"

using namespace loomcam;

TEST(LoomcamRecords, MagicsAreStoredAsTheirFourCharacters) {
    const struct {
        uint32_t magic;
        const char* text;
    } cases[] = {{kStateMagic, "LMS3"}, {kRequestMagic, "LMQ3"}, {kBeaconMagic, "LMB1"}, {kProofMagic, "LMX1"}};
    // The magic is compared as its in-memory bytes, so each constant must hold its four characters
    // in memory order.
    for (const auto& c : cases) EXPECT_EQ(std::memcmp(&c.magic, c.text, 4), 0) << c.text;
    EXPECT_EQ(sizeof(SharedFrameState), 320u);
    EXPECT_EQ(sizeof(ConsumerRequest), 128u);
    EXPECT_EQ(sizeof(PendingBeacon), 64u);
    EXPECT_EQ(sizeof(SafeExitProof), 96u);
}

TEST(LoomcamRecords, InstanceObjectNamesClampTheNumberToFour) {
    const struct {
        uint32_t index;
        const char* number;
    } cases[] = {{0, "1"}, {1, "2"}, {3, "4"}, {7, "4"}, {0xFFFFFFFFu, "4"}};
    for (const auto& c : cases) {
        const std::string prefix = std::string("Local\\Tovask.LOOMCAM.Instance.") + c.number;
        EXPECT_EQ(sharedFrameStateName(c.index), prefix + ".RGB32.v3");
        EXPECT_EQ(consumerRequestName(c.index), prefix + ".ConsumerRequest.v3");
        EXPECT_EQ(producerLeaseName(c.index), prefix + ".ProducerLease.v3");
    }
    EXPECT_EQ(pendingBeaconName(4242, 133000000000000001ull),
              "Local\\Tovask.Vevevi.Pending.v1.4242.133000000000000001");
    EXPECT_EQ(spoutAccessMutexName("TovaskWMC_00ff"), "TovaskWMC_00ff_SpoutAccessMutex");
}

TEST(LoomcamRecords, RequestedFrameRateRoundsTheFraction) {
    const struct {
        uint32_t num, den, fps;
    } cases[] = {{30000, 1001, 30}, {60, 1, 60}, {60, 0, 60}, {25, 2, 13}, {60000, 1001, 60}, {0, 0, 0}};
    for (const auto& c : cases) EXPECT_EQ(requestedFrameRate(c.num, c.den), c.fps) << c.num << "/" << c.den;
}

TEST(LoomcamRecords, SessionIdsAreOneToThirtyTwoHexDigits) {
    EXPECT_TRUE(isValidSessionId("0"));
    EXPECT_TRUE(isValidSessionId("0123456789abcdefABCDEF0123456789"));
    EXPECT_FALSE(isValidSessionId(""));
    EXPECT_FALSE(isValidSessionId("0123456789abcdefABCDEF01234567890"));  // 33
    EXPECT_FALSE(isValidSessionId("00g0"));
    EXPECT_FALSE(isValidSessionId("00 0"));
}

TEST(LoomcamRecords, BeaconFieldsAreTakenOnlyBetweenEqualEvenSequences) {
    PendingBeacon beacon{};
    beacon.pendingKind = kPendingQuery;
    PendingBeacon out{};
    EXPECT_TRUE(readBeaconFields(beacon, out));
    EXPECT_EQ(out.pendingKind, kPendingQuery);
    // An odd sequence means a write is in progress, so the read is refused.
    beacon.sequence = 3;  // a writer is in the middle
    EXPECT_FALSE(readBeaconFields(beacon, out));
}
