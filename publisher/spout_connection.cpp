/*
 * Finds a named Spout sender, opens its shared texture on a GPU adapter and sets up the publisher
 * context to copy from it, and checks a camera's consumer request against the mode being
 * published. findSpoutSender fills a SpoutSenderInfo that connectSpoutSender consumes; later
 * lookups are compared with the stored connectedSender through senderMatchesConnection to notice a
 * changed sender. connectSpoutSender needs the pending beacon to exist, retires any previous state
 * block first, and refuses while another live process publishes the same instance.
 * readConsumerRequest treats a missing, stale or foreign request as agreeing with the current
 * mode.
 */
#include "publisher/spout_connection.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/process.h"

namespace tovask::vcam {

using namespace loomcam;
namespace gpu = platform::gpu;

namespace {

// Upper bounds on how many senders are scanned and on the accepted width and height.
constexpr int kMaxSenders = 256;
constexpr uint32_t kMaxSenderSide = 8192;

// Another live producer feeds this instance's block.
bool anotherLiveProducer(uint32_t instanceIndex) {
    // Opens an existing mapping only; a failed open, a short mapping, a bad header or a state
    // other than live all count as no other producer.
    platform::FileMapping mapping;
    try {
        mapping = platform::FileMapping::open(sharedFrameStateName(instanceIndex), true);
    } catch (const std::exception&) {
        return false;
    }
    if (!mapping || mapping.size() < kStateSize) return false;
    auto& block = *reinterpret_cast<SharedFrameState*>(mapping.data());
    if (!validStateHeader(block, instanceIndex) || load(block.state) != kStateLive) return false;
    // The state block carries the producer's id only, so the id alone is checked.
    const uint32_t producer = load(block.producerProcessId);
    // This process's own id is excluded, so a block it left live does not block its own reconnect.
    return producer != platform::currentProcessId() && platform::isProcessAlive(producer);
}

}  // namespace

bool findSpoutSender(const platform::SpoutLibrary& spout, const std::string& name, SpoutSenderInfo& out) {
    // A negative count becomes 0 and anything above 256 becomes 256.
    const int count = std::clamp(spout.senderCount(), 0, kMaxSenders);
    bool found = false;
    for (int index = 0; index < count && !found; ++index) {
        std::array<char, 256> buffer{};
        if (!spout.sender(index, buffer.data(), int(buffer.size()))) continue;
        // Forcing the last byte to NUL keeps strlen inside the buffer even when all 256 bytes were
        // filled.
        buffer.back() = '\0';
        const std::size_t length = std::strlen(buffer.data());
        // Both length and bytes must match, so "Cam" does not match a sender named "Camera".
        found = length == name.size() && std::memcmp(buffer.data(), name.data(), length) == 0;
    }
    if (!found) return false;
    unsigned int width = 0;
    unsigned int height = 0;
    void* handle = nullptr;
    uint32_t format = 0;
    if (!spout.senderInfo(name.c_str(), width, height, handle, format)) return false;
    if (width < 1 || width > kMaxSenderSide || height < 1 || height > kMaxSenderSide || !handle) return false;
    out.name = name;
    out.width = width;
    out.height = height;
    // The handle is kept as an integer so senderMatchesConnection can compare it.
    out.shareHandle = uint64_t(reinterpret_cast<uintptr_t>(handle));
    out.format = format;
    return true;
}

bool connectSpoutSender(PublisherContext& ctx, const SpoutSenderInfo& sender) {
    // Retiring comes before every check, so even a failed connect leaves the previous block
    // retired.
    retireSharedFrameState(ctx);
    if (!ctx.beaconCreated) return false;
    // Only the BGRA 8-bit format is accepted, matching the block's kPixelLayoutBgra.
    if (sender.format != gpu::kFormatB8G8R8A8Unorm) return false;
    if (anotherLiveProducer(ctx.instanceIndex)) return false;

    std::shared_ptr<gpu::Factory> factory;
    if (gpu::hr::failed(gpu::createFactory(factory))) return false;
    // Adapters are tried in order until one opens the shared handle; enumeration stops on
    // not-found or a null adapter.
    for (uint32_t index = 0;; ++index) {
        std::shared_ptr<gpu::Adapter> adapter;
        if (factory->enumAdapters1(index, adapter) == gpu::hr::kNotFound || !adapter) break;
        gpu::AdapterDesc desc;
        if (gpu::hr::failed(adapter->getDesc1(desc))) continue;
        static constexpr gpu::FeatureLevel kLevels[] = {gpu::FeatureLevel::Level11_1, gpu::FeatureLevel::Level11_0};
        static constexpr gpu::FeatureLevel kLevel11_0[] = {gpu::FeatureLevel::Level11_0};
        std::shared_ptr<gpu::Device> device;
        std::shared_ptr<gpu::DeviceContext> immediate;
        gpu::HResult r = gpu::createDevice(adapter, kLevels, device, immediate);
        // Retries with level 11_0 alone only when the list containing 11_1 is rejected as an
        // invalid argument.
        if (r == gpu::hr::kInvalidArg) r = gpu::createDevice(adapter, kLevel11_0, device, immediate);
        if (gpu::hr::failed(r)) continue;
        std::shared_ptr<gpu::Texture> texture;
        if (gpu::hr::failed(device->openSharedResource(sender.shareHandle, texture))) continue;
        // Context fields are set only for the adapter that opened the texture; its LUID is what
        // ownsOutputMapping later compares with the block.
        ctx.device = device;
        ctx.immediate = immediate;
        ctx.senderTexture = texture;
        ctx.adapterLuid = desc.luid;
        break;
    }
    if (!ctx.senderTexture) return false;
    const gpu::TextureDesc desc = ctx.senderTexture->desc();
    // The opened texture must agree with the sender's reported size and format and be
    // single-sampled.
    if (desc.width != sender.width || desc.height != sender.height || desc.format != sender.format ||
        desc.sampleCount != 1) {
        return false;
    }
    try {
        ctx.spoutAccessMutex = platform::Mutex::create(spoutAccessMutexName(sender.name), false);
    } catch (const std::exception&) {
        return false;
    }
    if (!ctx.spoutAccessMutex) return false;
    if (gpu::hr::failed(ctx.device->createEventQuery(ctx.eventQuery))) return false;
    if (!prepareOutputTexture(ctx, sender.width, sender.height)) return false;
    // The sender is recorded only after every step has succeeded.
    ctx.connectedSender = sender;
    return true;
}

// Needs an open texture and equality of every stored field, the share handle included, so a sender
// that comes back with a new handle does not match.
bool senderMatchesConnection(const PublisherContext& ctx, const SpoutSenderInfo& sender) {
    const auto& c = ctx.connectedSender;
    return ctx.senderTexture && c.name == sender.name && c.width == sender.width && c.height == sender.height &&
           c.shareHandle == sender.shareHandle && c.format == sender.format;
}

// Returns true for "no objection": a failed open, a short mapping or a stale request all agree
// with the current mode. The record is copied out once and checked on the copy.
bool readConsumerRequest(uint32_t instanceIndex, uint32_t width, uint32_t height, uint32_t fps) {
    platform::FileMapping mapping;
    try {
        mapping = platform::FileMapping::open(consumerRequestName(instanceIndex), false);
    } catch (const std::exception&) {
        return true;
    }
    if (!mapping || mapping.size() < kRequestSize) return true;
    ConsumerRequest request;
    std::memcpy(&request, mapping.data(), sizeof request);
    // The consumer request carries the consumer's id only.
    if (request.magic != kRequestMagic || request.version != kRequestVersion || request.size != kRequestSize ||
        request.instanceIndex != instanceIndex || request.active == 0 ||
        !platform::isProcessAlive(request.consumerProcessId)) {
        return true;  // a stale or foreign request does not count
    }
    // Rounded to the nearest whole rate: 30000/1001 gives (30000 + 500) / 1001 = 30.
    const uint32_t requestedFps = requestedFrameRate(request.fpsNumerator, request.fpsDenominator);
    // A live request agrees only with shared-texture transport and an exact width, height and
    // rate.
    return request.transport == kTransportSharedTexture && request.requestedWidth == width &&
           request.requestedHeight == height && requestedFps == fps;
}

}  // namespace tovask::vcam
