// Graphics objects over shared memory. A shared texture is a file in the
// runtime object folder holding a header (with the process-shared keyed mutex)
// and the pixel rows; copies are memcpy and complete at once, unless a test
// asks the event queries to behave otherwise.

#include "platform/gpu.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <vector>

#include "platform/environment.h"
#include "platform/kernel_objects.h"
#include "platform/strings.h"

namespace platform::gpu {
namespace {

constexpr uint32_t kFileMagic = 0x58455447;  // "GTEX"
constexpr uint32_t kFileVersion = 1;
constexpr std::size_t kHeaderBytes = 4096;  // keeps the pixel rows page-aligned
constexpr uint32_t kLuidBase = 0x1000;

// ---------------------------------------------------------------------------
// Fault injection

struct Faults {
    std::set<std::string> fail;
    enum class QueryMode { Normal, Delay, Never, Fail, Removed } query = QueryMode::Normal;
    uint32_t delayMs = 0;
    uint64_t from = 1;
    bool has(const std::string& point) const { return fail.count(point) != 0; }
};

std::vector<std::string> splitList(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        if (!item.empty()) out.push_back(item);
    }
    return out;
}

Faults readFaults() {
    Faults f;
    if (auto v = testSwitch("VANTREL_TEST_GPU_FAIL")) {
        for (auto& item : splitList(*v)) f.fail.insert(item);
    }
    if (auto v = testSwitch("VANTREL_TEST_GPU_QUERY")) {
        for (auto& item : splitList(*v)) {
            if (item == "never") f.query = Faults::QueryMode::Never;
            if (item == "fail") f.query = Faults::QueryMode::Fail;
            if (item == "removed") f.query = Faults::QueryMode::Removed;
            if (item.rfind("delay=", 0) == 0) {
                f.query = Faults::QueryMode::Delay;
                f.delayMs = uint32_t(std::strtoul(item.c_str() + 6, nullptr, 10));
            }
            if (item.rfind("from=", 0) == 0)
                f.from = std::max<uint64_t>(1, std::strtoull(item.c_str() + 5, nullptr, 10));
        }
    }
    return f;
}

uint32_t adapterCount() {
    if (auto v = environmentVariable("VANTREL_GPU_ADAPTERS")) {
        const long n = std::strtol(v->c_str(), nullptr, 10);
        return uint32_t(std::clamp<long>(n, 0, 16));
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Process identity for the keyed mutex's holder: pid plus the start time from
// /proc, so a reused pid is never mistaken for the holder.

uint64_t processStartTicks(uint32_t pid, bool* zombie = nullptr) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!in || !std::getline(in, text)) return 0;
    const auto close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    // Field 3 is the state; field 22 the start time.
    for (int index = 3; index <= 22 && fields >> field; ++index) {
        if (index == 3 && zombie) *zombie = field == "Z" || field == "X";
        if (index == 22) return std::strtoull(field.c_str(), nullptr, 10);
    }
    return 0;
}

uint64_t selfStartTicks() {
    static const uint64_t ticks = processStartTicks(uint32_t(getpid()));
    return ticks;
}

bool holderAlive(uint32_t pid, uint64_t startTicks) {
    bool zombie = false;
    const uint64_t ticks = processStartTicks(pid, &zombie);
    return ticks != 0 && ticks == startTicks && !zombie;
}

// ---------------------------------------------------------------------------
// Shared texture file

struct SharedHeader {
    uint32_t magic;
    uint32_t version;
    uint32_t width;
    uint32_t height;
    uint32_t format;
    uint32_t rowPitch;
    uint32_t miscFlags;
    uint32_t bindFlags;
    uint32_t luidLow;
    int32_t luidHigh;
    // keyed mutex
    pthread_mutex_t lock;
    pthread_cond_t changed;
    uint32_t held;
    uint32_t holderPid;
    uint64_t holderStart;
    uint64_t key;
};
static_assert(sizeof(SharedHeader) <= kHeaderBytes);

std::filesystem::path textureFile(uint32_t handle) {
    char name[64];
    std::snprintf(name, sizeof name, "gpu-texture-%08x.shm", handle);
    return runtimeObjectDirectory() / name;
}

// Locks the header's robust mutex; a holder that died inside it leaves it consistent again.
class HeaderLock {
public:
    explicit HeaderLock(SharedHeader* h) : h_(h) {
        const int r = pthread_mutex_lock(&h_->lock);
        if (r == EOWNERDEAD) pthread_mutex_consistent(&h_->lock);
    }
    ~HeaderLock() { pthread_mutex_unlock(&h_->lock); }

private:
    SharedHeader* h_;
};

class Mapping {
public:
    Mapping(void* base, std::size_t bytes) : base_(base), bytes_(bytes) {}
    ~Mapping() {
        if (base_) munmap(base_, bytes_);
    }
    SharedHeader* header() const { return static_cast<SharedHeader*>(base_); }
    std::byte* pixels() const { return static_cast<std::byte*>(base_) + kHeaderBytes; }

private:
    void* base_;
    std::size_t bytes_;
};

class PosixKeyedMutex final : public KeyedMutex {
public:
    PosixKeyedMutex(std::shared_ptr<Mapping> mapping, bool failAcquire, bool failRelease)
        : mapping_(std::move(mapping)), failAcquire_(failAcquire), failRelease_(failRelease) {}

