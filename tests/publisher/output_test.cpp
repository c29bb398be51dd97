// The output texture, state block and frame step, in process, over the
// shared-memory graphics backend.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/gpu.h"
#include "platform/kernel_objects.h"
#include "platform/process.h"
#include "publisher/publisher_context.h"
#include "tests/publisher/timer_modes.h"
#include "tests/support/test_env.h"

using namespace tovask::vcam;
using namespace loomcam;
namespace gpu = platform::gpu;

namespace {

// Every Rig opens this instance index; the records test shows index 1 names the ".Instance.2"
// objects, so the block, request and lease names all follow from it.
constexpr uint32_t kInstance = 1;

// One publisher context on the in-process graphics backend, plus a texture that stands in for a
// sender's. The constructor initialises the context at 60 fps, connect() performs a sender
// connection, and the destructor tears the output down.
class Rig {
public:
    // Both fault settings go into the environment before initPublisherContext; the timer mode has
    // already taken effect by then, as the copy-completion test checks ctx.timer.valid() right
    // after construction.
    explicit Rig(const char* queryFaults = nullptr, const char* timerMode = nullptr) {
        if (queryFaults) env.setEnv("VANTREL_TEST_GPU_QUERY", queryFaults);
        if (timerMode) env.setEnv("VANTREL_TEST_TIMER", timerMode);
        initPublisherContext(ctx, kInstance, 60);
    }
    // This also runs after tests that already called teardownOutput themselves, as the
    // copy-completion cases do, so the rig relies on a second teardown being harmless.
    ~Rig() { teardownOutput(ctx); }

    // What a connection does: device, the sender texture, Spout's lock, the query, the output.
    bool connect(uint32_t w = 64, uint32_t h = 32) {
        std::shared_ptr<gpu::Factory> factory;
        std::shared_ptr<gpu::Adapter> adapter;
        gpu::AdapterDesc desc;
        static constexpr gpu::FeatureLevel kLevels[] = {gpu::FeatureLevel::Level11_0};
        // A nonzero HResult counts as failure. The short-circuiting || runs each call only when
        // the one before it succeeded, so a factory or adapter that was never created is never
        // dereferenced.
        if (gpu::createFactory(factory) || factory->enumAdapters1(0, adapter) || adapter->getDesc1(desc) ||
            gpu::createDevice(adapter, kLevels, ctx.device, ctx.immediate)) {
            return false;
        }
        // The LUID is kept so that output preparation can write its low half into the block, as
        // the first test checks against adapterLuidLow.
        ctx.adapterLuid = desc.luid;
        gpu::TextureDesc t;
        t.width = w;
        t.height = h;
        // The shared flag gives the texture a handle. Reopening it through openSharedResource
        // reproduces what a sender in another process would hand over.
        t.miscFlags = gpu::misc::kShared;
        uint64_t handle = 0;
        // senderOwned is a member, so the sender's texture lives as long as the rig and the
        // reopened ctx.senderTexture stays backed.
        if (ctx.device->createTexture2D(t, senderOwned) || senderOwned->sharedHandle(handle) ||
            ctx.device->openSharedResource(handle, ctx.senderTexture)) {
            return false;
        }
        // The frame step takes this named mutex before copying. The busy-lock test opens the same
        // name from another thread to hold it.
        ctx.spoutAccessMutex = platform::Mutex::create("Local\\Rig_SpoutAccessMutex", false);
        // The frame step watches this query to learn when its copy into the output has finished;
        // the constructor's query fault settings act on it.
        if (ctx.device->createEventQuery(ctx.eventQuery)) return false;
        // Preparation creates the shared output and writes the state block at w by h; the 64-bit
        // handle fault makes it fail here.
        if (!prepareOutputTexture(ctx, w, h)) return false;
        // The sender record names the same handle and format as the texture created above.
        ctx.connectedSender = SpoutSenderInfo{"Rig", w, h, handle, gpu::kFormatB8G8R8A8Unorm};
        return true;
    }

    // Only valid once connect() has succeeded, because the view is set up by output preparation.
    SharedFrameState& block() { return *ctx.liveView; }

