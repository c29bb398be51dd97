// The output texture and the state block: preparation, retire, user release
// and teardown.

#include "publisher/publisher_context.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>
#include <thread>

#include "platform/process.h"

namespace tovask::vcam {

using namespace loomcam;
namespace gpu = platform::gpu;

namespace {

// The keyed mutex is dropped before the texture it belongs to.
void dropOutputObjects(PublisherContext& ctx) {
    ctx.outputKeyedMutex.reset();
    ctx.outputTexture.reset();
}

// Lets go of the handle kept on the previous block after it was retired.
void unmapRetired(PublisherContext& ctx) {
    ctx.retiredView = nullptr;
    ctx.retiredMapping.close();
}

// Waits for an in-flight copy, unless a stop already gave up on it.
void waitUntilNothingInFlight(PublisherContext& ctx) {
    // Polls every 100 ms. This can last as long as the copy stays unresolved, unless a stop sets
    // copyAbandoned.
    while (copyInFlight(ctx) && !ctx.copyAbandoned) {
        if (resolveInFlightCopy(ctx)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

}  // namespace

// Resets the ownership stamp, keeping only the instance index, and starts the success window's
// clock. It also creates the timer that sleepOnTimer uses and the pending-state beacon.
void initPublisherContext(PublisherContext& ctx, uint32_t instanceIndex, uint32_t fps) {
    ctx.instanceIndex = instanceIndex;
    ctx.fps = fps;
    ctx.stamp = StateBlockStamp{};
    ctx.stamp.instanceIndex = instanceIndex;
    ctx.windowStartQpc = qpcNow();
    ctx.timer = platform::WaitableTimer::create();
    createPendingBeacon(ctx);
}

// If creating the named mapping throws, the mapping stays empty and the function returns false.
// liveView is cleared first, so a failure leaves no view behind.
bool createSharedFrameState(PublisherContext& ctx) {
    bool existed = false;
    platform::FileMapping mapping;
    try {
        mapping = platform::FileMapping::create(sharedFrameStateName(ctx.instanceIndex), kStateSize, &existed);
    } catch (const std::exception&) {
    }
    ctx.liveView = nullptr;
    ctx.liveMapping = std::move(mapping);
    if (!ctx.liveMapping) return false;
    if (ctx.liveMapping.size() < kStateSize) return false;
    auto* block = reinterpret_cast<SharedFrameState*>(ctx.liveMapping.data());
    ctx.liveView = block;

    int32_t consumers = 0;
    int32_t requestedWidth = kDefaultRequestedWidth;
    int32_t requestedHeight = kDefaultRequestedHeight;
    int32_t requestedFps = int32_t(ctx.fps);
    int32_t value200 = kDefaultConsumerValue200;
    // The camera's fields survive a re-creation of a block with a valid header.
    if (existed && load(block->magic) == kStateMagic && load(block->version) == kStateVersion &&
        load(block->size) == kStateSize) {
        const int32_t c = load(block->consumers);
        if (c > 0) consumers = c;
        const auto keep = [](int32_t v, int32_t fallback) { return v > 0 ? v : fallback; };
        requestedWidth = keep(load(block->requestedWidth), requestedWidth);
        requestedHeight = keep(load(block->requestedHeight), requestedHeight);
        requestedFps = keep(load(block->requestedFps), requestedFps);
        value200 = keep(load(block->consumerValue200), value200);
        const int64_t g = load(block->generation);
        ctx.generation = g > 0 ? g : 0;
    }

    // The whole block is zeroed before the header is written again. So state, width, height and
    // sharedHandle all read 0 until prepareOutputTexture fills them in.
    std::memset(static_cast<void*>(block), 0, kStateSize);
    block->magic = kStateMagic;
    block->version = kStateVersion;
    block->size = kStateSize;
    block->pixelLayout = kPixelLayoutBgra;
    block->instanceIndex = ctx.instanceIndex;
    block->constant24 = 2;
    block->constant28 = 1;
    block->producerProcessId = platform::currentProcessId();
    const int64_t now = qpcNow();
    block->creationStamp = now;
    block->heartbeat = now;
    std::copy(std::begin(kStateConstants84), std::end(kStateConstants84), block->constants84);
    std::memcpy(block->sourceName, kSourceName, sizeof kSourceName);
    block->consumers = consumers;
    block->requestedWidth = requestedWidth;
    block->requestedHeight = requestedHeight;
    block->requestedFps = requestedFps;
    block->consumerValue200 = value200;
    return true;
}

// Drops the old texture, then creates a BGRA texture that is shared through a keyed mutex and gets
// its shared handle. Only after that does it create the state block. A handle wider than 32 bits
// fails before the block is touched.
bool prepareOutputTexture(PublisherContext& ctx, uint32_t width, uint32_t height) {
    dropOutputObjects(ctx);
    if (!ctx.device) return false;
    gpu::TextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.format = gpu::kFormatB8G8R8A8Unorm;
    desc.usage = gpu::Usage::Default;
    desc.bindFlags = gpu::bind::kShaderResource | gpu::bind::kRenderTarget;
    desc.miscFlags = gpu::misc::kSharedKeyedMutex;
    if (gpu::hr::failed(ctx.device->createTexture2D(desc, ctx.outputTexture))) return false;
    if (gpu::hr::failed(ctx.outputTexture->keyedMutex(ctx.outputKeyedMutex))) return false;
    uint64_t handle = 0;
    if (gpu::hr::failed(ctx.outputTexture->sharedHandle(handle))) return false;
    if (handle > std::numeric_limits<uint32_t>::max()) return false;  // the block stores 32 bits
    if (!createSharedFrameState(ctx)) return false;

    ctx.outputSharedHandle = handle;
    ctx.outputWidth = width;
    ctx.outputHeight = height;
    // The increment comes after createSharedFrameState, which loaded the old block's generation.
    // Example: a stored generation of 5 makes this one 6.
    ctx.generation += 1;

    SharedFrameState& b = *ctx.liveView;
    b.producerProcessId = platform::currentProcessId();
    b.instanceIndex = ctx.instanceIndex;
    b.width = width;
    b.height = height;
    b.sharedHandle = uint32_t(handle);
    b.adapterLuidLow = ctx.adapterLuid.low;
    b.adapterLuidHigh = ctx.adapterLuid.high;
    b.fpsNumerator = ctx.fps;
    b.fpsDenominator = 1;
    exchange(b.generation, ctx.generation);
    ctx.ownCreationStamp = load(b.creationStamp);
    // The block stays not live until publishFrame commits its first frame.
    exchange(b.state, uint32_t(kStateNotLive));

    ctx.stamp.creationStamp = 0;
    ctx.stamp.retired = false;
    // The ownership stamp is recorded only when the block reads back as this process's block.
    // Otherwise its creation stamp stays 0.
    if (validStateHeader(b, ctx.instanceIndex) && load(b.producerProcessId) == platform::currentProcessId() &&
        load(b.creationStamp) > 0 && load(b.generation) > 0) {
        ctx.stamp.creationStamp = load(b.creationStamp);
        ctx.stamp.generation = load(b.generation);
    }
    // Only now may the previous block's last handle go: the named mapping
    // never stops existing between a retire and the next preparation.
    unmapRetired(ctx);
    return true;
}

void setPublisherFps(PublisherContext& ctx, uint32_t fps) {
    // Clamped to 1 to 120, and written into the block only while this publisher owns the mapping.
    ctx.fps = std::clamp<uint32_t>(fps, 1, 120);
    if (ctx.liveView && ownsOutputMapping(ctx)) {
        ctx.liveView->fpsNumerator = ctx.fps;
        ctx.liveView->fpsDenominator = 1;
    }
}

void retireSharedFrameState(PublisherContext& ctx) {
    // Waits first, so that no copy is still using the texture while the block is retired.
    waitUntilNothingInFlight(ctx);
    // The generation is bumped only below INT64_MAX, so the increment cannot overflow.
    if (ctx.liveView && ownsOutputMapping(ctx) && ownsSharedFrameState(ctx.stamp, *ctx.liveView) &&
        ctx.stamp.generation < std::numeric_limits<int64_t>::max()) {
        SharedFrameState& b = *ctx.liveView;
        const int64_t next = ctx.stamp.generation + 1;
        exchange(b.state, uint32_t(kStateNotLive));
        exchange(b.frameSerial, int64_t(0));
        exchange(b.commitTimeNs, int64_t(0));
        // The handle and the producer id are cleared, so a reader such as the probe no longer
        // finds a live producer here.
        b.sharedHandle = 0;
        b.producerProcessId = 0;
        exchange(b.generation, next);
        ctx.stamp.generation = next;
        ctx.stamp.retired = true;
        // The mapping handle is kept as the retired one, so the named object still exists until
        // the next prepareOutputTexture lets it go.
        unmapRetired(ctx);
        ctx.retiredMapping = std::move(ctx.liveMapping);
        ctx.retiredView = ctx.liveView;
        ctx.liveView = nullptr;
    } else {
        ctx.liveView = nullptr;
    }
    // After the move above, this closes whatever is left of the live mapping. Every device object
    // is then released, with nothing left in flight.
    ctx.liveMapping.close();
    ctx.spoutAccessMutex.close();
    ctx.outputKeyedMutex.reset();
    ctx.outputTexture.reset();
    ctx.senderTexture.reset();
    ctx.eventQuery.reset();
    ctx.immediate.reset();
    ctx.device.reset();
    ctx.connectedSender = SpoutSenderInfo{};
    ctx.outputWidth = 0;
    ctx.outputHeight = 0;
    ctx.outputSharedHandle = 0;
    ctx.busySinceQpc = 0;
}

bool releaseOnUserStop(PublisherContext& ctx, bool leaseHeld) {
    // Refused unless the lease is held and no copy is in flight. The live block is released if
    // this publisher owns it; otherwise the retired block is.
    if (!leaseHeld || copyInFlight(ctx)) return false;
    if (ctx.liveView && ownsOutputMapping(ctx)) return releaseSharedFrameState(ctx.stamp, *ctx.liveView, leaseHeld);
    if (ctx.retiredView) return releaseSharedFrameState(ctx.stamp, *ctx.retiredView, leaseHeld);
    return false;
}

void teardownOutput(PublisherContext& ctx) {
    // Retiring comes first, since it needs the device objects to resolve an in-flight copy.
    // Teardown then also drops the retired mapping, the timer and the beacon, none of which
    // retiring touches.
    retireSharedFrameState(ctx);
    unmapRetired(ctx);
    ctx.liveView = nullptr;
    ctx.liveMapping.close();
    ctx.spoutAccessMutex.close();
    ctx.eventQuery.reset();
    ctx.outputKeyedMutex.reset();
    ctx.outputTexture.reset();
    ctx.senderTexture.reset();
    ctx.immediate.reset();
    ctx.device.reset();
    ctx.connectedSender = SpoutSenderInfo{};
    ctx.timer.close();
    ctx.beaconView = nullptr;
    ctx.beaconMapping.close();
}

}  // namespace tovask::vcam
