// The publisher's side of the shared records: ownership tests on the state
// block, the user release, the pending beacon, the safe-exit proof and the
// producer lease.

#include <cstring>

#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/strings.h"
#include "publisher/publisher_context.h"

namespace tovask::vcam {

using namespace loomcam;

int64_t qpcNow() {
    return platform::performanceCounter();
}

// The counter frequency is read once and cached in a function-local static; a reported value below
// 2 is taken as 1, so the divisions in the conversions below never divide by zero.
int64_t qpcFrequency() {
    static const int64_t frequency = [] {
        const int64_t f = platform::performanceFrequency();
        return f < 2 ? int64_t(1) : f;
    }();
    return frequency;
}

// Whole seconds and the remainder are scaled separately so the multiply cannot overflow on large
// tick counts: with f = 10,000,000 and ticks = 25,000,000 this gives 2 * 1,000,000 + (5,000,000 *
// 1,000,000) / 10,000,000 = 2,500,000 microseconds.
int64_t qpcToMicroseconds(int64_t ticks) {
    const int64_t f = qpcFrequency();
    return (ticks / f) * 1000000 + ((ticks % f) * 1000000) / f;
}

// The same split as the microsecond conversion; only the remainder, which is below f, is
// multiplied by 1e9.
int64_t qpcToNanoseconds(int64_t ticks) {
    const int64_t f = qpcFrequency();
    return (ticks / f) * 1000000000 + ((ticks % f) * 1000000000) / f;
}

// Connected only when the sender texture, the output texture and the mapped state view are all
// present.
bool isConnected(const PublisherContext& ctx) {
    return ctx.senderTexture && ctx.outputTexture && ctx.liveView;
}

// A copy is in flight while either texture is held, or while a completion query has been issued
// and has not yet finished.
bool copyInFlight(const PublisherContext& ctx) {
    return ctx.sourceHeld || ctx.outputHeld || (ctx.queryPending && !ctx.queryDone);
}

// Ownership needs a valid header for the stamp's instance, an unretired stamp with a positive
// creation stamp, and a block that still carries this process's id, creation stamp and generation;
// a block rebuilt by another producer fails on one of the last three.
bool ownsSharedFrameState(const StateBlockStamp& stamp, SharedFrameState& block) {
    return validStateHeader(block, stamp.instanceIndex) && !stamp.retired && stamp.creationStamp > 0 &&
           load(block.producerProcessId) == platform::currentProcessId() &&
           load(block.creationStamp) == stamp.creationStamp && load(block.generation) == stamp.generation;
}

// Checks more than ownsSharedFrameState: width, height, the shared handle (cut to the 32 bits the
// block stores) and the adapter LUID must also equal what this context published, so a block that
// describes another texture is not taken as this one.
bool ownsOutputMapping(const PublisherContext& ctx) {
    if (!ctx.liveView) return false;
    SharedFrameState& b = *ctx.liveView;
    return validStateHeader(b, ctx.instanceIndex) && load(b.producerProcessId) == platform::currentProcessId() &&
           load(b.creationStamp) == ctx.ownCreationStamp && load(b.generation) == ctx.generation &&
           load(b.width) == ctx.outputWidth && load(b.height) == ctx.outputHeight &&
           load(b.sharedHandle) == uint32_t(ctx.outputSharedHandle) && load(b.adapterLuidLow) == ctx.adapterLuid.low &&
           load(b.adapterLuidHigh) == ctx.adapterLuid.high;
}

// The serial, commit time, handle and producer id are cleared before the state changes, and the
// fence orders them ahead of the state exchange; a reader that sees kStateReleasedByUser therefore
// sees them cleared. The heartbeat is stamped with the current counter.
void markSharedFrameStateReleased(SharedFrameState& block) {
    exchange(block.heartbeat, qpcNow());
    exchange(block.frameSerial, int64_t(0));
    exchange(block.commitTimeNs, int64_t(0));
    block.sharedHandle = 0;
    block.producerProcessId = 0;
    fullFence();
    exchange(block.state, uint32_t(kStateReleasedByUser));
}

// Needs the lease, a valid header and a nonzero creation stamp. A retired stamp may release only a
// block still in the exact retired shape; a live stamp may release only a block this process owns.
// Returns true only when the block was marked released.
bool releaseSharedFrameState(const StateBlockStamp& stamp, SharedFrameState& block, bool leaseHeld) {
    if (!leaseHeld || !validStateHeader(block, stamp.instanceIndex) || stamp.creationStamp == 0) return false;
    if (stamp.retired) {
        // Only the very block this publisher retired, untouched since.
        const bool same = load(block.creationStamp) > 0 && load(block.creationStamp) == stamp.creationStamp &&
                          load(block.generation) == stamp.generation && load(block.producerProcessId) == 0 &&
                          load(block.sharedHandle) == 0 && load(block.frameSerial) == 0 && load(block.state) == 0;
        if (!same) return false;
        markSharedFrameStateReleased(block);
        return true;
    }
    if (ownsSharedFrameState(stamp, block) && load(block.producerProcessId) == platform::currentProcessId()) {
        markSharedFrameStateReleased(block);
        return true;
    }
    return false;
}

// The beacon name is built from the process id and its creation time, giving one beacon per
// process run; a creation time of 0 cannot name it, so the function returns false.
bool createPendingBeacon(PublisherContext& ctx) {
    const uint64_t creation = platform::currentProcessCreationTime();
    if (creation == 0) return false;
    bool existed = false;
    try {
        auto mapping = platform::FileMapping::create(pendingBeaconName(platform::currentProcessId(), creation),
                                                     kBeaconSize, &existed);
        if (!mapping || existed || mapping.size() < kBeaconSize) return false;  // never shared with another
        ctx.beaconMapping = std::move(mapping);
    } catch (const std::exception&) {
        return false;
    }
    // The header fields go in first, and the magic is exchanged only after a fence, so a reader
    // that sees the magic also sees the version, size, process id and creation time.
    auto* beacon = reinterpret_cast<PendingBeacon*>(ctx.beaconMapping.data());
    beacon->version = kBeaconVersion;
    beacon->size = kBeaconSize;
    beacon->processId = platform::currentProcessId();
    beacon->creationTime = creation;
    fullFence();
    exchange(beacon->magic, kBeaconMagic);
    // connectSpoutSender refuses to connect unless this flag is set.
    ctx.beaconView = beacon;
    ctx.beaconCreated = true;
    return true;
}

// Writer half of the protocol read by readBeaconFields. The counter is odd while the fields change
// and even again afterwards, for example 4, then 5 while writing, then 6. A context without a
// beacon view writes nothing.
void updateBeacon(PublisherContext& ctx, int64_t generation, int64_t copySerial, int32_t queryResult,
                  int32_t deviceReason, int32_t pendingKind, int32_t eventCode) {
    PendingBeacon* b = ctx.beaconView;
    if (!b) return;
    fetchAdd(b->sequence, uint64_t(1));  // odd: being written
    b->generation = generation;
    b->copySerial = copySerial;
    b->queryResult = queryResult;
    b->deviceRemovedReason = deviceReason;
    b->pendingKind = pendingKind;
    b->eventCode = eventCode;
    fullFence();
    fetchAdd(b->sequence, uint64_t(1));
}

// Requires a valid session id and a nonzero process creation time; otherwise it returns false and
// writes nothing.
bool writeSafeExitProof(const std::string& path, const std::string& session) {
    if (!isValidSessionId(session)) return false;
    const uint64_t creation = platform::currentProcessCreationTime();
    if (creation == 0) return false;
    SafeExitProof proof;
    // Zeroing first provides the zero padding after the session and the zero terminator that the
    // record requires.
    std::memset(&proof, 0, sizeof proof);
    proof.magic = kProofMagic;
    proof.version = kProofVersion;
    proof.processId = platform::currentProcessId();
    proof.size = kProofSize;
    proof.creationTime = creation;
    // Each ASCII hex character is widened to one UTF-16 unit; isValidSessionId caps the length at
    // 32, so the index stays inside the session array.
    for (std::size_t i = 0; i < session.size(); ++i) proof.session[i] = uint16_t(uint8_t(session[i]));
    try {
        // Written whole to the pending file and moved over the path.
        platform::replaceFileContents(platform::pathFromUtf8(path),
                                      std::string_view(reinterpret_cast<const char*>(&proof), sizeof proof),
                                      platform::pathFromUtf8(proofPendingPath(path)));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// If the lease is already held, returns true without touching the mutex. Otherwise any old handle
// is closed, the named mutex is created or opened, and it is tried with a zero timeout so the call
// never blocks; an abandoned mutex counts as taken, just as a signaled one does.
bool acquireProducerLease(ProducerLease& lease, uint32_t instanceIndex) {
    if (lease.held) return true;
    try {
        lease.mutex.close();
        lease.mutex = platform::Mutex::create(producerLeaseName(instanceIndex), false);
    } catch (const std::exception&) {
        lease.mutex.close();
        return false;
    }
    if (!lease.mutex) return false;
    const auto status = lease.mutex.wait(0);
    if (status == platform::WaitStatus::Signaled || status == platform::WaitStatus::Abandoned) {
        lease.held = true;
        return true;
    }
    return false;
}

// Releases only a held mutex and swallows a failing release; the held flag is cleared and the
// handle is closed in every case.
void releaseProducerLease(ProducerLease& lease) {
    if (lease.held) {
        try {
            lease.mutex.release();
        } catch (const std::exception&) {
        }
    }
    lease.held = false;
    lease.mutex.close();
}

}  // namespace tovask::vcam
