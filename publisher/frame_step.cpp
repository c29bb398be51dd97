// One frame step: take the output slot, take Spout's lock on the source,
// copy, wait for the copy to complete, release the source, commit, and hand
// the slot to consumers. A copy that has not completed keeps both locks and
// stays in flight until it resolves.

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/errors.h"
#include "publisher/publisher_context.h"

namespace tovask::vcam {

using namespace loomcam;
namespace gpu = platform::gpu;

namespace {

// How long a step waits for Spout's source lock. On timeout the frame is dropped and the slot is
// given back.
constexpr uint32_t kSourceWaitMs = 5;
// The longest single sleep while waiting for a copy, once the yields are used up.
constexpr auto kTimerStep = std::chrono::microseconds(1000);

// The owner is the thread whose publishFrame last acquired the output slot. Both release functions
// refuse to run on any other thread.
bool onOwnerThread(const PublisherContext& ctx) {
    return ctx.ownerThread == std::this_thread::get_id();
}

// Each event is polled with a zero timeout, and events that are null or invalid are skipped. A
// cleared `running` flag also counts as a stop.
bool stopRequested(const PublisherContext& ctx) {
    for (const platform::Event* e : {ctx.publisherStop, ctx.userStop, ctx.spoutStop}) {
        if (e && e->valid() && e->wait(0) == platform::WaitStatus::Signaled) return true;
    }
    return ctx.running && !ctx.running->load(std::memory_order_relaxed);
}

// A device-removed reason that shows failure takes precedence over a failed query. When both
// succeeded, the copy is simply not complete yet.
int32_t pendingKindFor(int32_t queryResult, int32_t deviceReason) {
    if (gpu::hr::failed(deviceReason)) return kPendingDeviceError;
    if (gpu::hr::failed(queryResult)) return kPendingQueryFailed;
    return kPendingQuery;
}

// Sleeps `due` on the timer made at the start: a plain sleep on Windows lasts
// until the next system tick, 15.6 ms by default, a whole frame at 60 fps.
// Without a timer, or when it cannot be set or waited on, a plain sleep of
// `due` rounded up to whole milliseconds.
void sleepOnTimer(PublisherContext& ctx, std::chrono::microseconds due) {
    // Example: a due time of 1500 µs rounds up to 2 ms, and the timer wait is bounded at 3 ms.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(due);
    // The wait's own bound, a millisecond past the due time, only guards
    // against a timer that never signals.
    if (ctx.timer.setRelative(due) && ctx.timer.wait(uint32_t(ms.count()) + 1) != platform::WaitStatus::Failed) {
        return;
    }
    std::this_thread::sleep_for(ms);
}

// Gives the release order: the slot may go only after the source lock has gone, only once per
// frame, and only when any copy that was started has completed. A release failure already recorded
// also blocks it.
bool outputReleaseAllowed(const PublisherContext& ctx) {
    return onOwnerThread(ctx) && ctx.outputHeld && !ctx.sourceHeld && !ctx.outputReleaseAttempted &&
           (!ctx.queryPending || ctx.queryDone) && ctx.pendingKind != kPendingReleaseFailed;
}

}  // namespace

// The count is copied into the block only while this publisher still owns the output mapping.
void countDroppedFrame(PublisherContext& ctx) {
    ctx.droppedFrames += 1;
    if (ctx.liveView && ownsOutputMapping(ctx)) exchange(ctx.liveView->droppedFrames, ctx.droppedFrames);
}

bool releaseSourceAccess(PublisherContext& ctx) {
    // Only one release is tried per frame. A copy that has not completed keeps the source lock.
    if (!onOwnerThread(ctx) || !ctx.sourceHeld || ctx.sourceReleaseAttempted || (ctx.queryPending && !ctx.queryDone)) {
        return false;
    }
    ctx.sourceReleaseAttempted = true;
    bool released = false;
    uint32_t error = platform::err::kNotOwner;
    try {
        released = ctx.spoutAccessMutex.release();
        if (!released) error = platform::lastError();
    } catch (const platform::SystemError& e) {
        error = e.code();
    }
    if (released) {
        ctx.sourceHeld = false;
        return true;
    }
    // The failure is kept in pendingKind, so outputReleaseAllowed then refuses the output slot for
    // this frame.
    ctx.pendingKind = kPendingReleaseFailed;
    updateBeacon(ctx, ctx.generation, 0, ctx.lastQueryResult, ctx.lastDeviceRemovedReason, ctx.pendingKind,
                 int32_t(error ? error : platform::err::kNotOwner));
    return false;
}

// Key 1 hands a committed frame to consumers, which acquire with key 1. Key 0 gives the slot back
// to the publisher without a frame. The function returns kUnexpected when the release is not
// allowed or no keyed mutex exists.
gpu::HResult releaseOutputSlot(PublisherContext& ctx, uint64_t key) {
    if (!outputReleaseAllowed(ctx) || !ctx.outputKeyedMutex) return gpu::hr::kUnexpected;
    ctx.outputReleaseAttempted = true;
    const gpu::HResult r = ctx.outputKeyedMutex->releaseSync(key);
    if (gpu::hr::succeeded(r)) {
        ctx.outputHeld = false;
    } else {
        // A failed release is not tried again: outputReleaseAttempted stays set and the failure
        // blocks any further release.
        ctx.pendingKind = kPendingReleaseFailed;
        updateBeacon(ctx, ctx.generation, 0, ctx.lastQueryResult, ctx.lastDeviceRemovedReason, ctx.pendingKind,
                     kEventOutputReleaseFailed);
    }
    return r;
}

// Ends the event query after the copy and flushes so that the GPU starts the work, then polls
// until the copy budget runs out. The first kCopyYieldsBeforeSleeping polls that are not ready
// only yield the thread; after that each wait sleeps at most 1 ms. Every poll is recorded in
// lastQueryResult. A failed poll ends the wait at once, and a last poll after the deadline decides
// the result.
bool waitForCopyCompletion(PublisherContext& ctx) {
    ctx.immediate->end(*ctx.eventQuery);
    ctx.immediate->flush();
    const auto deadline = std::chrono::steady_clock::now() + ctx.copyCompletionBudget;
    int notYet = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        const gpu::HResult r = ctx.immediate->getData(*ctx.eventQuery);
        ctx.lastQueryResult = r;
        if (r == gpu::hr::kOk) return true;
        if (gpu::hr::failed(r)) return false;
        if (++notYet <= kCopyYieldsBeforeSleeping) {
            std::this_thread::yield();
            continue;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() > 0) sleepOnTimer(ctx, std::min(left, kTimerStep));
    }
    const gpu::HResult last = ctx.immediate->getData(*ctx.eventQuery);
    ctx.lastQueryResult = last;
    return last == gpu::hr::kOk;
}

