#pragma once

// The binary records the frame publisher shares with the virtual camera, the
// shared-frame probe and vantrel: one definition of every byte. All records are
// little-endian with naturally aligned fields and begin with a 4-byte magic, a
// 32-bit version and a 32-bit size (the proof stores its size after the process
// id). Readers check all three before trusting anything else.
//
// Fields that other processes read while we write are written with sequentially
// consistent atomic exchanges (`exchange`) in a fixed order; see the comments on
// the writers in the publisher.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace loomcam {

// Four ASCII characters in storage order, read as one little-endian number.
constexpr uint32_t fourCc(const char (&text)[5]) {
    return uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8 | uint32_t(uint8_t(text[2])) << 16 |
           uint32_t(uint8_t(text[3])) << 24;
}

inline constexpr uint32_t kMaxInstances = 4;

// ---------------------------------------------------------------------------
// Shared frame state ("LMS3"), 320 bytes, written by the producer.

inline constexpr uint32_t kStateMagic = fourCc("LMS3");
inline constexpr uint32_t kStateVersion = 3;
inline constexpr uint32_t kStateSize = 320;
inline constexpr uint32_t kPixelLayoutBgra = 1;

enum FrameStateValue : uint32_t { kStateNotLive = 0, kStateLive = 1, kStateReleasedByUser = 2 };

struct SharedFrameState {
    uint32_t magic;              // 0
    uint32_t version;            // 4
    uint32_t size;               // 8
    uint32_t pixelLayout;        // 12
    uint32_t state;              // 16
    uint32_t instanceIndex;      // 20
    uint32_t constant24;         // 24: 2
    uint32_t constant28;         // 28: 1
    uint32_t producerProcessId;  // 32
    uint32_t reserved36;         // 36
    int64_t creationStamp;       // 40
    int64_t heartbeat;           // 48
    uint32_t width;              // 56
    uint32_t height;             // 60
    uint32_t sharedHandle;       // 64
    uint32_t adapterLuidLow;     // 68
    int32_t adapterLuidHigh;     // 72
    uint32_t fpsNumerator;       // 76
    uint32_t fpsDenominator;     // 80
    uint32_t constants84[7];     // 84: 1, 1, 0, 1, 0, 8, 0
    uint8_t reserved112[8];      // 112
    int64_t generation;          // 120
    int64_t frameSerial;         // 128
    int64_t commitTimeNs;        // 136
    int64_t droppedFrames;       // 144
    uint8_t reserved152[32];     // 152
    int32_t consumers;           // 184: consumer side from here to 200
    int32_t requestedWidth;      // 188
    int32_t requestedHeight;     // 192
    int32_t requestedFps;        // 196
    int32_t consumerValue200;    // 200
    char sourceName[32];         // 204
    uint8_t reserved236[84];     // 236
};

inline constexpr uint32_t kStateConstants84[7] = {1, 1, 0, 1, 0, 8, 0};
inline constexpr char kSourceName[] = "Webcast Mate Spout";
inline constexpr int32_t kDefaultRequestedWidth = 1920;
inline constexpr int32_t kDefaultRequestedHeight = 1080;
inline constexpr int32_t kDefaultConsumerValue200 = 1;

static_assert(sizeof(SharedFrameState) == kStateSize);
static_assert(offsetof(SharedFrameState, magic) == 0);
static_assert(offsetof(SharedFrameState, version) == 4);
static_assert(offsetof(SharedFrameState, size) == 8);
static_assert(offsetof(SharedFrameState, pixelLayout) == 12);
static_assert(offsetof(SharedFrameState, state) == 16);
static_assert(offsetof(SharedFrameState, instanceIndex) == 20);
static_assert(offsetof(SharedFrameState, constant24) == 24);
static_assert(offsetof(SharedFrameState, constant28) == 28);
static_assert(offsetof(SharedFrameState, producerProcessId) == 32);
static_assert(offsetof(SharedFrameState, reserved36) == 36);
static_assert(offsetof(SharedFrameState, creationStamp) == 40);
static_assert(offsetof(SharedFrameState, heartbeat) == 48);
static_assert(offsetof(SharedFrameState, width) == 56);
static_assert(offsetof(SharedFrameState, height) == 60);
static_assert(offsetof(SharedFrameState, sharedHandle) == 64);
static_assert(offsetof(SharedFrameState, adapterLuidLow) == 68);
static_assert(offsetof(SharedFrameState, adapterLuidHigh) == 72);
static_assert(offsetof(SharedFrameState, fpsNumerator) == 76);
static_assert(offsetof(SharedFrameState, fpsDenominator) == 80);
static_assert(offsetof(SharedFrameState, constants84) == 84);
static_assert(offsetof(SharedFrameState, reserved112) == 112);
static_assert(offsetof(SharedFrameState, generation) == 120);
static_assert(offsetof(SharedFrameState, frameSerial) == 128);
static_assert(offsetof(SharedFrameState, commitTimeNs) == 136);
static_assert(offsetof(SharedFrameState, droppedFrames) == 144);
static_assert(offsetof(SharedFrameState, reserved152) == 152);
static_assert(offsetof(SharedFrameState, consumers) == 184);
static_assert(offsetof(SharedFrameState, requestedWidth) == 188);
static_assert(offsetof(SharedFrameState, requestedHeight) == 192);
static_assert(offsetof(SharedFrameState, requestedFps) == 196);
static_assert(offsetof(SharedFrameState, consumerValue200) == 200);
static_assert(offsetof(SharedFrameState, sourceName) == 204);
static_assert(offsetof(SharedFrameState, reserved236) == 236);

