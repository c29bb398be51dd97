// Graphics objects over DXGI and Direct3D 11: thin wrappers that pass every
// HRESULT through unchanged.
#include "platform/gpu.h"

#include <d3d11.h>
#include <dxgi1_2.h>

#include <utility>
#include <vector>

#include "platform/win32/win32_util.h"

namespace platform::gpu {
namespace {

using win32::Com;

// Hands AcquireSync and ReleaseSync results back unchanged, so timeout and abandoned results reach
// the caller as the HRESULT.
class KeyedMutexImpl final : public KeyedMutex {
public:
    explicit KeyedMutexImpl(Com<IDXGIKeyedMutex> m) : m_mutex(std::move(m)) {}
    HResult acquireSync(uint64_t key, uint32_t timeoutMs) override { return m_mutex->AcquireSync(key, timeoutMs); }
    HResult releaseSync(uint64_t key) override { return m_mutex->ReleaseSync(key); }

private:
    Com<IDXGIKeyedMutex> m_mutex;
};

// Owns one ID3D11Texture2D. The context reaches the native pointer only through native(), which
// accepts just this class.
class TextureImpl final : public Texture {
public:
    explicit TextureImpl(Com<ID3D11Texture2D> t) : m_texture(std::move(t)) {}

    // Copies the description field by field. Format and usage keep their DXGI_FORMAT and
    // D3D11_USAGE numeric values.
    TextureDesc desc() const override {
        D3D11_TEXTURE2D_DESC d{};
        m_texture->GetDesc(&d);
        TextureDesc out;
        out.width = d.Width;
        out.height = d.Height;
        out.mipLevels = d.MipLevels;
        out.arraySize = d.ArraySize;
        out.format = static_cast<uint32_t>(d.Format);
        out.sampleCount = d.SampleDesc.Count;
        out.sampleQuality = d.SampleDesc.Quality;
        out.usage = static_cast<Usage>(d.Usage);
        out.bindFlags = d.BindFlags;
        out.cpuAccessFlags = d.CPUAccessFlags;
        out.miscFlags = d.MiscFlags;
        return out;
    }

    // The legacy shared handle comes from IDXGIResource. handle is written only on success and is
    // otherwise left as it was.
    HResult sharedHandle(uint64_t& handle) const override {
        Com<IDXGIResource> resource;
        HRESULT hr = m_texture->QueryInterface(__uuidof(IDXGIResource), reinterpret_cast<void**>(resource.out()));
        if (FAILED(hr)) return hr;
        HANDLE h = nullptr;
        hr = resource->GetSharedHandle(&h);
        if (SUCCEEDED(hr)) handle = reinterpret_cast<uint64_t>(h);
        return hr;
    }

    // Succeeds only for a texture that exposes IDXGIKeyedMutex; out is untouched on failure.
    HResult keyedMutex(std::shared_ptr<KeyedMutex>& out) override {
        Com<IDXGIKeyedMutex> mutex;
        const HRESULT hr = m_texture->QueryInterface(__uuidof(IDXGIKeyedMutex), reinterpret_cast<void**>(mutex.out()));
        if (SUCCEEDED(hr)) out = std::make_shared<KeyedMutexImpl>(std::move(mutex));
        return hr;
    }

    ID3D11Texture2D* get() const { return m_texture.get(); }

private:
    Com<ID3D11Texture2D> m_texture;
};

class QueryImpl final : public Query {
public:
    explicit QueryImpl(Com<ID3D11Query> q) : m_query(std::move(q)) {}
    ID3D11Query* get() const { return m_query.get(); }

private:
    Com<ID3D11Query> m_query;
};

// Textures from another implementation give null; callers then skip the call or return
// kInvalidArg.
ID3D11Texture2D* native(Texture& texture) {
    auto* impl = dynamic_cast<TextureImpl*>(&texture);
    return impl ? impl->get() : nullptr;
}

class ContextImpl final : public DeviceContext {
public:
    explicit ContextImpl(Com<ID3D11DeviceContext> c) : m_context(std::move(c)) {}

