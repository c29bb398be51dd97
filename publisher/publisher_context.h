#pragma once

// Everything one publisher run owns: the device and the opened sender texture,
// the output texture with its keyed mutex, the live and retired state-block
// views, the frame bookkeeping, the in-flight copy state, the statistics window
// and the pending beacon.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "platform/gpu.h"
#include "platform/kernel_objects.h"
#include "platform/waitable_timer.h"
#include "publisher/records/loomcam_records.h"

namespace tovask::vcam {

struct SpoutSenderInfo {
    std::string name;
    uint32_t width = 0;
    uint32_t height = 0;
    uint64_t shareHandle = 0;
    uint32_t format = 0;
};

// The publisher's private record of the block it made.
struct StateBlockStamp {
    uint32_t instanceIndex = 0;
    int64_t creationStamp = 0;
    int64_t generation = 0;
    bool retired = false;
};

// A frame step's wait for its copy polls the query, yielding between the
// first polls so that a quick copy costs no sleep, then sleeping on the timer
// a millisecond at a time. Past the budget the copy is left in flight.
inline constexpr int kCopyYieldsBeforeSleeping = 8;
inline constexpr std::chrono::milliseconds kCopyCompletionBudget{100};

struct ProducerLease {
    platform::Mutex mutex;
    bool held = false;
};

struct PublisherContext {
    // identity
    uint32_t instanceIndex = 0;
    uint32_t fps = 60;

    // connection
    std::shared_ptr<platform::gpu::Device> device;
    std::shared_ptr<platform::gpu::DeviceContext> immediate;
    std::shared_ptr<platform::gpu::Texture> senderTexture;
    platform::gpu::Luid adapterLuid;
    platform::Mutex spoutAccessMutex;
    std::shared_ptr<platform::gpu::Query> eventQuery;
    SpoutSenderInfo connectedSender;

    // output
    std::shared_ptr<platform::gpu::Texture> outputTexture;
    std::shared_ptr<platform::gpu::KeyedMutex> outputKeyedMutex;
    uint64_t outputSharedHandle = 0;
    uint32_t outputWidth = 0;
    uint32_t outputHeight = 0;
    int64_t generation = 0;

    // state block
    platform::FileMapping liveMapping;
    loomcam::SharedFrameState* liveView = nullptr;
    platform::FileMapping retiredMapping;
    loomcam::SharedFrameState* retiredView = nullptr;
    int64_t ownCreationStamp = 0;
    StateBlockStamp stamp;

    // frame bookkeeping
    uint64_t committedFrames = 0;
    int64_t droppedFrames = 0;
    int64_t copySerial = 0;
    int64_t committedGeneration = 0;
    int64_t lastCommitQpc = 0;
    int64_t busySinceQpc = 0;
    uint32_t outputSlotWaitMs = 0;

    // in-flight state
    std::thread::id ownerThread;
    bool sourceHeld = false;
    bool outputHeld = false;
    bool queryPending = false;
    bool queryDone = false;
    bool sourceReleaseAttempted = false;
    bool outputReleaseAttempted = false;
    int32_t pendingKind = loomcam::kPendingNone;
    int32_t lastQueryResult = 0;
    int32_t lastDeviceRemovedReason = 0;
    // Set when a stop gave up waiting for a copy that never resolved: the
    // process is ending and the system releases the locks with it.
    bool copyAbandoned = false;

    // stop gate
    const platform::Event* publisherStop = nullptr;
    const platform::Event* userStop = nullptr;
    const platform::Event* spoutStop = nullptr;
    const std::atomic<bool>* running = nullptr;

    // statistics window
    int64_t windowStartQpc = 0;
    uint64_t windowAttempts = 0;
    uint64_t windowSuccesses = 0;
    double recentSuccessfulFps = 0.0;

    // beacon
    platform::FileMapping beaconMapping;
    loomcam::PendingBeacon* beaconView = nullptr;
    bool beaconCreated = false;

    // timing: the copy-completion waits and the pacing of frame steps; null
    // when the system gives none (both then sleep plainly)
    platform::WaitableTimer timer;
    // Only tests that count the wait's polls change it: on a loaded machine
    // the yields alone can outlast the product's budget.
    std::chrono::milliseconds copyCompletionBudget = kCopyCompletionBudget;
};

bool isConnected(const PublisherContext& ctx);
bool copyInFlight(const PublisherContext& ctx);

// --- records, lease and proof ----------------------------------------------
bool ownsSharedFrameState(const StateBlockStamp& stamp, loomcam::SharedFrameState& block);
bool ownsOutputMapping(const PublisherContext& ctx);
void markSharedFrameStateReleased(loomcam::SharedFrameState& block);
bool releaseSharedFrameState(const StateBlockStamp& stamp, loomcam::SharedFrameState& block, bool leaseHeld);
bool createPendingBeacon(PublisherContext& ctx);
void updateBeacon(PublisherContext& ctx, int64_t generation, int64_t copySerial, int32_t queryResult,
                  int32_t deviceReason, int32_t pendingKind, int32_t eventCode);
bool writeSafeExitProof(const std::string& path, const std::string& session);
bool acquireProducerLease(ProducerLease& lease, uint32_t instanceIndex);
void releaseProducerLease(ProducerLease& lease);

// --- output lifecycle ---------------------------------------------------------
void initPublisherContext(PublisherContext& ctx, uint32_t instanceIndex, uint32_t fps);
bool prepareOutputTexture(PublisherContext& ctx, uint32_t width, uint32_t height);
bool createSharedFrameState(PublisherContext& ctx);
void setPublisherFps(PublisherContext& ctx, uint32_t fps);
void retireSharedFrameState(PublisherContext& ctx);
bool releaseOnUserStop(PublisherContext& ctx, bool leaseHeld);
void teardownOutput(PublisherContext& ctx);

// --- frame step -----------------------------------------------------------------
bool publishFrame(PublisherContext& ctx);
bool resolveInFlightCopy(PublisherContext& ctx);
bool waitForCopyCompletion(PublisherContext& ctx);
bool releaseSourceAccess(PublisherContext& ctx);
platform::gpu::HResult releaseOutputSlot(PublisherContext& ctx, uint64_t key);
void countDroppedFrame(PublisherContext& ctx);

// The schedule point of the next step after one that went on at the frame
// rate: one period on. More than two periods behind `now`, the backlog is
// lost and the schedule restarts at `now`.
std::chrono::steady_clock::time_point nextSchedulePoint(std::chrono::steady_clock::time_point schedule,
                                                        std::chrono::steady_clock::time_point now,
                                                        std::chrono::nanoseconds period);
// Sleeps until the schedule point of the next step after one that went on at
// the frame rate, in whole milliseconds rounded up; returns that point.
std::chrono::steady_clock::time_point paceFrameStep(PublisherContext& ctx,
                                                    std::chrono::steady_clock::time_point schedule);

// Time helpers on the performance counter.
int64_t qpcNow();
int64_t qpcFrequency();
int64_t qpcToMicroseconds(int64_t ticks);
int64_t qpcToNanoseconds(int64_t ticks);

}  // namespace tovask::vcam