    // A camera takes the committed frame and gives the slot back.
    gpu::HResult consumeFrame() {
        // Acts like a camera: it opens the output by its shared handle, acquires key 1 (a
        // committed frame) without waiting, and releases with key 0. This hands the slot back, so
        // the next publishFrame can commit again.
        std::shared_ptr<gpu::Texture> texture;
        std::shared_ptr<gpu::KeyedMutex> keyed;
        if (ctx.device->openSharedResource(ctx.outputSharedHandle, texture) || texture->keyedMutex(keyed)) {
            return gpu::hr::kFail;
        }
        // A zero timeout returns at once. If no frame is committed, the non-OK code is passed up
        // as it is.
        const auto r = keyed->acquireSync(1, 0);
        if (r != gpu::hr::kOk) return r;
        return keyed->releaseSync(0);
    }

    PendingBeacon beacon() {
        PendingBeacon out{};
        // A torn read fails the test but still returns out, which may be partly filled.
        EXPECT_TRUE(readBeaconFields(*ctx.beaconView, out));
        return out;
    }

    // env is declared first, so it is destroyed last, after the destructor body's teardown and
    // after ctx.
    testsupport::TestEnvironment env;
    PublisherContext ctx;
    std::shared_ptr<gpu::Texture> senderOwned;
};

}  // namespace

TEST(PublisherOutput, FirstPreparationWritesAFreshBlock) {
    Rig rig;
    // The beacon exists after initialisation alone, before any connection.
    ASSERT_TRUE(rig.ctx.beaconCreated);
    ASSERT_TRUE(rig.connect(1920, 1080));
    SharedFrameState& b = rig.block();
    EXPECT_TRUE(validStateHeader(b, kInstance));
    EXPECT_EQ(b.pixelLayout, kPixelLayoutBgra);
    EXPECT_EQ(b.state, kStateNotLive);
    // A block that no earlier producer left starts at generation 1.
    EXPECT_EQ(b.generation, 1);
    EXPECT_EQ(b.producerProcessId, platform::currentProcessId());
    EXPECT_EQ(b.width, 1920u);
    EXPECT_EQ(b.height, 1080u);
    // The block holds the handle in 32 bits, so the comparison uses the truncated handle.
    EXPECT_EQ(b.sharedHandle, uint32_t(rig.ctx.outputSharedHandle));
    EXPECT_EQ(b.adapterLuidLow, rig.ctx.adapterLuid.low);
    EXPECT_EQ(b.fpsNumerator, 60u);
    EXPECT_EQ(b.fpsDenominator, 1u);
    EXPECT_EQ(b.constant24, 2u);
    EXPECT_EQ(b.constant28, 1u);
    EXPECT_EQ(std::vector<uint32_t>(b.constants84, b.constants84 + 7), (std::vector<uint32_t>{1, 1, 0, 1, 0, 8, 0}));
    EXPECT_STREQ(b.sourceName, "Webcast Mate Spout");
    EXPECT_EQ(b.consumers, 0);
    // Before any camera asks, the requested size and rate repeat the prepared size and the
    // context's 60 fps.
    EXPECT_EQ(b.requestedWidth, 1920);
    EXPECT_EQ(b.requestedHeight, 1080);
    EXPECT_EQ(b.requestedFps, 60);
    EXPECT_EQ(b.consumerValue200, 1);
    EXPECT_GT(b.creationStamp, 0);
    EXPECT_TRUE(ownsOutputMapping(rig.ctx));
}