// Returns true when a frame is committed, when the slot is busy (counted as a dropped frame), and
// when the slot was given back after the source lock timed out. It returns false in every other
// case, including a copy left in flight.
bool publishFrame(PublisherContext& ctx) {
    // While a copy is still unresolved, no new step starts until resolveInFlightCopy clears it.
    if (copyInFlight(ctx)) return false;
    ctx.windowAttempts += 1;
    if (!ctx.senderTexture || !ctx.outputTexture || !ctx.outputKeyedMutex || !ctx.liveView) return false;
    if (!ownsOutputMapping(ctx)) return false;
    SharedFrameState& block = *ctx.liveView;
    // The heartbeat is stamped on every attempt, even one that never gets the slot.
    exchange(block.heartbeat, qpcNow());

    // Takes the slot with key 0 and no wait. Key 0 is the key consumers, and this publisher's own
    // handbacks, release with.
    const gpu::HResult acquired = ctx.outputKeyedMutex->acquireSync(0, 0);
    if (acquired == gpu::hr::kWaitTimeout) {
        // The slot still holds the last frame (no consumer took it) or a consumer reads it.
        if (ctx.busySinceQpc == 0) ctx.busySinceQpc = qpcNow();
        countDroppedFrame(ctx);
        return true;
    }
    if (gpu::hr::failed(acquired)) {
        countDroppedFrame(ctx);
        return false;
    }
    // Resets all of the frame's lock and copy state. From here on, the thread that acquired the
    // slot is the only one allowed to release it.
    ctx.sourceHeld = ctx.queryPending = ctx.queryDone = false;
    ctx.sourceReleaseAttempted = ctx.outputReleaseAttempted = false;
    ctx.pendingKind = kPendingNone;
    ctx.lastQueryResult = ctx.lastDeviceRemovedReason = 0;
    ctx.ownerThread = std::this_thread::get_id();
    ctx.outputHeld = true;
    // The frame serial this copy would commit: one more than the frames committed so far.
    ctx.copySerial = int64_t(ctx.committedFrames) + 1;
    ctx.busySinceQpc = 0;

    const platform::WaitStatus source =
        ctx.spoutAccessMutex ? ctx.spoutAccessMutex.wait(kSourceWaitMs) : platform::WaitStatus::Failed;
    // A missing mutex reads as Failed. In both cases the source lock is not held, so the slot can
    // be given back with key 0 straight away.
    if (source == platform::WaitStatus::Timeout || source == platform::WaitStatus::Failed) {
        const bool given = gpu::hr::succeeded(releaseOutputSlot(ctx, 0));
        countDroppedFrame(ctx);
        return given;
    }
    if (source == platform::WaitStatus::Abandoned) {
        // The sender ended while holding its lock: the texture may be half written.
        ctx.sourceHeld = true;
        releaseSourceAccess(ctx);
        if (outputReleaseAllowed(ctx)) releaseOutputSlot(ctx, 0);
        return false;
    }
    ctx.sourceHeld = true;

    // Set before the copy is queued, so that a wait that fails leaves the copy counted as in
    // flight.
    ctx.queryPending = true;
    ctx.immediate->copyResource(*ctx.outputTexture, *ctx.senderTexture);
    if (!waitForCopyCompletion(ctx)) {
        const int32_t reason = ctx.device->deviceRemovedReason();
        ctx.lastDeviceRemovedReason = reason;
        if (ctx.lastQueryResult == gpu::hr::kOk) {
            ctx.queryDone = true;
        } else {
            // The copy did not complete, so both locks stay held. resolveInFlightCopy settles them
            // on a later step.
            ctx.pendingKind = pendingKindFor(ctx.lastQueryResult, reason);
        }
        // The block is taken out of the live state with serial 0 and commit time 0, so no consumer
        // treats the texture as a frame.
        if (ownsOutputMapping(ctx)) {
            // No consumer may take the half-copied texture for a frame.
            exchange(block.frameSerial, int64_t(0));
            exchange(block.commitTimeNs, int64_t(0));
            exchange(block.state, uint32_t(kStateNotLive));
        }
        // The beacon shows the pending kind only while the copy is still counted as in flight.
        updateBeacon(ctx, ctx.generation, ctx.copySerial, ctx.lastQueryResult, ctx.lastDeviceRemovedReason,
                     copyInFlight(ctx) ? ctx.pendingKind : kPendingNone, kEventInFlight);
        return false;
    }
    ctx.queryDone = true;
    // The source lock must be released before the commit. If that fails, the slot stays held,
    // because outputReleaseAllowed refuses while the source is held.
    if (!releaseSourceAccess(ctx)) return false;

    // After a stop request, or once the mapping is no longer owned, the copied frame is given back
    // with key 0 and not committed.
    if (stopRequested(ctx) || !ownsOutputMapping(ctx)) {
        releaseOutputSlot(ctx, 0);
        return false;
    }
    // All the block's fields are written before the key-1 release, so a consumer that acquires the
    // slot sees them already in place. The serial written equals copySerial.
    const int64_t commitNs = qpcToNanoseconds(qpcNow());
    exchange(block.commitTimeNs, commitNs);
    exchange(block.frameSerial, int64_t(ctx.committedFrames) + 1);
    exchange(block.state, uint32_t(kStateLive));
    // If the handoff fails, the block goes back to not live, because no consumer can acquire the
    // committed frame.
    if (gpu::hr::failed(releaseOutputSlot(ctx, 1))) {
        exchange(block.state, uint32_t(kStateNotLive));
        countDroppedFrame(ctx);
        return false;
    }
    ctx.committedFrames += 1;
    ctx.committedGeneration = ctx.generation;
    ctx.lastCommitQpc = qpcNow();
    ctx.windowSuccesses += 1;
    return true;
}

