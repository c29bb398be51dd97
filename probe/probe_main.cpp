/*
 * Checks, from outside, that a publisher instance is live and delivering frames; the result is an
 * exit code. It opens the instance's named state block and checks the block's header, state,
 * dimensions and producer process. It then opens the shared texture on the adapter the block names
 * and copies frames out through a staging texture for a given number of seconds. It accepts when
 * the frame size matches and the frame count reaches minFps * seconds. The block is only read, and
 * the keyed mutex is taken with key 1 and handed back with key 0, the same keys the publisher
 * uses.
 */
#include "probe/probe_main.h"

#include <chrono>
#include <vector>

#include "platform/gpu.h"
#include "platform/kernel_objects.h"
#include "platform/process.h"
#include "platform/strings.h"
#include "probe/bgra_snapshot.h"
#include "probe/probe_options.h"
#include "publisher/records/loomcam_records.h"

namespace tovask::vcam {

namespace gpu = platform::gpu;
using namespace loomcam;

namespace {

// Exit codes, one for each check that can fail. probeMain also returns kNotAccepted when anything
// throws.
enum ProbeExit : int {
    kAccepted = 0,
    kNoMapping = 2,
    kNoView = 3,
    kNotLiveProducer = 4,
    kNoFactory = 5,
    kNoAdapter = 6,
    kNoDevice = 7,
    kNoSharedTexture = 8,
    kNoKeyedMutex = 9,
    kWrongTexture = 10,
    kNoStaging = 11,
    kAcquireFailed = 12,
    kMapFailed = 13,
    kNotAccepted = 14,
    kSnapshotFailed = 15,
};

int run(const ProbeOptions& o) {
    // The options count instances from 1, and the block names count from 0.
    const std::string name = sharedFrameStateName(o.instance - 1);
    platform::FileMapping mapping;
    try {
        mapping = platform::FileMapping::open(name, true);
    } catch (const platform::MappingViewError&) {
        return kNoView;
    } catch (const std::exception&) {
        return kNoMapping;
    }
    if (!mapping) return kNoMapping;
    // A mapping smaller than a SharedFrameState, or one that has no view, cannot be read as a
    // state block.
    if (mapping.size() < kStateSize || !mapping.data()) return kNoView;
    auto& block = *reinterpret_cast<SharedFrameState*>(mapping.data());

    // The size field is not examined. The state is read interlocked; nothing is changed.
    if (block.magic != kStateMagic || block.version != kStateVersion || block.instanceIndex != o.instance - 1 ||
        block.pixelLayout != kPixelLayoutBgra) {
        return kNotLiveProducer;
    }
    uint32_t state = 0;
    // A compare-exchange of 0 with 0 is used as an interlocked load. If the state is nonzero, the
    // exchange fails and copies the current value into `state`. If it is zero, it writes the same
    // zero back, so the block never changes.
    std::atomic_ref<uint32_t>(block.state).compare_exchange_strong(state, 0);
    if (state != kStateLive || block.width == 0 || block.height == 0 || block.sharedHandle == 0)
        return kNotLiveProducer;
    // The state block carries the producer's id only.
    const uint32_t producer = block.producerProcessId;
    if (!platform::isProcessAlive(producer)) return kNotLiveProducer;
    const uint32_t width = block.width;
    const uint32_t height = block.height;
    const uint64_t handle = block.sharedHandle;
    const gpu::Luid luid{block.adapterLuidLow, block.adapterLuidHigh};

    std::shared_ptr<gpu::Factory> factory;
    if (gpu::hr::failed(gpu::createFactory(factory))) return kNoFactory;
    std::shared_ptr<gpu::Adapter> adapter;
    // Walks the adapters in order until one has the LUID the producer recorded. If enumeration
    // fails or runs out of adapters first, the probe exits with kNoAdapter.
    for (uint32_t index = 0;; ++index) {
        std::shared_ptr<gpu::Adapter> candidate;
        if (gpu::hr::failed(factory->enumAdapters1(index, candidate)) || !candidate) return kNoAdapter;
        gpu::AdapterDesc desc;
        if (gpu::hr::succeeded(candidate->getDesc1(desc)) && desc.luid == luid) {
            adapter = candidate;
            break;
        }
    }
    static constexpr gpu::FeatureLevel kLevels[] = {gpu::FeatureLevel::Level11_1, gpu::FeatureLevel::Level11_0};
    static constexpr gpu::FeatureLevel kLevel11_0[] = {gpu::FeatureLevel::Level11_0};
    std::shared_ptr<gpu::Device> device;
    std::shared_ptr<gpu::DeviceContext> context;
    gpu::HResult r = gpu::createDevice(adapter, kLevels, device, context);
    // If the two-level list is refused as an invalid argument, the device is created again with
    // level 11_0 alone.
    if (r == gpu::hr::kInvalidArg) r = gpu::createDevice(adapter, kLevel11_0, device, context);
    if (gpu::hr::failed(r)) return kNoDevice;

    std::shared_ptr<gpu::Texture> shared;
    if (gpu::hr::failed(device->openSharedResource(handle, shared))) return kNoSharedTexture;
    std::shared_ptr<gpu::KeyedMutex> keyed;
    if (gpu::hr::failed(shared->keyedMutex(keyed))) return kNoKeyedMutex;
    gpu::TextureDesc desc = shared->desc();
    if (desc.width != width || desc.height != height || desc.format != gpu::kFormatB8G8R8A8Unorm) return kWrongTexture;
    // The staging texture copies the shared texture's size and format. It can be read by the CPU
    // and has no bind or misc flags, so copyResource between the two is valid.
    desc.usage = gpu::Usage::Staging;
    desc.bindFlags = 0;
    desc.cpuAccessFlags = gpu::cpu::kRead;
    desc.miscFlags = 0;
    std::shared_ptr<gpu::Texture> staging;
    if (gpu::hr::failed(device->createTexture2D(desc, staging))) return kNoStaging;

    std::vector<uint8_t> snapshot;
    uint64_t acquired = 0;
    // The loop ends at the deadline or as soon as the producer process exits, whichever comes
    // first.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(o.seconds);
    while (std::chrono::steady_clock::now() < deadline && platform::isProcessAlive(producer)) {
        // Key 1 is the key the publisher releases with after a commit, so each successful acquire
        // sees a newly committed frame. A 100 ms timeout only loops back to check the deadline
        // again.
        const gpu::HResult got = keyed->acquireSync(1, 100);
        if (got == gpu::hr::kWaitTimeout) continue;
        if (gpu::hr::failed(got)) return kAcquireFailed;
        // Held only until the copy is queued; the read-back comes after the release.
        context->copyResource(*staging, *shared);
        // Releasing with key 0 gives the slot back to the publisher, which acquires with key 0.
        keyed->releaseSync(0);
        gpu::MappedSubresource mapped;
        if (gpu::hr::failed(context->map(*staging, false, mapped))) return kMapFailed;
        // Only the first frame acquired is kept for the BMP.
        if (!o.dumpBmpPath.empty() && snapshot.empty())
            captureSnapshot(snapshot, mapped.data, mapped.rowPitch, width, height);
        context->unmap(*staging);
        ++acquired;
    }

    // If a dump path was given but no frame was acquired, the snapshot is empty and writing it
    // fails. The probe then exits with kSnapshotFailed before acceptance is checked.
    if (!o.dumpBmpPath.empty() &&
        !writeBgraSnapshotBmp(platform::pathFromUtf8(o.dumpBmpPath), width, height, snapshot)) {
        return kSnapshotFailed;
    }
    const bool sizeOk = o.acceptAnySize || (width == o.expectWidth && height == o.expectHeight);
    // Example with the defaults: 15 fps over 15 seconds needs at least 225 frames.
    return sizeOk && acquired >= uint64_t(o.minFps) * uint64_t(o.seconds) ? kAccepted : kNotAccepted;
}

}  // namespace

int probeMain(const std::vector<std::string>& args) {
    try {
        return run(readProbeOptions(args));
    } catch (...) {
        return kNotAccepted;
    }
}

}  // namespace tovask::vcam