TEST(PublisherOutput, ReconnectionKeepsTheCameraFieldsAndRaisesTheGeneration) {
    Rig rig;
    ASSERT_TRUE(rig.connect());
    SharedFrameState& b = rig.block();
    // Writes made through exchange, the way a camera client changes its own fields.
    exchange(b.consumers, 3);
    exchange(b.requestedWidth, 1280);
    exchange(b.requestedHeight, 720);
    exchange(b.requestedFps, 30);
    exchange(b.consumerValue200, 5);
    // Retiring keeps a view of the old block: it is marked not live, its pid and handle are
    // cleared, and its generation goes from 1 to 2.
    retireSharedFrameState(rig.ctx);
    ASSERT_NE(rig.ctx.retiredView, nullptr);
    EXPECT_EQ(rig.ctx.retiredView->state, kStateNotLive);
    EXPECT_EQ(rig.ctx.retiredView->producerProcessId, 0u);
    EXPECT_EQ(rig.ctx.retiredView->sharedHandle, 0u);
    EXPECT_EQ(rig.ctx.retiredView->generation, 2);
    EXPECT_FALSE(isConnected(rig.ctx));

    // Reconnecting goes on from the retired block. Its generation 2 becomes 3, the camera's fields
    // survive, and the retired view is dropped.
    ASSERT_TRUE(rig.connect());
    SharedFrameState& again = rig.block();
    EXPECT_EQ(again.generation, 3);  // the previous output's generation + 2
    EXPECT_EQ(again.consumers, 3);
    EXPECT_EQ(again.requestedWidth, 1280);
    EXPECT_EQ(again.requestedHeight, 720);
    EXPECT_EQ(again.requestedFps, 30);
    EXPECT_EQ(again.consumerValue200, 5);
    EXPECT_EQ(rig.ctx.retiredView, nullptr);
}

TEST(PublisherOutput, ABlockLeftByAnotherProducerContinuesItsGeneration) {
    Rig rig;
    // The mapping is created before connect with a valid header, and `left` keeps it open, so
    // preparation finds it and continues from generation 40 to 41.
    auto left = platform::FileMapping::create(sharedFrameStateName(kInstance), kStateSize);
    auto& old = *reinterpret_cast<SharedFrameState*>(left.data());
    old.magic = kStateMagic;
    old.version = kStateVersion;
    old.size = kStateSize;
    old.generation = 40;
    old.consumers = -2;  // negative counts are not kept
    ASSERT_TRUE(rig.connect());
    EXPECT_EQ(rig.block().generation, 41);
    EXPECT_EQ(rig.block().consumers, 0);
}

TEST(PublisherOutput, FrameRateIsClampedAndWrittenIntoTheBlock) {
    Rig rig;
    ASSERT_TRUE(rig.connect());
    // The rate is clamped to 1..120 in both the context and the block: 0 gives 1, 60 stays 60, 500
    // gives 120.
    const struct { uint32_t in, out; } cases[] = {{0, 1}, {60, 60}, {500, 120}};
    for (const auto& c : cases) {
        setPublisherFps(rig.ctx, c.in);
        EXPECT_EQ(rig.ctx.fps, c.out);
        EXPECT_EQ(rig.block().fpsNumerator, c.out);
    }
}

TEST(PublisherOutput, SharedHandleAbove32BitsFailsThePreparation) {
    Rig rig;
    // The fault is set after construction but before connect, so it reaches output preparation.
    // There the handle does not fit the block's 32-bit field, and connect returns false.
    rig.env.setEnv("VANTREL_TEST_GPU_FAIL", "handle-64");
    EXPECT_FALSE(rig.connect());
}

TEST(PublisherOutput, UserReleaseMarksOnlyTheBlockThisPublisherLeft) {
    Rig rig;
    ASSERT_TRUE(rig.connect());
    // Committing first makes frameSerial 1, so the release that sets it back to 0 can be seen.
    ASSERT_TRUE(publishFrame(rig.ctx));
    retireSharedFrameState(rig.ctx);  // e.g. the sender went away
    SharedFrameState& retired = *rig.ctx.retiredView;
    const int64_t heartbeat = retired.heartbeat;
    // Without the lease, nothing in the retired block is written.
    EXPECT_FALSE(releaseOnUserStop(rig.ctx, false)) << "never without the lease";
    ASSERT_TRUE(releaseOnUserStop(rig.ctx, true));
    EXPECT_EQ(retired.state, kStateReleasedByUser);
    EXPECT_EQ(retired.producerProcessId, 0u);
    EXPECT_EQ(retired.sharedHandle, 0u);
    EXPECT_EQ(retired.frameSerial, 0);
    EXPECT_GE(retired.heartbeat, heartbeat);

    // Another producer re-created the block since: nothing is changed.
    StateBlockStamp stamp = rig.ctx.stamp;
    retired.state = kStateNotLive;
    retired.creationStamp += 1;
    EXPECT_FALSE(releaseSharedFrameState(stamp, retired, true));
    EXPECT_EQ(retired.state, kStateNotLive);
}