// Moves the schedule forward by one period. If that still leaves it more than two periods behind
// now, it jumps to now and skips the missed steps instead of running them back to back. Example at
// 60 fps (period about 16.7 ms): 20 ms behind keeps the schedule, so the next step runs at once;
// 40 ms behind resets it to now.
std::chrono::steady_clock::time_point nextSchedulePoint(std::chrono::steady_clock::time_point schedule,
                                                        std::chrono::steady_clock::time_point now,
                                                        std::chrono::nanoseconds period) {
    schedule += period;
    if (schedule < now && now - schedule > 2 * period) schedule = now;
    return schedule;
}

std::chrono::steady_clock::time_point paceFrameStep(PublisherContext& ctx,
                                                    std::chrono::steady_clock::time_point schedule) {
    using Clock = std::chrono::steady_clock;
    // An fps of 0 is treated as 1, which gives a 1 s period. Example: 60 fps gives 16666666 ns.
    const auto period = std::chrono::nanoseconds(1000000000LL / std::max<uint32_t>(ctx.fps, 1));
    schedule = nextSchedulePoint(schedule, Clock::now(), period);
    // The time left is checked again after every sleep, since a sleep can end early. Each sleep is
    // rounded up to whole milliseconds: 16.7 ms left sleeps 17 ms.
    for (auto now = Clock::now(); now < schedule; now = Clock::now()) {
        sleepOnTimer(ctx, std::chrono::ceil<std::chrono::milliseconds>(schedule - now));
    }
    return schedule;
}

