// Helper process for the keyed-mutex tests:
//   gpu-keyed-mutex-child <handle> <acquire key> <release key|abandon> <pixel value>
// Opens the shared texture, acquires the key, writes the pixel value into the
// first pixel and then releases with the release key or ends holding it.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gpu.h"

namespace gpu = platform::gpu;

int main(int argc, char** argv) {
    if (argc != 5) return 10;
    const uint64_t handle = std::strtoull(argv[1], nullptr, 10);
    const uint64_t acquireKey = std::strtoull(argv[2], nullptr, 10);
    const std::string release = argv[3];
    const uint32_t value = uint32_t(std::strtoul(argv[4], nullptr, 10));

    std::shared_ptr<gpu::Factory> factory;
    std::shared_ptr<gpu::Adapter> adapter;
    std::shared_ptr<gpu::Device> device;
    std::shared_ptr<gpu::DeviceContext> context;
    static constexpr gpu::FeatureLevel kLevels[] = {gpu::FeatureLevel::Level11_0};
    if (gpu::createFactory(factory) != 0 || factory->enumAdapters1(0, adapter) != 0 ||
        gpu::createDevice(adapter, kLevels, device, context) != 0) {
        return 11;
    }
    std::shared_ptr<gpu::Texture> texture;
    std::shared_ptr<gpu::KeyedMutex> keyed;
    if (device->openSharedResource(handle, texture) != 0 || texture->keyedMutex(keyed) != 0) return 12;
    if (keyed->acquireSync(acquireKey, 10000) != gpu::hr::kOk) return 13;
    std::vector<uint32_t> pixels(std::size_t(texture->desc().width) * texture->desc().height, value);
    context->updateSubresource(*texture, pixels.data(), texture->desc().width * 4);
    if (release == "abandon") return 0;  // ends holding the mutex
    return keyed->releaseSync(std::strtoull(release.c_str(), nullptr, 10)) == gpu::hr::kOk ? 0 : 14;
}