TEST(PublisherFrameStep, WithoutAConsumerOnlyTheFirstFrameIsCommitted) {
    Rig rig;
    ASSERT_TRUE(rig.connect());
    // The slot is free, so the first step commits: state becomes live, frameSerial 1, and the
    // committed generation matches the context.
    ASSERT_TRUE(publishFrame(rig.ctx));
    EXPECT_EQ(rig.block().state, kStateLive);
    EXPECT_EQ(rig.block().frameSerial, 1);
    EXPECT_GT(rig.block().commitTimeNs, 0);
    EXPECT_EQ(rig.ctx.committedGeneration, rig.ctx.generation);

    // Nobody has taken the slot, so each of these three steps counts a dropped frame and leaves
    // frameSerial at 1.
    for (int step = 0; step < 3; ++step) ASSERT_TRUE(publishFrame(rig.ctx));  // slot busy: dropped
    EXPECT_EQ(rig.block().droppedFrames, 3);
    EXPECT_EQ(rig.block().frameSerial, 1);
    EXPECT_NE(rig.ctx.busySinceQpc, 0);
    const int64_t busySince = rig.ctx.busySinceQpc;
    ASSERT_TRUE(publishFrame(rig.ctx));
    // busySinceQpc records the first step that found the slot busy, not the latest one.
    EXPECT_EQ(rig.ctx.busySinceQpc, busySince) << "the first busy step is kept";

    // Once the camera gives the slot back, the next step commits serial 2 and clears busySinceQpc.
    ASSERT_EQ(rig.consumeFrame(), gpu::hr::kOk);
    ASSERT_TRUE(publishFrame(rig.ctx));
    EXPECT_EQ(rig.block().frameSerial, 2);
    EXPECT_EQ(rig.ctx.committedFrames, 2u);
    EXPECT_EQ(rig.ctx.busySinceQpc, 0);
}

TEST(PublisherFrameStep, BusySpoutLockDropsTheFrameAndGivesTheSlotBack) {
    Rig rig;
    ASSERT_TRUE(rig.connect());
    std::atomic<bool> held{false};
    std::atomic<bool> done{false};
    // The thread holds the sender's mutex by name until done is set, like a sender that is busy
    // writing.
    std::thread sender([&] {
        auto lock = platform::Mutex::open("Local\\Rig_SpoutAccessMutex");
        lock.wait(platform::kWaitInfinite);
        held = true;
        testsupport::waitUntil([&] { return done.load(); });
        lock.release();
    });
    // This wait makes publishFrame run only after the lock is really held.
    ASSERT_TRUE(testsupport::waitUntil([&] { return held.load(); }));
    // A busy lock still returns true: the frame is dropped, no copy starts and the block stays not
    // live.
    EXPECT_TRUE(publishFrame(rig.ctx));
    EXPECT_FALSE(copyInFlight(rig.ctx));
    EXPECT_EQ(rig.ctx.droppedFrames, 1);
    EXPECT_EQ(rig.block().state, kStateNotLive);
    done = true;
    sender.join();
    EXPECT_TRUE(publishFrame(rig.ctx));
    EXPECT_EQ(rig.block().state, kStateLive);
}

TEST(PublisherFrameStep, StopRequestAtTheCommitGateCommitsNothing) {
    Rig rig;
    // The manual-reset event is created already set, so the stop request is present before the
    // first step.
    auto userStop = platform::Event::create("Local\\Rig.UserStop", platform::Event::Reset::Manual, true);
    rig.ctx.userStop = &userStop;
    ASSERT_TRUE(rig.connect());
    EXPECT_FALSE(publishFrame(rig.ctx));
    EXPECT_FALSE(copyInFlight(rig.ctx));
    EXPECT_EQ(rig.block().state, kStateNotLive);
    EXPECT_EQ(rig.ctx.committedFrames, 0u);
    // userStop is declared after rig and is destroyed first, so the pointer is cleared before the
    // rig's teardown could reach it.
    rig.ctx.userStop = nullptr;
}