// Polls once without waiting. It returns true once nothing is in flight, and only the owner thread
// can resolve a copy.
bool resolveInFlightCopy(PublisherContext& ctx) {
    if (!copyInFlight(ctx)) return true;
    if (!onOwnerThread(ctx)) return false;
    const bool hadQuery = ctx.queryPending;
    if (ctx.queryPending && !ctx.queryDone) {
        const gpu::HResult r = ctx.immediate->getData(*ctx.eventQuery);
        const gpu::HResult reason = ctx.device->deviceRemovedReason();
        ctx.lastQueryResult = r;
        ctx.lastDeviceRemovedReason = reason;
        if (r == gpu::hr::kOk) {
            ctx.queryDone = true;
        } else {
            ctx.pendingKind = pendingKindFor(ctx.lastQueryResult, reason);
        }
    }
    // Once the copy has completed, or none was queued, the source lock is released first and then
    // the slot with key 0, in the order outputReleaseAllowed requires.
    if (!ctx.queryPending || ctx.queryDone) {
        if (ctx.sourceHeld && !ctx.sourceReleaseAttempted) releaseSourceAccess(ctx);
        if (outputReleaseAllowed(ctx)) releaseOutputSlot(ctx, 0);
    }
    const bool resolved = !copyInFlight(ctx);
    if (resolved) ctx.pendingKind = kPendingNone;
    // The beacon tells apart a copy resolved after its query completed, one resolved with no query
    // queued, and one still in flight.
    const int32_t event =
        resolved ? (hadQuery ? kEventResolvedAfterQuery : kEventResolvedWithoutQuery) : kEventInFlight;
    updateBeacon(ctx, ctx.generation, ctx.copySerial, ctx.lastQueryResult, ctx.lastDeviceRemovedReason,
                 resolved ? kPendingNone : ctx.pendingKind, event);
    return resolved;
}

}  // namespace tovask::vcam