    void copyResource(Texture& destination, Texture& source) override {
        auto* d = native(destination);
        auto* s = native(source);
        // Does nothing if either texture is not a TextureImpl.
        if (d && s) m_context->CopyResource(d, s);
    }
    void updateSubresource(Texture& destination, const void* source, uint32_t rowPitch) override {
        // A null box writes all of subresource 0. Depth pitch 0 suits a 2D texture.
        if (auto* d = native(destination)) m_context->UpdateSubresource(d, 0, nullptr, source, rowPitch, 0);
    }
    void end(Query& query) override {
        // Queries of other types are ignored without error.
        if (auto* q = dynamic_cast<QueryImpl*>(&query)) m_context->End(q->get());
    }
    void flush() override { m_context->Flush(); }
    // Polls the query without flushing: S_OK once the GPU has passed end(query), S_FALSE while
    // still pending. flush() has to be called separately to make progress certain.
    HResult getData(Query& query) override {
        auto* q = dynamic_cast<QueryImpl*>(&query);
        if (!q) return hr::kInvalidArg;
        return m_context->GetData(q->get(), nullptr, 0, D3D11_ASYNC_GETDATA_DONOTFLUSH);
    }
    // Maps subresource 0 for read or write; out is filled only on success. Each successful map
    // needs a matching unmap() on the same texture.
    HResult map(Texture& texture, bool write, MappedSubresource& out) override {
        auto* t = native(texture);
        if (!t) return hr::kInvalidArg;
        D3D11_MAPPED_SUBRESOURCE mapped{};
        const HRESULT hr = m_context->Map(t, 0, write ? D3D11_MAP_WRITE : D3D11_MAP_READ, 0, &mapped);
        if (SUCCEEDED(hr)) {
            out.data = mapped.pData;
            out.rowPitch = mapped.RowPitch;
        }
        return hr;
    }
    void unmap(Texture& texture) override {
        if (auto* t = native(texture)) m_context->Unmap(t, 0);
    }

private:
    Com<ID3D11DeviceContext> m_context;
};

// Holds the device and the immediate context created with it; immediateContext returns that same
// shared object every time.
class DeviceImpl final : public Device {
public:
    DeviceImpl(Com<ID3D11Device> d, std::shared_ptr<DeviceContext> c)
        : m_device(std::move(d)), m_context(std::move(c)) {}

    // The inverse of TextureImpl::desc. No initial data is passed, and out is set only on success.
    HResult createTexture2D(const TextureDesc& desc, std::shared_ptr<Texture>& out) override {
        D3D11_TEXTURE2D_DESC d{};
        d.Width = desc.width;
        d.Height = desc.height;
        d.MipLevels = desc.mipLevels;
        d.ArraySize = desc.arraySize;
        d.Format = static_cast<DXGI_FORMAT>(desc.format);
        d.SampleDesc.Count = desc.sampleCount;
        d.SampleDesc.Quality = desc.sampleQuality;
        d.Usage = static_cast<D3D11_USAGE>(desc.usage);
        d.BindFlags = desc.bindFlags;
        d.CPUAccessFlags = desc.cpuAccessFlags;
        d.MiscFlags = desc.miscFlags;
        Com<ID3D11Texture2D> texture;
        const HRESULT hr = m_device->CreateTexture2D(&d, nullptr, texture.out());
        if (SUCCEEDED(hr)) out = std::make_shared<TextureImpl>(std::move(texture));
        return hr;
    }

    // Opens a texture from a handle such as one from sharedHandle; out is set only on success.
    HResult openSharedResource(uint64_t handle, std::shared_ptr<Texture>& out) override {
        Com<ID3D11Texture2D> texture;
        const HRESULT hr = m_device->OpenSharedResource(reinterpret_cast<HANDLE>(handle), __uuidof(ID3D11Texture2D),
                                                        reinterpret_cast<void**>(texture.out()));
        if (SUCCEEDED(hr)) out = std::make_shared<TextureImpl>(std::move(texture));
        return hr;
    }