// ---------------------------------------------------------------------------
// Consumer request ("LMQ3"), 128 bytes, written by the camera side.

inline constexpr uint32_t kRequestMagic = fourCc("LMQ3");
inline constexpr uint32_t kRequestVersion = 3;
inline constexpr uint32_t kRequestSize = 128;
inline constexpr uint32_t kTransportSharedTexture = 1;

struct ConsumerRequest {
    uint32_t magic;              // 0
    uint32_t version;            // 4
    uint32_t size;               // 8
    uint32_t instanceIndex;      // 12
    uint32_t active;             // 16
    uint32_t transport;          // 20
    uint32_t consumerProcessId;  // 24
    uint32_t requestedWidth;     // 28
    uint32_t requestedHeight;    // 32
    uint32_t fpsNumerator;       // 36
    uint32_t fpsDenominator;     // 40
    uint8_t cameraPrivate[84];   // 44: the camera's own
};

static_assert(sizeof(ConsumerRequest) == kRequestSize);
static_assert(offsetof(ConsumerRequest, instanceIndex) == 12);
static_assert(offsetof(ConsumerRequest, active) == 16);
static_assert(offsetof(ConsumerRequest, transport) == 20);
static_assert(offsetof(ConsumerRequest, consumerProcessId) == 24);
static_assert(offsetof(ConsumerRequest, requestedWidth) == 28);
static_assert(offsetof(ConsumerRequest, requestedHeight) == 32);
static_assert(offsetof(ConsumerRequest, fpsNumerator) == 36);
static_assert(offsetof(ConsumerRequest, fpsDenominator) == 40);
static_assert(offsetof(ConsumerRequest, cameraPrivate) == 44);

// (numerator + denominator / 2) / denominator, where 0 and 1 both mean 1.
constexpr uint32_t requestedFrameRate(uint32_t numerator, uint32_t denominator) {
    const uint32_t d = denominator <= 1 ? 1 : denominator;
    return uint32_t((uint64_t(numerator) + d / 2) / d);
}

// ---------------------------------------------------------------------------
// Pending beacon ("LMB1"), 64 bytes, one per publisher process.

inline constexpr uint32_t kBeaconMagic = fourCc("LMB1");
inline constexpr uint32_t kBeaconVersion = 1;
inline constexpr uint32_t kBeaconSize = 64;

enum PendingKind : int32_t {
    kPendingNone = 0,
    kPendingQuery = 1,          // completion query still pending
    kPendingQueryFailed = 2,    // the query failed while the device was well
    kPendingDeviceError = 3,    // the device reported an error
    kPendingReleaseFailed = 4,  // a release failed; the slot is abandoned
    kPendingUnreadable = 5,     // a reader's word for a beacon it cannot read; never written
};

enum BeaconEvent : int32_t {
    kEventInFlight = 0,
    kEventResolvedAfterQuery = 1,
    kEventResolvedWithoutQuery = 2,
    kEventOutputReleaseFailed = 8,
    // any other value: the system error of a failed release of the Spout access mutex
};

struct PendingBeacon {
    uint32_t magic;               // 0
    uint32_t version;             // 4
    uint32_t size;                // 8
    uint32_t processId;           // 12
    uint64_t creationTime;        // 16
    uint64_t sequence;            // 24: odd while the fields below are written
    int64_t generation;           // 32
    int64_t copySerial;           // 40
    int32_t queryResult;          // 48
    int32_t deviceRemovedReason;  // 52
    int32_t pendingKind;          // 56
    int32_t eventCode;            // 60
};

static_assert(sizeof(PendingBeacon) == kBeaconSize);
static_assert(offsetof(PendingBeacon, processId) == 12);
static_assert(offsetof(PendingBeacon, creationTime) == 16);
static_assert(offsetof(PendingBeacon, sequence) == 24);
static_assert(offsetof(PendingBeacon, generation) == 32);
static_assert(offsetof(PendingBeacon, copySerial) == 40);
static_assert(offsetof(PendingBeacon, queryResult) == 48);
static_assert(offsetof(PendingBeacon, deviceRemovedReason) == 52);
static_assert(offsetof(PendingBeacon, pendingKind) == 56);
static_assert(offsetof(PendingBeacon, eventCode) == 60);

