#pragma once

// The graphics objects the frame path needs, shaped on DXGI and Direct3D 11:
// adapters with LUIDs, a device with its immediate context, 2D BGRA textures
// shared through 32-bit legacy handles with a keyed mutex, copies, event
// queries, staging textures with a row pitch and the device-removed reason.
// Results are HRESULT numbers with the Windows values, so the Win32 backend
// passes them through unchanged.
//
// On Linux a shared texture is a shared-memory file "gpu-texture-<handle>.shm"
// in runtimeObjectDirectory(); its keyed mutex is process-shared and reports a
// dead holder as abandoned. The adapters are simulated: VANTREL_GPU_ADAPTERS
// (default 1) adapters with the LUIDs {0x1000 + index, 0}. A texture opens only
// on a device of the adapter that created it.
//
// Test-only fault injection on Linux (read when a factory or device is made):
//   VANTREL_TEST_GPU_FAIL   comma-separated failure points: factory, device,
//     device-11_1 (E_INVALIDARG unless 11.0 is asked for alone), open-shared,
//     keyed-mutex, create-texture, staging, map, query, acquire, release,
//     handle-64 (a shared handle above 32 bits), getdesc-<index>.
//   VANTREL_TEST_GPU_QUERY  completion of event queries: "delay=<ms>",
//     "polls=<n>" (not done until the n-th GetData after End, however late
//     that comes, so a test holds on a loaded machine), "never", "fail"
//     (E_FAIL, device well), "removed" (device removed);
//     ",from=<n>" applies it from the n-th query of a device on (1-based).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace platform::gpu {

using HResult = int32_t;

namespace hr {
inline constexpr HResult kOk = 0;
inline constexpr HResult kFalse = 1;
inline constexpr HResult kWaitAbandoned = 0x80;  // WAIT_ABANDONED from AcquireSync
inline constexpr HResult kWaitTimeout = 0x102;   // WAIT_TIMEOUT from AcquireSync
inline constexpr HResult kFail = int32_t(0x80004005u);
inline constexpr HResult kUnexpected = int32_t(0x8000FFFFu);
inline constexpr HResult kInvalidArg = int32_t(0x80070057u);
inline constexpr HResult kOutOfMemory = int32_t(0x8007000Eu);
inline constexpr HResult kNotFound = int32_t(0x887A0002u);       // DXGI_ERROR_NOT_FOUND
inline constexpr HResult kInvalidCall = int32_t(0x887A0001u);    // DXGI_ERROR_INVALID_CALL
inline constexpr HResult kDeviceRemoved = int32_t(0x887A0005u);  // DXGI_ERROR_DEVICE_REMOVED
inline constexpr HResult kDeviceHung = int32_t(0x887A0006u);     // DXGI_ERROR_DEVICE_HUNG
inline constexpr bool failed(HResult r) {
    return r < 0;
}
inline constexpr bool succeeded(HResult r) {
    return r >= 0;
}
}  // namespace hr

inline constexpr uint32_t kFormatR8G8B8A8Unorm = 28;
inline constexpr uint32_t kFormatB8G8R8A8Unorm = 87;

enum class FeatureLevel : uint32_t { Level11_0 = 0xb000, Level11_1 = 0xb100 };
enum class Usage : uint32_t { Default = 0, Staging = 3 };

namespace bind {
inline constexpr uint32_t kShaderResource = 0x8;
inline constexpr uint32_t kRenderTarget = 0x20;
}  // namespace bind
namespace cpu {
inline constexpr uint32_t kRead = 0x20000;
inline constexpr uint32_t kWrite = 0x10000;
}  // namespace cpu
namespace misc {
inline constexpr uint32_t kShared = 0x2;
inline constexpr uint32_t kSharedKeyedMutex = 0x100;
}  // namespace misc

struct Luid {
    uint32_t low = 0;
    int32_t high = 0;
    bool operator==(const Luid&) const = default;
};