    HResult acquireSync(uint64_t key, uint32_t timeoutMs) override {
        if (failAcquire_) return hr::kDeviceRemoved;
        SharedHeader* h = mapping_->header();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        HeaderLock lock(h);
        for (;;) {
            if (!h->held && h->key == key) return take(h, hr::kOk);
            if (h->held && !holderAlive(h->holderPid, h->holderStart)) return take(h, hr::kWaitAbandoned);
            const auto now = std::chrono::steady_clock::now();
            if (now >= deadline) return hr::kWaitTimeout;
            // Wake at least every 20 ms to notice a holder that died.
            const auto slice =
                std::min<std::chrono::steady_clock::duration>(deadline - now, std::chrono::milliseconds(20));
            timespec ts{};
            clock_gettime(CLOCK_MONOTONIC, &ts);
            const auto ns = int64_t(ts.tv_nsec) + std::chrono::duration_cast<std::chrono::nanoseconds>(slice).count();
            ts.tv_sec += time_t(ns / 1000000000);
            ts.tv_nsec = long(ns % 1000000000);
            const int r = pthread_cond_timedwait(&h->changed, &h->lock, &ts);
            if (r == EOWNERDEAD) pthread_mutex_consistent(&h->lock);
        }
    }

    HResult releaseSync(uint64_t key) override {
        if (failRelease_) return hr::kDeviceRemoved;
        SharedHeader* h = mapping_->header();
        HeaderLock lock(h);
        if (!h->held || h->holderPid != uint32_t(getpid()) || h->holderStart != selfStartTicks()) {
            return hr::kInvalidCall;
        }
        h->held = 0;
        h->holderPid = 0;
        h->holderStart = 0;
        h->key = key;
        pthread_cond_broadcast(&h->changed);
        return hr::kOk;
    }

private:
    static HResult take(SharedHeader* h, HResult result) {
        h->held = 1;
        h->holderPid = uint32_t(getpid());
        h->holderStart = selfStartTicks();
        return result;
    }

    std::shared_ptr<Mapping> mapping_;
    bool failAcquire_;
    bool failRelease_;
};

class PosixTexture final : public Texture {
public:
    PosixTexture(const TextureDesc& desc, uint32_t rowPitch) : desc_(desc), rowPitch_(rowPitch) {}
    ~PosixTexture() override {
        mapping_.reset();
        if (!ownedFile_.empty()) {
            std::error_code ec;
            std::filesystem::remove(ownedFile_, ec);
        }
    }

    TextureDesc desc() const override { return desc_; }
    HResult sharedHandle(uint64_t& handle) const override {
        if (!mapping_) return hr::kInvalidArg;
        handle = handle_ | (handle64_ ? (uint64_t(1) << 32) : 0);
        return hr::kOk;
    }
    HResult keyedMutex(std::shared_ptr<KeyedMutex>& out) override {
        if (!mapping_ || !(desc_.miscFlags & misc::kSharedKeyedMutex) || faults_.has("keyed-mutex")) {
            return hr::kNotFound;  // E_NOINTERFACE in spirit
        }
        out = std::make_shared<PosixKeyedMutex>(mapping_, faults_.has("acquire"), faults_.has("release"));
        return hr::kOk;
    }

