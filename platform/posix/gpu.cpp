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
// Adapter i reports the LUID low part kLuidBase + i with a high part of 0.
constexpr uint32_t kLuidBase = 0x1000;

// ---------------------------------------------------------------------------
// Fault injection

struct Faults {
    // Names of fault points that fail on purpose. The query mode applies only from the from-th
    // ended query onward.
    std::set<std::string> fail;
    enum class QueryMode { Normal, Delay, Polls, Never, Fail, Removed } query = QueryMode::Normal;
    uint32_t delayMs = 0;
    uint64_t polls = 0;
    uint64_t from = 1;
    bool has(const std::string& point) const { return fail.count(point) != 0; }
};

// Empty items are dropped, so "a,,b" gives "a" and "b".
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
        // Within one list a later mode item overrides an earlier one. "delay=50" selects Delay
        // with 50 ms. "from=0" is raised to 1.
        for (auto& item : splitList(*v)) {
            if (item == "never") f.query = Faults::QueryMode::Never;
            if (item == "fail") f.query = Faults::QueryMode::Fail;
            if (item == "removed") f.query = Faults::QueryMode::Removed;
            if (item.rfind("delay=", 0) == 0) {
                f.query = Faults::QueryMode::Delay;
                f.delayMs = uint32_t(std::strtoul(item.c_str() + 6, nullptr, 10));
            }
            if (item.rfind("polls=", 0) == 0) {
                f.query = Faults::QueryMode::Polls;
                f.polls = std::strtoull(item.c_str() + 6, nullptr, 10);
            }
            if (item.rfind("from=", 0) == 0)
                f.from = std::max<uint64_t>(1, std::strtoull(item.c_str() + 5, nullptr, 10));
        }
    }
    return f;
}