struct AdapterDesc {
    std::string description;  // UTF-8
    Luid luid;
};

struct TextureDesc {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t mipLevels = 1;
    uint32_t arraySize = 1;
    uint32_t format = kFormatB8G8R8A8Unorm;
    uint32_t sampleCount = 1;
    uint32_t sampleQuality = 0;
    Usage usage = Usage::Default;
    uint32_t bindFlags = 0;
    uint32_t cpuAccessFlags = 0;
    uint32_t miscFlags = 0;
};

struct MappedSubresource {
    void* data = nullptr;
    uint32_t rowPitch = 0;
};

class KeyedMutex {
public:
    virtual ~KeyedMutex() = default;
    // Waits up to timeoutMs until the mutex is released with `key`. kOk, or
    // kWaitAbandoned when the previous holder died (the caller holds it then,
    // whatever key it was left with); kWaitTimeout; a failure otherwise.
    virtual HResult acquireSync(uint64_t key, uint32_t timeoutMs) = 0;
    // Hands the mutex over to the next acquirer of `key`. Fails when not held.
    virtual HResult releaseSync(uint64_t key) = 0;
};

class Texture {
public:
    virtual ~Texture() = default;
    virtual TextureDesc desc() const = 0;
    // IDXGIResource::GetSharedHandle: the legacy handle of a shared texture.
    virtual HResult sharedHandle(uint64_t& handle) const = 0;
    // QueryInterface for IDXGIKeyedMutex.
    virtual HResult keyedMutex(std::shared_ptr<KeyedMutex>& out) = 0;
};

class Query {
public:
    virtual ~Query() = default;
};

class DeviceContext {
public:
    virtual ~DeviceContext() = default;
    // Whole-resource copy of equal size and format (invalid ones are ignored, as on Windows).
    virtual void copyResource(Texture& destination, Texture& source) = 0;
    // Writes rows of `source` (rowPitch bytes apart) into the whole texture.
    virtual void updateSubresource(Texture& destination, const void* source, uint32_t rowPitch) = 0;
    virtual void end(Query& query) = 0;
    virtual void flush() = 0;
    // GetData without an output buffer, D3D11_ASYNC_GETDATA_DONOTFLUSH: kOk done, kFalse not yet.
    virtual HResult getData(Query& query) = 0;
    // Map for reading (staging textures) or writing; subresource 0.
    virtual HResult map(Texture& texture, bool write, MappedSubresource& out) = 0;
    virtual void unmap(Texture& texture) = 0;
};

class Device {
public:
    virtual ~Device() = default;
    virtual HResult createTexture2D(const TextureDesc& desc, std::shared_ptr<Texture>& out) = 0;
    // ID3D11Device::OpenSharedResource for a 2D texture.
    virtual HResult openSharedResource(uint64_t handle, std::shared_ptr<Texture>& out) = 0;
    // An event query (D3D11_QUERY_EVENT, no flags).
    virtual HResult createEventQuery(std::shared_ptr<Query>& out) = 0;
    // kOk while the device is well, else the reason it was removed.
    virtual HResult deviceRemovedReason() = 0;
    virtual std::shared_ptr<DeviceContext> immediateContext() = 0;
};

class Adapter {
public:
    virtual ~Adapter() = default;
    virtual HResult getDesc1(AdapterDesc& out) = 0;
};

class Factory {
public:
    virtual ~Factory() = default;
    // kNotFound past the last adapter.
    virtual HResult enumAdapters1(uint32_t index, std::shared_ptr<Adapter>& out) = 0;
};

// CreateDXGIFactory1.
HResult createFactory(std::shared_ptr<Factory>& out);
// D3D11CreateDevice on `adapter` (driver type unknown, BGRA support) with the
// feature levels in order.
HResult createDevice(const std::shared_ptr<Adapter>& adapter, std::span<const FeatureLevel> levels,
                     std::shared_ptr<Device>& device, std::shared_ptr<DeviceContext>& context);

}  // namespace platform::gpu