    std::byte* pixels() { return mapping_ ? mapping_->pixels() : local_.data(); }
    uint32_t rowPitch() const { return rowPitch_; }

    TextureDesc desc_;
    uint32_t rowPitch_;
    std::vector<std::byte> local_;
    std::shared_ptr<Mapping> mapping_;
    uint32_t handle_ = 0;
    bool handle64_ = false;
    std::filesystem::path ownedFile_;
    Luid luid_;
    Faults faults_;
};

class PosixQuery final : public Query {
public:
    std::chrono::steady_clock::time_point ended{};
    bool issued = false;
    Faults::QueryMode mode = Faults::QueryMode::Normal;
};

// What the device and its immediate context share; either may outlive the other.
struct DeviceState {
    Luid luid;
    Faults faults;
    uint64_t queries = 0;
    std::atomic<bool> removed{false};

    Faults::QueryMode nextQueryMode() {
        ++queries;
        return queries >= faults.from ? faults.query : Faults::QueryMode::Normal;
    }
};

class PosixContext final : public DeviceContext {
public:
    explicit PosixContext(std::shared_ptr<DeviceState> device) : device_(std::move(device)) {}

    void copyResource(Texture& destination, Texture& source) override {
        auto& dst = static_cast<PosixTexture&>(destination);
        auto& src = static_cast<PosixTexture&>(source);
        if (&dst == &src || dst.desc_.width != src.desc_.width || dst.desc_.height != src.desc_.height ||
            dst.desc_.format != src.desc_.format) {
            return;
        }
        copyRows(dst.pixels(), dst.rowPitch(), src.pixels(), src.rowPitch(), src.desc_.width * 4u, src.desc_.height);
    }

    void updateSubresource(Texture& destination, const void* source, uint32_t rowPitch) override {
        auto& dst = static_cast<PosixTexture&>(destination);
        copyRows(dst.pixels(), dst.rowPitch(), static_cast<const std::byte*>(source), rowPitch, dst.desc_.width * 4u,
                 dst.desc_.height);
    }

    void end(Query& query) override;
    void flush() override {}
    HResult getData(Query& query) override;

    HResult map(Texture& texture, bool write, MappedSubresource& out) override {
        auto& t = static_cast<PosixTexture&>(texture);
        const bool allowed = write ? (t.desc_.cpuAccessFlags & cpu::kWrite) : (t.desc_.cpuAccessFlags & cpu::kRead);
        if (!allowed || t.faults_.has("map")) return hr::kInvalidArg;
        out.data = t.pixels();
        out.rowPitch = t.rowPitch();
        return hr::kOk;
    }
    void unmap(Texture&) override {}

private:
    static void copyRows(std::byte* dst, uint32_t dstPitch, const std::byte* src, uint32_t srcPitch, uint32_t rowBytes,
                         uint32_t rows) {
        if (dstPitch == rowBytes && srcPitch == rowBytes) {
            std::memcpy(dst, src, std::size_t(rowBytes) * rows);
            return;
        }
        for (uint32_t y = 0; y < rows; ++y)
            std::memcpy(dst + std::size_t(y) * dstPitch, src + std::size_t(y) * srcPitch, rowBytes);
    }

    std::shared_ptr<DeviceState> device_;
};

class PosixAdapter final : public Adapter {
public:
    PosixAdapter(uint32_t index, Faults faults) : index_(index), faults_(std::move(faults)) {}
    HResult getDesc1(AdapterDesc& out) override {
        if (faults_.has("getdesc-" + std::to_string(index_))) return hr::kFail;
        out.description = "Shared-memory adapter " + std::to_string(index_);
        out.luid = luid();
        return hr::kOk;
    }
    Luid luid() const { return Luid{kLuidBase + index_, 0}; }

private:
    uint32_t index_;
    Faults faults_;
};

class PosixDevice final : public Device {
public:
    PosixDevice(Luid luid, Faults faults) : state_(std::make_shared<DeviceState>()), luid_(luid), faults_(faults) {
        state_->luid = luid;
        state_->faults = std::move(faults);
    }