    HResult createEventQuery(std::shared_ptr<Query>& out) override {
        // An event query with no misc flags, used with end() and getData() to learn when earlier
        // GPU work has finished.
        D3D11_QUERY_DESC d{D3D11_QUERY_EVENT, 0};
        Com<ID3D11Query> query;
        const HRESULT hr = m_device->CreateQuery(&d, query.out());
        if (SUCCEEDED(hr)) out = std::make_shared<QueryImpl>(std::move(query));
        return hr;
    }

    HResult deviceRemovedReason() override { return m_device->GetDeviceRemovedReason(); }

    std::shared_ptr<DeviceContext> immediateContext() override { return m_context; }

private:
    Com<ID3D11Device> m_device;
    std::shared_ptr<DeviceContext> m_context;
};

class AdapterImpl final : public Adapter {
public:
    explicit AdapterImpl(Com<IDXGIAdapter1> a) : m_adapter(std::move(a)) {}

    HResult getDesc1(AdapterDesc& out) override {
        DXGI_ADAPTER_DESC1 d{};
        const HRESULT hr = m_adapter->GetDesc1(&d);
        if (SUCCEEDED(hr)) {
            // The wide description is narrowed; the LUID keeps its low and high parts.
            out.description = win32::narrow(d.Description);
            out.luid = {d.AdapterLuid.LowPart, d.AdapterLuid.HighPart};
        }
        return hr;
    }

    IDXGIAdapter1* get() const { return m_adapter.get(); }

private:
    Com<IDXGIAdapter1> m_adapter;
};

class FactoryImpl final : public Factory {
public:
    explicit FactoryImpl(Com<IDXGIFactory1> f) : m_factory(std::move(f)) {}

    // EnumAdapters1 returns DXGI_ERROR_NOT_FOUND past the last adapter, so callers step index from
    // 0 until they see it.
    HResult enumAdapters1(uint32_t index, std::shared_ptr<Adapter>& out) override {
        Com<IDXGIAdapter1> adapter;
        const HRESULT hr = m_factory->EnumAdapters1(index, adapter.out());
        if (SUCCEEDED(hr)) out = std::make_shared<AdapterImpl>(std::move(adapter));
        return hr;
    }

private:
    Com<IDXGIFactory1> m_factory;
};

}  // namespace

HResult createFactory(std::shared_ptr<Factory>& out) {
    Com<IDXGIFactory1> factory;
    const HRESULT hr = ::CreateDXGIFactory1(__uuidof(IDXGIFactory1), reinterpret_cast<void**>(factory.out()));
    if (SUCCEEDED(hr)) out = std::make_shared<FactoryImpl>(std::move(factory));
    return hr;
}

// Adapters from another implementation, or an empty level list, give kInvalidArg. The driver type
// is UNKNOWN because an explicit adapter is passed, and BGRA support is requested. The level
// reached is discarded. Both outputs are set only on success, and the device shares the same
// context object.
HResult createDevice(const std::shared_ptr<Adapter>& adapter, std::span<const FeatureLevel> levels,
                     std::shared_ptr<Device>& device, std::shared_ptr<DeviceContext>& context) {
    auto* impl = dynamic_cast<AdapterImpl*>(adapter.get());
    if (!impl || levels.empty()) return hr::kInvalidArg;
    std::vector<D3D_FEATURE_LEVEL> wanted;
    for (FeatureLevel level : levels) wanted.push_back(static_cast<D3D_FEATURE_LEVEL>(level));
    Com<ID3D11Device> d;
    Com<ID3D11DeviceContext> c;
    D3D_FEATURE_LEVEL got{};
    const HRESULT hr =
        ::D3D11CreateDevice(impl->get(), D3D_DRIVER_TYPE_UNKNOWN, nullptr, D3D11_CREATE_DEVICE_BGRA_SUPPORT,
                            wanted.data(), static_cast<UINT>(wanted.size()), D3D11_SDK_VERSION, d.out(), &got, c.out());
    if (FAILED(hr)) return hr;
    context = std::make_shared<ContextImpl>(std::move(c));
    device = std::make_shared<DeviceImpl>(std::move(d), context);
    return hr;
}

}  // namespace platform::gpu