// ---------------------------------------------------------------------------
// Safe-exit proof ("LMX1"), a 96-byte file. The process id precedes the size.

inline constexpr uint32_t kProofMagic = fourCc("LMX1");
inline constexpr uint32_t kProofVersion = 1;
inline constexpr uint32_t kProofSize = 96;
inline constexpr std::size_t kProofSessionChars = 32;

struct SafeExitProof {
    uint32_t magic;         // 0
    uint32_t version;       // 4
    uint32_t processId;     // 8
    uint32_t size;          // 12
    uint64_t creationTime;  // 16
    uint16_t session[32];   // 24: UTF-16, zero-padded
    uint8_t terminator[8];  // 88: zero
};

static_assert(sizeof(SafeExitProof) == kProofSize);
static_assert(offsetof(SafeExitProof, processId) == 8);
static_assert(offsetof(SafeExitProof, size) == 12);
static_assert(offsetof(SafeExitProof, creationTime) == 16);
static_assert(offsetof(SafeExitProof, session) == 24);
static_assert(offsetof(SafeExitProof, terminator) == 88);

// 1 to 32 characters, each 0-9, A-F or a-f.
inline bool isValidSessionId(std::string_view session) {
    if (session.empty() || session.size() > kProofSessionChars) return false;
    for (char c : session) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
        if (!hex) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Names. The instance number n is min(index + 1, 4), the index taken unsigned.

inline uint32_t instanceNumber(uint32_t instanceIndex) {
    return instanceIndex >= kMaxInstances - 1 ? kMaxInstances : instanceIndex + 1;
}
inline std::string instancePrefix(uint32_t instanceIndex) {
    return "Local\\Tovask.LOOMCAM.Instance." + std::to_string(instanceNumber(instanceIndex));
}
// `format` is "RGB32" for this producer; other producers publish "NV12" or "YUY2".
inline std::string sharedFrameStateName(uint32_t instanceIndex, const char* format = "RGB32") {
    return instancePrefix(instanceIndex) + "." + format + ".v3";
}
inline std::string consumerRequestName(uint32_t instanceIndex) {
    return instancePrefix(instanceIndex) + ".ConsumerRequest.v3";
}
inline std::string producerLeaseName(uint32_t instanceIndex) {
    return instancePrefix(instanceIndex) + ".ProducerLease.v3";
}
// Where the publisher writes before it moves a file into place; fixed names,
// so a stop can remove what a killed publisher left behind.
inline std::string statusTemporaryPath(const std::string& statusPath, uint32_t processId) {
    return statusPath + "." + std::to_string(processId) + ".tmp";
}
inline std::string proofPendingPath(const std::string& proofPath) {
    return proofPath + ".pending";
}
inline std::string pendingBeaconName(uint32_t processId, uint64_t creationTime) {
    return "Local\\Tovask.Vevevi.Pending.v1." + std::to_string(processId) + "." + std::to_string(creationTime);
}
inline std::string spoutAccessMutexName(const std::string& senderName) {
    return senderName + "_SpoutAccessMutex";
}

inline constexpr char kPublisherStatusFileName[] = "native-publisher-status.json";
inline constexpr char kSupervisorStatusFileName[] = "native-supervisor-status.json";

// ---------------------------------------------------------------------------
// Access to fields of a mapped record that other processes touch concurrently.

template <typename T>
T exchange(T& field, T value) {
    return std::atomic_ref<T>(field).exchange(value, std::memory_order_seq_cst);
}
template <typename T>
T load(T& field) {
    return std::atomic_ref<T>(field).load(std::memory_order_seq_cst);
}
template <typename T>
T fetchAdd(T& field, T value) {
    return std::atomic_ref<T>(field).fetch_add(value, std::memory_order_seq_cst);
}
inline void fullFence() {
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

// Header check for a state block of this instance.
inline bool validStateHeader(SharedFrameState& block, uint32_t instanceIndex) {
    return load(block.magic) == kStateMagic && load(block.version) == kStateVersion && load(block.size) == kStateSize &&
           load(block.instanceIndex) == instanceIndex;
}

// Beacon reader side of the sequence protocol: the fields are taken only when
// the counter read before and after is equal and even.
inline bool readBeaconFields(PendingBeacon& beacon, PendingBeacon& out) {
    const uint64_t before = load(beacon.sequence);
    fullFence();
    out.generation = beacon.generation;
    out.copySerial = beacon.copySerial;
    out.queryResult = beacon.queryResult;
    out.deviceRemovedReason = beacon.deviceRemovedReason;
    out.pendingKind = beacon.pendingKind;
    out.eventCode = beacon.eventCode;
    fullFence();
    const uint64_t after = load(beacon.sequence);
    return before == after && (before & 1) == 0;
}

}  // namespace loomcam