uint32_t adapterCount() {
    if (auto v = environmentVariable("VANTREL_GPU_ADAPTERS")) {
        // Non-numeric text gives 0. The count is clamped to 0..16, and an unset variable means one
        // adapter.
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
    // The command name in parentheses may itself hold spaces or ')', so parsing starts after the
    // last ')'. Skipping ") " makes the state (field 3) the first token read. A 0 result means
    // unknown.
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
    // Computed once per process and reused by every take and release.
    static const uint64_t ticks = processStartTicks(uint32_t(getpid()));
    return ticks;
}

bool holderAlive(uint32_t pid, uint64_t startTicks) {
    bool zombie = false;
    const uint64_t ticks = processStartTicks(pid, &zombie);
    // A vanished process gives 0 ticks and so counts as dead. So does a pid reused by a later
    // process, or a zombie.
    return ticks != 0 && ticks == startTicks && !zombie;
}

// ---------------------------------------------------------------------------
// Shared texture file

struct SharedHeader {
    // The layout every process mapping the file must share. Magic is written last, so an opener
    // that sees it also sees the fields before it.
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
    // The key the next acquirer must present. Release sets it; a new file starts at 0 because
    // ftruncate zero-fills.
    uint64_t key;
};
static_assert(sizeof(SharedHeader) <= kHeaderBytes);

std::filesystem::path textureFile(uint32_t handle) {
    char name[64];
    // For example, handle 0x40000004 names "gpu-texture-40000004.shm".
    std::snprintf(name, sizeof name, "gpu-texture-%08x.shm", handle);
    return runtimeObjectDirectory() / name;
}

// Locks the header's robust mutex; a holder that died inside it leaves it consistent again.
class HeaderLock {
public:
    explicit HeaderLock(SharedHeader* h) : m_h(h) {
        const int r = pthread_mutex_lock(&m_h->lock);
        // EOWNERDEAD still grants the lock; marking it consistent keeps it usable, though the
        // header fields may be half-updated.
        if (r == EOWNERDEAD) pthread_mutex_consistent(&m_h->lock);
    }
    ~HeaderLock() { pthread_mutex_unlock(&m_h->lock); }

private:
    SharedHeader* m_h;
};

// Owns one mmap region. It is shared by the texture and its keyed mutexes, so the memory stays
// mapped while any of them lives. A null base unmaps nothing.
class Mapping {
public:
    Mapping(void* base, std::size_t bytes) : m_base(base), m_bytes(bytes) {}
    ~Mapping() {
        if (m_base) munmap(m_base, m_bytes);
    }
    SharedHeader* header() const { return static_cast<SharedHeader*>(m_base); }
    std::byte* pixels() const { return static_cast<std::byte*>(m_base) + kHeaderBytes; }

private:
    void* m_base;
    std::size_t m_bytes;
};

class PosixKeyedMutex final : public KeyedMutex {
public:
    // The fail flags come from the texture's fault points at creation and make every call return
    // DeviceRemoved.
    PosixKeyedMutex(std::shared_ptr<Mapping> mapping, bool failAcquire, bool failRelease)
        : m_mapping(std::move(mapping)), m_failAcquire(failAcquire), m_failRelease(failRelease) {}

    HResult acquireSync(uint64_t key, uint32_t timeoutMs) override {
        if (m_failAcquire) return hr::kDeviceRemoved;
        SharedHeader* h = m_mapping->header();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        HeaderLock lock(h);
        for (;;) {
            // A free mutex is taken only with the matching key. A different key waits for a
            // release that stores it.
            if (!h->held && h->key == key) return take(h, hr::kOk);
            // A dead holder's mutex is taken whatever the key, reported as abandoned.
            if (h->held && !holderAlive(h->holderPid, h->holderStart)) return take(h, hr::kWaitAbandoned);
            const auto now = std::chrono::steady_clock::now();
            if (now >= deadline) return hr::kWaitTimeout;
            // Wake at least every 20 ms to notice a holder that died.
            const auto slice =
                std::min<std::chrono::steady_clock::duration>(deadline - now, std::chrono::milliseconds(20));
            timespec ts{};
            clock_gettime(CLOCK_MONOTONIC, &ts);
            // Builds an absolute CLOCK_MONOTONIC time, matching the clock the condition variable
            // was given, and carries whole seconds. For example, tv_nsec 990,000,000 plus 20 ms
            // gives 1,010,000,000, so one second is added and 10,000,000 ns remain.
            const auto ns = int64_t(ts.tv_nsec) + std::chrono::duration_cast<std::chrono::nanoseconds>(slice).count();
            ts.tv_sec += time_t(ns / 1000000000);
            ts.tv_nsec = long(ns % 1000000000);
            // Timeouts and spurious wakeups simply loop back to recheck the state and the
            // deadline.
            const int r = pthread_cond_timedwait(&h->changed, &h->lock, &ts);
            if (r == EOWNERDEAD) pthread_mutex_consistent(&h->lock);
        }
    }

    HResult releaseSync(uint64_t key) override {
        if (m_failRelease) return hr::kDeviceRemoved;
        SharedHeader* h = m_mapping->header();
        HeaderLock lock(h);
        // Only the holding process, matched by pid and start time, may release, from any of its
        // threads.
        if (!h->held || h->holderPid != uint32_t(getpid()) || h->holderStart != selfStartTicks()) {
            return hr::kInvalidCall;
        }
        h->held = 0;
        h->holderPid = 0;
        h->holderStart = 0;
        h->key = key;
        // Broadcast wakes every waiter; only one presenting the stored key can take the mutex.
        pthread_cond_broadcast(&h->changed);
        return hr::kOk;
    }

private:
    // Callers already hold the header lock.
    static HResult take(SharedHeader* h, HResult result) {
        h->held = 1;
        h->holderPid = uint32_t(getpid());
        h->holderStart = selfStartTicks();
        return result;
    }

    std::shared_ptr<Mapping> m_mapping;
    bool m_failAcquire;
    bool m_failRelease;
};

// Pixels live either in m_local for unshared textures or after the header in the shared mapping.
class PosixTexture final : public Texture {
public:
    PosixTexture(const TextureDesc& desc, uint32_t rowPitch) : m_desc(desc), m_rowPitch(rowPitch) {}
    ~PosixTexture() override {
        // Unmaps before removing the file. Textures opened from a handle have no owned file and
        // leave it in place.
        m_mapping.reset();
        if (!m_ownedFile.empty()) {
            std::error_code ec;
            std::filesystem::remove(m_ownedFile, ec);
        }
    }

    TextureDesc desc() const override { return m_desc; }
    HResult sharedHandle(uint64_t& handle) const override {
        if (!m_mapping) return hr::kInvalidArg;
        // The handle-64 fault sets bit 32, a value openSharedResource rejects as above 32 bits.
        handle = m_handle | (m_handle64 ? (uint64_t(1) << 32) : 0);
        return hr::kOk;
    }
    HResult keyedMutex(std::shared_ptr<KeyedMutex>& out) override {
        if (!m_mapping || !(m_desc.miscFlags & misc::kSharedKeyedMutex) || m_faults.has("keyed-mutex")) {
            return hr::kNotFound;  // E_NOINTERFACE in spirit
        }
        // Each call makes a new mutex object over the same shared header.
        out = std::make_shared<PosixKeyedMutex>(m_mapping, m_faults.has("acquire"), m_faults.has("release"));
        return hr::kOk;
    }

    std::byte* pixels() { return m_mapping ? m_mapping->pixels() : m_local.data(); }
    uint32_t rowPitch() const { return m_rowPitch; }

    TextureDesc m_desc;
    uint32_t m_rowPitch;
    std::vector<std::byte> m_local;
    std::shared_ptr<Mapping> m_mapping;
    uint32_t m_handle = 0;
    bool m_handle64 = false;
    std::filesystem::path m_ownedFile;
    Luid m_luid;
    Faults m_faults;
};

class PosixQuery final : public Query {
public:
    std::chrono::steady_clock::time_point ended{};
    uint64_t polls = 0;  // GetData calls since the last End
    // Stays false until the first end, so getData before it returns InvalidCall.
    bool issued = false;
    Faults::QueryMode mode = Faults::QueryMode::Normal;
};

// What the device and its immediate context share; either may outlive the other.
struct DeviceState {
    Luid luid;
    Faults faults;
    // Counts ended queries over all queries of the device.
    uint64_t queries = 0;
    std::atomic<bool> removed{false};

    // With from=3, the first two ends get Normal and the third and later get the configured mode.
    Faults::QueryMode nextQueryMode() {
        ++queries;
        return queries >= faults.from ? faults.query : Faults::QueryMode::Normal;
    }
};

class PosixContext final : public DeviceContext {
public:
    explicit PosixContext(std::shared_ptr<DeviceState> device) : m_device(std::move(device)) {}

    void copyResource(Texture& destination, Texture& source) override {
        auto& dst = static_cast<PosixTexture&>(destination);
        auto& src = static_cast<PosixTexture&>(source);
        // Copying a texture onto itself, or between different sizes or formats, does nothing.
        // Otherwise rows of width * 4 bytes are copied, whatever the pitches.
        if (&dst == &src || dst.m_desc.width != src.m_desc.width || dst.m_desc.height != src.m_desc.height ||
            dst.m_desc.format != src.m_desc.format) {
            return;
        }
        copyRows(dst.pixels(), dst.rowPitch(), src.pixels(), src.rowPitch(), src.m_desc.width * 4u, src.m_desc.height);
    }

    void updateSubresource(Texture& destination, const void* source, uint32_t rowPitch) override {
        auto& dst = static_cast<PosixTexture&>(destination);
        // The source must hold height rows at the given rowPitch.
        copyRows(dst.pixels(), dst.rowPitch(), static_cast<const std::byte*>(source), rowPitch, dst.m_desc.width * 4u,
                 dst.m_desc.height);
    }

    void end(Query& query) override;
    void flush() override {}
    HResult getData(Query& query) override;

    HResult map(Texture& texture, bool write, MappedSubresource& out) override {
        auto& t = static_cast<PosixTexture&>(texture);
        const bool allowed = write ? (t.m_desc.cpuAccessFlags & cpu::kWrite) : (t.m_desc.cpuAccessFlags & cpu::kRead);
        if (!allowed || t.m_faults.has("map")) return hr::kInvalidArg;
        // Returns the pixel memory itself, with no copy, which is why unmap has nothing to do.
        out.data = t.pixels();
        out.rowPitch = t.rowPitch();
        return hr::kOk;
    }
    void unmap(Texture&) override {}

private:
    static void copyRows(std::byte* dst, uint32_t dstPitch, const std::byte* src, uint32_t srcPitch, uint32_t rowBytes,
                         uint32_t rows) {
        // When both sides are tightly packed, one memcpy covers all rows.
        if (dstPitch == rowBytes && srcPitch == rowBytes) {
            std::memcpy(dst, src, std::size_t(rowBytes) * rows);
            return;
        }
        for (uint32_t y = 0; y < rows; ++y)
            std::memcpy(dst + std::size_t(y) * dstPitch, src + std::size_t(y) * srcPitch, rowBytes);
    }

    std::shared_ptr<DeviceState> m_device;
};

class PosixAdapter final : public Adapter {
public:
    PosixAdapter(uint32_t index, Faults faults) : m_index(index), m_faults(std::move(faults)) {}
    HResult getDesc1(AdapterDesc& out) override {
        // A getdesc-N fault fails only adapter N.
        if (m_faults.has("getdesc-" + std::to_string(m_index))) return hr::kFail;
        out.description = "Shared-memory adapter " + std::to_string(m_index);
        out.luid = luid();
        return hr::kOk;
    }
    Luid luid() const { return Luid{kLuidBase + m_index, 0}; }

private:
    uint32_t m_index;
    Faults m_faults;
};

class PosixDevice final : public Device {
public:
    PosixDevice(Luid luid, Faults faults) : m_state(std::make_shared<DeviceState>()), m_luid(luid), m_faults(faults) {
        m_state->luid = luid;
        m_state->faults = std::move(faults);
    }

    HResult createTexture2D(const TextureDesc& desc, std::shared_ptr<Texture>& out) override {
        // Only single-mip, single-slice, unsampled 4-byte-per-pixel textures up to 16384 on a side
        // are accepted.
        if (desc.width == 0 || desc.height == 0 || desc.width > 16384 || desc.height > 16384 || desc.mipLevels != 1 ||
            desc.arraySize != 1 || desc.sampleCount != 1 ||
            (desc.format != kFormatB8G8R8A8Unorm && desc.format != kFormatR8G8B8A8Unorm)) {
            return hr::kInvalidArg;
        }
        const bool staging = desc.usage == Usage::Staging;
        if (m_faults.has(staging ? "staging" : "create-texture")) return hr::kOutOfMemory;
        const bool shared = (desc.miscFlags & (misc::kShared | misc::kSharedKeyedMutex)) != 0;
        if (staging && (shared || desc.bindFlags != 0)) return hr::kInvalidArg;
        // Staging rows are padded as a driver would, so readers must honour the pitch.
        const uint32_t rowBytes = desc.width * 4u;
        // Staging pitch rounds up to a multiple of 256. For example, width 100 gives 400 bytes and
        // a 512 pitch, while width 64 stays at 256.
        const uint32_t pitch = staging ? (rowBytes + 255u) / 256u * 256u : rowBytes;
        auto texture = std::make_shared<PosixTexture>(desc, pitch);
        texture->m_faults = m_faults;
        texture->m_luid = m_luid;
        // Unshared textures live in process memory and get no handle or file.
        if (!shared) {
            texture->m_local.resize(std::size_t(pitch) * desc.height);
            out = texture;
            return hr::kOk;
        }
        const std::size_t bytes = kHeaderBytes + std::size_t(pitch) * desc.height;
        std::random_device random;
        for (int attempt = 0; attempt < 64; ++attempt) {
            // Legacy handles are multiples of 4 and never 0, as on Windows.
            const uint32_t handle = (random() & 0x3FFFFFFCu) | 0x40000000u;
            const auto path = textureFile(handle);
            // O_EXCL turns a handle already in use into another try, for up to 64 tries.
            const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0) {
                if (errno == EEXIST) continue;
                return hr::kOutOfMemory;
            }
            void* base = MAP_FAILED;
            // The file grows zero-filled, so held, holder and key all start at 0.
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
            h->luidLow = m_luid.low;
            h->luidHigh = m_luid.high;
            // Process-shared, so other processes mapping the file can use it. Robust, so a holder
            // dying inside HeaderLock leaves a recoverable lock.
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
            // The release store publishes every field written above to an opener's acquire load of
            // the magic.
            std::atomic_ref<uint32_t>(h->magic).store(kFileMagic, std::memory_order_release);
            texture->m_mapping = std::move(mapping);
            texture->m_handle = handle;
            texture->m_handle64 = m_faults.has("handle-64");
            texture->m_ownedFile = path;
            out = texture;
            return hr::kOk;
        }
        return hr::kOutOfMemory;
    }

    HResult openSharedResource(uint64_t handle, std::shared_ptr<Texture>& out) override {
        // Handle 0 and values above 32 bits never name a texture file.
        if (m_faults.has("open-shared") || handle == 0 || handle > 0xFFFFFFFFu) return hr::kInvalidArg;
        const auto path = textureFile(uint32_t(handle));
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) return hr::kInvalidArg;
        struct stat st {};
        void* base = MAP_FAILED;
        // A file shorter than the header is not mapped.
        if (fstat(fd, &st) == 0 && std::size_t(st.st_size) >= kHeaderBytes) {
            base = mmap(nullptr, std::size_t(st.st_size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        }
        ::close(fd);
        if (base == MAP_FAILED) return hr::kInvalidArg;
        auto mapping = std::make_shared<Mapping>(base, std::size_t(st.st_size));
        SharedHeader* h = mapping->header();
        // Rejects files whose header is not published, has another version, claims rows beyond the
        // file, or has a pitch shorter than a row.
        if (std::atomic_ref<uint32_t>(h->magic).load(std::memory_order_acquire) != kFileMagic ||
            h->version != kFileVersion ||
            kHeaderBytes + std::size_t(h->rowPitch) * h->height > std::size_t(st.st_size) ||
            h->rowPitch < h->width * 4u) {
            return hr::kInvalidArg;
        }
        // A legacy handle opens only on the adapter that made the texture.
        if (h->luidLow != m_luid.low || h->luidHigh != m_luid.high) return hr::kInvalidArg;
        // Only fields stored in the header are restored; usage and CPU access keep their defaults,
        // so such a texture cannot be mapped for CPU access.
        TextureDesc desc;
        desc.width = h->width;
        desc.height = h->height;
        desc.format = h->format;
        desc.bindFlags = h->bindFlags;
        desc.miscFlags = h->miscFlags;
        auto texture = std::make_shared<PosixTexture>(desc, h->rowPitch);
        texture->m_mapping = std::move(mapping);
        texture->m_handle = uint32_t(handle);
        texture->m_luid = m_luid;
        texture->m_faults = m_faults;
        out = texture;
        return hr::kOk;
    }

    HResult createEventQuery(std::shared_ptr<Query>& out) override {
        if (m_faults.has("query")) return hr::kOutOfMemory;
        out = std::make_shared<PosixQuery>();
        return hr::kOk;
    }

    // removed is set only when a query in Removed mode is polled, and is reported here as a hung
    // device.
    HResult deviceRemovedReason() override { return m_state->removed.load() ? hr::kDeviceHung : hr::kOk; }

    std::shared_ptr<DeviceContext> immediateContext() override {
        // Made once and shared; it shares m_state with the device, so query modes and removal stay
        // in step.
        if (!m_context) m_context = std::make_shared<PosixContext>(m_state);
        return m_context;
    }

    std::shared_ptr<DeviceState> m_state;
    Luid m_luid;
    Faults m_faults;
    std::shared_ptr<PosixContext> m_context;
};

void PosixContext::end(Query& query) {
    auto& q = static_cast<PosixQuery&>(query);
    q.ended = std::chrono::steady_clock::now();
    q.polls = 0;
    q.issued = true;
    // Each end restarts the delay clock and the poll count and draws the next mode.
    q.mode = m_device->nextQueryMode();
}

HResult PosixContext::getData(Query& query) {
    auto& q = static_cast<PosixQuery&>(query);
    if (!q.issued) return hr::kInvalidCall;
    switch (q.mode) {
        case Faults::QueryMode::Normal:
            return hr::kOk;
        case Faults::QueryMode::Delay:
            // Delay reports done once delayMs have passed since the last end.
            return std::chrono::steady_clock::now() - q.ended >= std::chrono::milliseconds(m_device->faults.delayMs)
                       ? hr::kOk
                       : hr::kFalse;
        case Faults::QueryMode::Polls:
            // With polls=3 the answers are False, False, then Ok; polls=0 is done at the first
            // call.
            return ++q.polls >= m_device->faults.polls ? hr::kOk : hr::kFalse;
        case Faults::QueryMode::Never:
            return hr::kFalse;
        case Faults::QueryMode::Fail:
            return hr::kFail;
        case Faults::QueryMode::Removed:
            m_device->removed = true;
            return hr::kDeviceRemoved;
    }
    return hr::kFail;
}

class PosixFactory final : public Factory {
public:
    explicit PosixFactory(Faults faults) : m_faults(std::move(faults)), m_count(adapterCount()) {}
    HResult enumAdapters1(uint32_t index, std::shared_ptr<Adapter>& out) override {
        if (index >= m_count) return hr::kNotFound;
        out = std::make_shared<PosixAdapter>(index, m_faults);
        return hr::kOk;
    }

private:
    Faults m_faults;
    uint32_t m_count;
};

}  // namespace