TEST(PublisherFrameStep, CopyCompletionWaitsOnTheTimerMadeAtTheStart) {
    // The copy is done at a counted poll, not after a time, and the budget is
    // out of reach: however slowly the yields run on a loaded machine, a copy
    // still not done after them makes the wait sleep once a poll, on the timer
    // or, without one, for a millisecond. A copy done within them never sleeps.
    const struct {
        int donePoll;
        int sleeps;
    } cases[] = {{kCopyYieldsBeforeSleeping + 1, 0}, {kCopyYieldsBeforeSleeping + 3, 2}};
    for (const auto& mode : pubtest::kTimerModes) {
        for (const auto& c : cases) {
            const std::string query = "polls=" + std::to_string(c.donePoll);
            SCOPED_TRACE(std::string(mode.name) + ", " + query);
            Rig rig(query.c_str(), mode.value);
            // A one-minute budget is never used up, so the counted poll alone ends the wait.
            rig.ctx.copyCompletionBudget = std::chrono::minutes(1);
            EXPECT_EQ(rig.ctx.timer.valid(), mode.timer);
            ASSERT_TRUE(rig.connect());
            const auto start = std::chrono::steady_clock::now();
            EXPECT_TRUE(publishFrame(rig.ctx));
            // Each sleep lasts at least a millisecond, so the step takes at least as many
            // milliseconds as it slept.
            EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(c.sleeps));
            EXPECT_EQ(rig.ctx.committedFrames, 1u);
            EXPECT_EQ(rig.block().frameSerial, 1);
            EXPECT_FALSE(copyInFlight(rig.ctx));
            if (mode.timer) {
                EXPECT_EQ(rig.ctx.timer.waitsForTesting(), uint64_t(c.sleeps))
                    << "the wait sleeps on the timer once a poll past the yields";
            }
            // An explicit teardown, so the test can check that the timer is released. The rig's
            // destructor tears down once more.
            teardownOutput(rig.ctx);
            EXPECT_FALSE(rig.ctx.timer.valid());
        }
    }
}

TEST(PublisherFrameStep, SlowCopyStaysInFlightUntilItsQueryCompletes) {
    Rig rig("delay=150");
    ASSERT_TRUE(rig.connect());
    // The delayed query leaves the copy in flight: nothing is committed, and the beacon reports a
    // query pending for copy serial 1.
    EXPECT_FALSE(publishFrame(rig.ctx));
    EXPECT_TRUE(copyInFlight(rig.ctx));
    EXPECT_EQ(rig.block().state, kStateNotLive);
    EXPECT_EQ(rig.block().frameSerial, 0);
    PendingBeacon b = rig.beacon();
    EXPECT_EQ(b.pendingKind, kPendingQuery);
    EXPECT_EQ(b.eventCode, kEventInFlight);
    EXPECT_EQ(b.copySerial, 1);
    EXPECT_FALSE(publishFrame(rig.ctx)) << "nothing new while a copy is in flight";

    // Polled until the query completes. A copy resolved late is reported in the beacon but never
    // committed.
    ASSERT_TRUE(testsupport::waitUntil([&] { return resolveInFlightCopy(rig.ctx); }));
    b = rig.beacon();
    EXPECT_EQ(b.pendingKind, kPendingNone);
    EXPECT_EQ(b.eventCode, kEventResolvedAfterQuery);
    EXPECT_EQ(rig.ctx.committedFrames, 0u);
}

TEST(PublisherFrameStep, FailedQueriesReportTheirPendingKind) {
    const struct {
        const char* fault;
        int32_t kind;
    } cases[] = {{"never", kPendingQuery}, {"fail", kPendingQueryFailed}, {"removed", kPendingDeviceError}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        Rig rig(c.fault);
        ASSERT_TRUE(rig.connect());
        EXPECT_FALSE(publishFrame(rig.ctx));
        EXPECT_TRUE(copyInFlight(rig.ctx));
        EXPECT_EQ(rig.beacon().pendingKind, c.kind);
        EXPECT_FALSE(resolveInFlightCopy(rig.ctx));
        EXPECT_EQ(rig.beacon().pendingKind, c.kind);
        // The stuck copy is marked abandoned so that the rig's teardown can go on.
        rig.ctx.copyAbandoned = true;  // lets the teardown go on, as a bounded stop does
    }
}