    HResult createTexture2D(const TextureDesc& desc, std::shared_ptr<Texture>& out) override {
        if (desc.width == 0 || desc.height == 0 || desc.width > 16384 || desc.height > 16384 || desc.mipLevels != 1 ||
            desc.arraySize != 1 || desc.sampleCount != 1 ||
            (desc.format != kFormatB8G8R8A8Unorm && desc.format != kFormatR8G8B8A8Unorm)) {
            return hr::kInvalidArg;
        }
        const bool staging = desc.usage == Usage::Staging;
        if (faults_.has(staging ? "staging" : "create-texture")) return hr::kOutOfMemory;
        const bool shared = (desc.miscFlags & (misc::kShared | misc::kSharedKeyedMutex)) != 0;
        if (staging && (shared || desc.bindFlags != 0)) return hr::kInvalidArg;
        // Staging rows are padded as a driver would, so readers must honour the pitch.
        const uint32_t rowBytes = desc.width * 4u;
        const uint32_t pitch = staging ? (rowBytes + 255u) / 256u * 256u : rowBytes;
        auto texture = std::make_shared<PosixTexture>(desc, pitch);
        texture->faults_ = faults_;
        texture->luid_ = luid_;
        if (!shared) {
            texture->local_.resize(std::size_t(pitch) * desc.height);
            out = texture;
            return hr::kOk;
        }
        const std::size_t bytes = kHeaderBytes + std::size_t(pitch) * desc.height;
        std::random_device random;
        for (int attempt = 0; attempt < 64; ++attempt) {
            // Legacy handles are multiples of 4 and never 0, as on Windows.
            const uint32_t handle = (random() & 0x3FFFFFFCu) | 0x40000000u;
            const auto path = textureFile(handle);
            const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0) {
                if (errno == EEXIST) continue;
                return hr::kOutOfMemory;
            }
            void* base = MAP_FAILED;
            if (ftruncate(fd, off_t(bytes)) == 0)
                base = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            ::close(fd);
            if (base == MAP_FAILED) {
                ::unlink(path.c_str());
                return hr::kOutOfMemory;
            }
            auto mapping = std::make_shared<Mapping>(base, bytes);
            SharedHeader* h = mapping->header();
            h->version = kFileVersion;
            h->width = desc.width;
            h->height = desc.height;
            h->format = desc.format;
            h->rowPitch = pitch;
            h->miscFlags = desc.miscFlags;
            h->bindFlags = desc.bindFlags;
            h->luidLow = luid_.low;
            h->luidHigh = luid_.high;
            pthread_mutexattr_t ma;
            pthread_mutexattr_init(&ma);
            pthread_mutexattr_setpshared(&ma, PTHREAD_PROCESS_SHARED);
            pthread_mutexattr_setrobust(&ma, PTHREAD_MUTEX_ROBUST);
            pthread_mutex_init(&h->lock, &ma);
            pthread_mutexattr_destroy(&ma);
            pthread_condattr_t ca;
            pthread_condattr_init(&ca);
            pthread_condattr_setpshared(&ca, PTHREAD_PROCESS_SHARED);
            pthread_condattr_setclock(&ca, CLOCK_MONOTONIC);
            pthread_cond_init(&h->changed, &ca);
            pthread_condattr_destroy(&ca);
            std::atomic_ref<uint32_t>(h->magic).store(kFileMagic, std::memory_order_release);
            texture->mapping_ = std::move(mapping);
            texture->handle_ = handle;
            texture->handle64_ = faults_.has("handle-64");
            texture->ownedFile_ = path;
            out = texture;
            return hr::kOk;
        }
        return hr::kOutOfMemory;
    }