HResult createFactory(std::shared_ptr<Factory>& out) {
    // Faults are read afresh on each call, and the factory hands its copy to every adapter.
    Faults faults = readFaults();
    if (faults.has("factory")) return hr::kFail;
    out = std::make_shared<PosixFactory>(std::move(faults));
    return hr::kOk;
}

HResult createDevice(const std::shared_ptr<Adapter>& adapter, std::span<const FeatureLevel> levels,
                     std::shared_ptr<Device>& device, std::shared_ptr<DeviceContext>& context) {
    auto* posixAdapter = dynamic_cast<PosixAdapter*>(adapter.get());
    // Only adapters from this factory are accepted, and at least one feature level is required.
    if (!posixAdapter || levels.empty()) return hr::kInvalidArg;
    Faults faults = readFaults();
    if (faults.has("device")) return hr::kFail;
    const bool asksFor11_1 = std::find(levels.begin(), levels.end(), FeatureLevel::Level11_1) != levels.end();
    // The device-11_1 fault rejects only requests that list level 11_1.
    if (faults.has("device-11_1") && asksFor11_1) return hr::kInvalidArg;
    auto d = std::make_shared<PosixDevice>(posixAdapter->luid(), std::move(faults));
    context = d->immediateContext();
    device = d;
    return hr::kOk;
}

}  // namespace platform::gpu