    HResult openSharedResource(uint64_t handle, std::shared_ptr<Texture>& out) override {
        if (faults_.has("open-shared") || handle == 0 || handle > 0xFFFFFFFFu) return hr::kInvalidArg;
        const auto path = textureFile(uint32_t(handle));
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) return hr::kInvalidArg;
        struct stat st {};
        void* base = MAP_FAILED;
        if (fstat(fd, &st) == 0 && std::size_t(st.st_size) >= kHeaderBytes) {
            base = mmap(nullptr, std::size_t(st.st_size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        }
        ::close(fd);
        if (base == MAP_FAILED) return hr::kInvalidArg;
        auto mapping = std::make_shared<Mapping>(base, std::size_t(st.st_size));
        SharedHeader* h = mapping->header();
        if (std::atomic_ref<uint32_t>(h->magic).load(std::memory_order_acquire) != kFileMagic ||
            h->version != kFileVersion ||
            kHeaderBytes + std::size_t(h->rowPitch) * h->height > std::size_t(st.st_size) ||
            h->rowPitch < h->width * 4u) {
            return hr::kInvalidArg;
        }
        // A legacy handle opens only on the adapter that made the texture.
        if (h->luidLow != luid_.low || h->luidHigh != luid_.high) return hr::kInvalidArg;
        TextureDesc desc;
        desc.width = h->width;
        desc.height = h->height;
        desc.format = h->format;
        desc.bindFlags = h->bindFlags;
        desc.miscFlags = h->miscFlags;
        auto texture = std::make_shared<PosixTexture>(desc, h->rowPitch);
        texture->mapping_ = std::move(mapping);
        texture->handle_ = uint32_t(handle);
        texture->luid_ = luid_;
        texture->faults_ = faults_;
        out = texture;
        return hr::kOk;
    }

    HResult createEventQuery(std::shared_ptr<Query>& out) override {
        if (faults_.has("query")) return hr::kOutOfMemory;
        out = std::make_shared<PosixQuery>();
        return hr::kOk;
    }

    HResult deviceRemovedReason() override { return state_->removed.load() ? hr::kDeviceHung : hr::kOk; }

    std::shared_ptr<DeviceContext> immediateContext() override {
        if (!context_) context_ = std::make_shared<PosixContext>(state_);
        return context_;
    }

    std::shared_ptr<DeviceState> state_;
    Luid luid_;
    Faults faults_;
    std::shared_ptr<PosixContext> context_;
};

void PosixContext::end(Query& query) {
    auto& q = static_cast<PosixQuery&>(query);
    q.ended = std::chrono::steady_clock::now();
    q.issued = true;
    q.mode = device_->nextQueryMode();
}

HResult PosixContext::getData(Query& query) {
    auto& q = static_cast<PosixQuery&>(query);
    if (!q.issued) return hr::kInvalidCall;
    switch (q.mode) {
        case Faults::QueryMode::Normal:
            return hr::kOk;
        case Faults::QueryMode::Delay:
            return std::chrono::steady_clock::now() - q.ended >= std::chrono::milliseconds(device_->faults.delayMs)
                       ? hr::kOk
                       : hr::kFalse;
        case Faults::QueryMode::Never:
            return hr::kFalse;
        case Faults::QueryMode::Fail:
            return hr::kFail;
        case Faults::QueryMode::Removed:
            device_->removed = true;
            return hr::kDeviceRemoved;
    }
    return hr::kFail;
}

class PosixFactory final : public Factory {
public:
    explicit PosixFactory(Faults faults) : faults_(std::move(faults)), count_(adapterCount()) {}
    HResult enumAdapters1(uint32_t index, std::shared_ptr<Adapter>& out) override {
        if (index >= count_) return hr::kNotFound;
        out = std::make_shared<PosixAdapter>(index, faults_);
        return hr::kOk;
    }

private:
    Faults faults_;
    uint32_t count_;
};

}  // namespace

HResult createFactory(std::shared_ptr<Factory>& out) {
    Faults faults = readFaults();
    if (faults.has("factory")) return hr::kFail;
    out = std::make_shared<PosixFactory>(std::move(faults));
    return hr::kOk;
}

HResult createDevice(const std::shared_ptr<Adapter>& adapter, std::span<const FeatureLevel> levels,
                     std::shared_ptr<Device>& device, std::shared_ptr<DeviceContext>& context) {
    auto* posixAdapter = dynamic_cast<PosixAdapter*>(adapter.get());
    if (!posixAdapter || levels.empty()) return hr::kInvalidArg;
    Faults faults = readFaults();
    if (faults.has("device")) return hr::kFail;
    const bool asksFor11_1 = std::find(levels.begin(), levels.end(), FeatureLevel::Level11_1) != levels.end();
    if (faults.has("device-11_1") && asksFor11_1) return hr::kInvalidArg;
    auto d = std::make_shared<PosixDevice>(posixAdapter->luid(), std::move(faults));
    context = d->immediateContext();
    device = d;
    return hr::kOk;
}

}  // namespace platform::gpu
