/*
 * Implements named and unnamed events, mutexes and file mappings, plus a polling wait over several
 * objects. A named object is a file in a per-user runtime object folder. Under NamespaceLock,
 * HeldFile opens or creates the file; a fresh file is zero-filled to size, mapped shared, then
 * initialised, and its magic word is written last. Later attaches check that magic before use.
 * Events keep their whole state in one futex word. Mutexes are robust, process-shared, recursive
 * pthread mutexes, and each process maps a given mutex file only once, through the gMappings
 * table. Unnamed objects use a heap block or an anonymous mapping instead of a file.
 */
#include "platform/kernel_objects.h"

#include <linux/futex.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/posix/object_store.h"
#include "platform/strings.h"

namespace platform {
namespace {

using posix::HeldFile;
using posix::NamespaceLock;

// The magic is stored only after a fresh block is initialised and is checked on every later
// attach. A file of the wrong kind, or one whose creator died before finishing, is therefore
// reported as damaged.
constexpr uint32_t kEventMagic = 0x56455654;  // "VEVT"
constexpr uint32_t kMutexMagic = 0x564D5458;  // "VMTX"

// Builds an absolute CLOCK_MONOTONIC deadline. With 1500 ms at 10 s + 800,000,000 ns, the sum is
// 11 s + 1,300,000,000 ns; the single carry normalises it to 12 s + 300,000,000 ns. One carry is
// enough because the nanoseconds stay below 2e9.
timespec deadlineAfter(uint32_t timeoutMs) {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    ts.tv_sec += timeoutMs / 1000;
    ts.tv_nsec += static_cast<long>(timeoutMs % 1000) * 1000000;
    if (ts.tv_nsec >= 1000000000) {
        ts.tv_sec += 1;
        ts.tv_nsec -= 1000000000;
    }
    return ts;
}

// Shared (not process-private) futex operations: the word may live in a shared mapping.
int futexWaitUntil(std::atomic<uint32_t>* word, uint32_t expected, const timespec* deadline) {
    // FUTEX_WAIT_BITSET treats the timeout as an absolute CLOCK_MONOTONIC time, which matches
    // deadlineAfter; a null deadline waits with no limit. The call returns 0 when woken, or -1
    // with errno set: EAGAIN if the word no longer equals expected, ETIMEDOUT, or EINTR.
    return static_cast<int>(::syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), FUTEX_WAIT_BITSET, expected,
                                      deadline, nullptr, FUTEX_BITSET_MATCH_ANY));
}

// Wakes every sleeper. Each waiter re-examines the word itself, so an auto-reset event still lets
// only one of them through.
void futexWakeAll(std::atomic<uint32_t>* word) {
    ::syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

// An event is one futex word: bit 0 is the signalled state, the bits above
// count changes so a waiter never misses a set between its check and its sleep.
// No locks and no waiter bookkeeping: a waiter killed while waiting leaves
// nothing behind.
struct EventBlock {
    uint32_t magic;
    // Nonzero for a manual-reset event. It is fixed when the block is first initialised.
    uint32_t manualReset;
    std::atomic<uint32_t> word;
};
// The futex syscall treats the atomic as a plain 32-bit word in shared memory. That only works if
// the atomic is lock-free and exactly four bytes.
static_assert(std::atomic<uint32_t>::is_always_lock_free && sizeof(std::atomic<uint32_t>) == 4);

// Layout of a mutex file: the magic word, a second 32-bit word, then the process-shared pthread
// mutex.
struct MutexBlock {
    uint32_t magic;
    uint32_t reserved;
    pthread_mutex_t mutex;
};

// Maps an object file whole; throws on failure.
void* mapFile(int fd, std::size_t size, bool writable) {
    // MAP_SHARED makes writes visible to every process that maps the same file, which the futex
    // words and mutexes rely on.
    void* p = ::mmap(nullptr, size, writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) throwLastError("mmap");
    return p;
}

std::size_t fileSize(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) throwLastError("fstat");
    return static_cast<std::size_t>(st.st_size);
}

void initialiseRegion(int fd, std::size_t size) {
    // Truncating to zero first zero-fills whatever a crashed holder left.
    if (::ftruncate(fd, 0) != 0 || ::ftruncate(fd, static_cast<off_t>(size)) != 0) throwLastError("ftruncate");
}

// Each kind of object gets its own suffix, so an event, a mutex and a mapping with the same name
// use different files.
std::filesystem::path objectPath(std::string_view name, const char* suffix) {
    return runtimeObjectDirectory() / (posix::objectFileStem(name) + suffix);
}

// Opens or creates the object file under the namespace lock and maps its block;
// `init` prepares a fresh block.
template <typename Block, typename Init>
Block* attachBlock(HeldFile& held, std::string_view name, const char* suffix, HeldFile::Mode mode, bool* fresh,
                   uint32_t magic, Init init) {
    bool isFresh = false;
    held = HeldFile::acquire(objectPath(name, suffix), mode, true, &isFresh);
    // In Open mode a missing file gives an invalid HeldFile. Returning nullptr lets the caller
    // report the object as not found.
    if (!held.valid()) return nullptr;
    if (isFresh) initialiseRegion(held.fd(), sizeof(Block));
    // The size is checked before mapping, because touching a mapped page beyond the end of the
    // file raises SIGBUS.
    if (fileSize(held.fd()) < sizeof(Block)) posix::throwCode("object file is damaged", err::kInvalidHandle);
    auto* block = static_cast<Block*>(mapFile(held.fd(), sizeof(Block), true));
    if (isFresh) {
        // init runs before the magic is written. A creator that dies in between leaves a zero
        // magic, which later attaches reject.
        init(*block);
        block->magic = magic;
    } else if (block->magic != magic) {
        ::munmap(block, sizeof(Block));
        posix::throwCode("object file is damaged", err::kInvalidHandle);
    }
    if (fresh) *fresh = isFresh;
    return block;
}

}  // namespace

// ---------------------------------------------------------------- events

struct Event::Impl {
    HeldFile held;  // invalid for an unnamed event
    EventBlock* block = nullptr;
    // Set only for an unnamed event. block then points into it, and the destructor must not munmap
    // it.
    std::unique_ptr<EventBlock> privateBlock;
    // False for an event opened with less than Full access. set and reset refuse such handles, but
    // wait still works.
    bool canModify = true;

    ~Impl() {
        if (block && !privateBlock) ::munmap(block, sizeof(EventBlock));
    }
};

void deleteBackendImpl(Event::Impl* impl) noexcept {
    delete impl;
}

Event Event::create(std::string_view name, Reset reset, bool initiallySet, bool* existed) {
    auto impl = std::make_unique<Impl>();
    const auto init = [&](EventBlock& b) {
        b.manualReset = reset == Reset::Manual;
        b.word.store(initiallySet ? 1u : 0u);
    };
    // Starts true so an unnamed event, which never exists beforehand, reports existed as false.
    bool fresh = true;
    if (name.empty()) {
        impl->privateBlock = std::make_unique<EventBlock>();
        impl->block = impl->privateBlock.get();
        init(*impl->block);
    } else {
        // Holding the lock across creation and initialisation means no other process can open the
        // file before its block and magic are in place.
        NamespaceLock lock;
        impl->block =
            attachBlock<EventBlock>(impl->held, name, ".event", HeldFile::Mode::Create, &fresh, kEventMagic, init);
    }
    if (existed) *existed = !fresh;
    Event event;
    event.m_impl = std::move(impl);
    return event;
}

Event Event::open(std::string_view name, ObjectAccess access) {
    auto impl = std::make_unique<Impl>();
    {
        NamespaceLock lock;
        impl->block = attachBlock<EventBlock>(impl->held, name, ".event", HeldFile::Mode::Open, nullptr, kEventMagic,
                                              [](EventBlock&) {});
    }
    Event event;
    // A missing file yields an empty Event, with the last error set, instead of an exception.
    if (!impl->block) {
        posix::setLastErrorCode(err::kFileNotFound);
        return event;
    }
    impl->canModify = access == ObjectAccess::Full;
    event.m_impl = std::move(impl);
    return event;
}

void Event::set() {
    if (!m_impl) posix::throwCode("SetEvent", err::kInvalidHandle);
    if (!m_impl->canModify) posix::throwCode("SetEvent", err::kAccessDenied);
    auto& word = m_impl->block->word;
    uint32_t w = word.load();
    // Adding 2 bumps the change count in bits 1 and up, and OR-ing 1 sets the signalled bit. For
    // example, word 4 (count 2, clear) becomes 7 (count 3, set).
    while (!word.compare_exchange_weak(w, (w + 2) | 1u)) {
    }
    // Wakes every waiter, because manual-reset waiters must all wake and auto-reset ones race on a
    // compare-exchange to claim the set.
    futexWakeAll(&word);
}

void Event::reset() {
    if (!m_impl) posix::throwCode("ResetEvent", err::kInvalidHandle);
    if (!m_impl->canModify) posix::throwCode("ResetEvent", err::kAccessDenied);
    // Clears only the signalled bit and keeps the count. A manual-reset waiter that began before a
    // set therefore still sees the count change after a quick reset.
    m_impl->block->word.fetch_and(~1u);
}

WaitStatus Event::wait(uint32_t timeoutMs) const {
    if (!m_impl) return WaitStatus::Failed;
    auto& word = m_impl->block->word;
    const bool autoReset = !m_impl->block->manualReset;
    // The deadline is computed once, so retries after wakes or EINTR do not stretch the total
    // wait. It is unused when waiting without limit.
    const timespec deadline = deadlineAfter(timeoutMs == kWaitInfinite ? 0 : timeoutMs);
    // Snapshot of the count. A manual-reset waiter compares against it to notice a set that has
    // already been cleared again.
    const uint32_t start = word.load();
    while (true) {
        uint32_t w = word.load();
        if (!autoReset) {
            // A set since we began releases us even when a reset followed at once.
            if ((w & 1u) || (w >> 1) != (start >> 1)) return WaitStatus::Signaled;
        } else if (w & 1u) {
            // An auto-reset event releases exactly one waiter.
            if (word.compare_exchange_strong(w, (w + 2) & ~1u)) return WaitStatus::Signaled;
            // Another waiter, or a set or reset, changed the word first, so the new value is
            // examined again.
            continue;
        }
        // A zero timeout only polls the current state and never sleeps.
        if (timeoutMs == 0) return WaitStatus::Timeout;
        // The thread sleeps only while the word still equals w. A set in between changes the
        // count, so the kernel returns EAGAIN at once instead of the wakeup being missed.
        const int rc = futexWaitUntil(&word, w, timeoutMs == kWaitInfinite ? nullptr : &deadline);
        if (rc != 0 && errno == ETIMEDOUT) {
            w = word.load();
            if (!autoReset && ((w & 1u) || (w >> 1) != (start >> 1))) return WaitStatus::Signaled;
            // An auto-reset event found set at the deadline gets one non-blocking claim. That
            // claim can still lose to another waiter and then report Timeout.
            return autoReset && (w & 1u) ? wait(0) : WaitStatus::Timeout;
        }
        // EAGAIN (the word changed) and EINTR both loop back and re-examine the word. Any other
        // error fails.
        if (rc != 0 && errno != EAGAIN && errno != EINTR) return WaitStatus::Failed;
    }
}

// The Impl address identifies the object for its lifetime. It is not an operating-system handle.
void* Event::nativeHandle() const noexcept {
    return m_impl.get();
}

// ---------------------------------------------------------------- mutexes

namespace {

// One mapping per mutex file and process: a robust mutex must be unlocked at
// the address it was locked through (the owning thread's robust list links the
// mutexes by address). A mapping through which this process still owns the
// mutex stays mapped after the last handle closes, so the system can still
// mark the mutex abandoned there when the owning thread ends.
struct SharedMutexMapping {
    MutexBlock* block = nullptr;
    // Number of Mutex::Impl objects in this process attached to this mapping. The last one to
    // close decides whether to unmap.
    int handles = 0;
    int owned = 0;  // acquisitions not yet released, by any thread of this process
};
// Guards gMappings and every count inside it. It is taken inside the namespace lock whenever both
// are held.
std::mutex gMappingsMutex;
// Keyed by device and inode, so every handle to the same file in this process shares one mapping,
// whatever path opened it.
std::map<std::pair<dev_t, ino_t>, SharedMutexMapping> gMappings;

// Recursive lets one thread take the mutex repeatedly, with each wait matched by a release. Robust
// makes the next locker get EOWNERDEAD when an owner dies. Process-shared lets it live in the
// shared file mapping.
void initialiseMutex(MutexBlock& b) {
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
    pthread_mutex_init(&b.mutex, &attr);
    pthread_mutexattr_destroy(&attr);
}

}  // namespace

struct Mutex::Impl {
    HeldFile held;
    MutexBlock* block = nullptr;
    std::unique_ptr<MutexBlock> privateBlock;
    // Device and inode of the held file, used to find this handle's entry in gMappings again.
    std::pair<dev_t, ino_t> key{};

    // Attaches to the process's mapping of the held file (the caller holds the namespace lock).
    void attach(bool fresh) {
        struct stat st {};
        if (::fstat(held.fd(), &st) != 0) throwLastError("fstat");
        key = {st.st_dev, st.st_ino};
        std::lock_guard lock(gMappingsMutex);
        // operator[] adds an empty entry with a null block the first time. The failure paths below
        // erase it so no empty entry is left behind.
        auto& m = gMappings[key];
        if (!m.block) {
            if (static_cast<std::size_t>(st.st_size) < sizeof(MutexBlock)) {
                gMappings.erase(key);
                posix::throwCode("object file is damaged", err::kInvalidHandle);
            }
            m.block = static_cast<MutexBlock*>(mapFile(held.fd(), sizeof(MutexBlock), true));
            // Only a fresh file is initialised, and only by the first handle in this process. The
            // magic is written after the mutex is set up.
            if (fresh) initialiseMutex(*m.block), m.block->magic = kMutexMagic;
            if (m.block->magic != kMutexMagic) {
                ::munmap(m.block, sizeof(MutexBlock));
                gMappings.erase(key);
                posix::throwCode("object file is damaged", err::kInvalidHandle);
            }
        }
        ++m.handles;
        block = m.block;
    }

    // A private mutex has no gMappings entry, so its ownership is not counted.
    void countOwnership(int delta) {
        if (privateBlock) return;
        std::lock_guard lock(gMappingsMutex);
        gMappings[key].owned += delta;
    }

    ~Impl() {
        if (!block || privateBlock) return;
        std::lock_guard lock(gMappingsMutex);
        auto it = gMappings.find(key);
        if (it == gMappings.end() || --it->second.handles > 0) return;
        // If this process still owns acquisitions, the memory stays mapped so robust cleanup can
        // still reach the mutex when the owning thread ends. The table entry is removed in both
        // cases.
        if (it->second.owned <= 0) ::munmap(it->second.block, sizeof(MutexBlock));
        gMappings.erase(it);
    }
};

void deleteBackendImpl(Mutex::Impl* impl) noexcept {
    delete impl;
}

Mutex Mutex::create(std::string_view name, bool initialOwner, bool* existed) {
    Mutex result;
    result.m_impl = std::make_unique<Impl>();
    auto& impl = *result.m_impl;
    bool fresh = true;
    if (name.empty()) {
        impl.privateBlock = std::make_unique<MutexBlock>();
        impl.block = impl.privateBlock.get();
        initialiseMutex(*impl.block);
        // No other thread can reach a new unnamed mutex yet, so this non-blocking wait takes it.
        if (initialOwner) result.wait(0);
    } else {
        NamespaceLock lock;
        impl.held = HeldFile::acquire(objectPath(name, ".mutex"), HeldFile::Mode::Create, true, &fresh);
        // Zero-fills a fresh file to the mutex block size before attach maps it. attach rejects a
        // file that is too short.
        if (fresh) initialiseRegion(impl.held.fd(), sizeof(MutexBlock));
        impl.attach(fresh);
        // Taken before anyone else can open it, as one step with creating.
        if (fresh && initialOwner) result.wait(0);
    }
    // Reports whether the named file already existed. When it did, initialOwner is ignored and the
    // mutex is not taken.
    if (existed) *existed = !fresh;
    return result;
}

Mutex Mutex::open(std::string_view name, ObjectAccess) {
    auto impl = std::make_unique<Impl>();
    {
        NamespaceLock lock;
        impl->held = HeldFile::acquire(objectPath(name, ".mutex"), HeldFile::Mode::Open, true, nullptr);
        // An invalid HeldFile means the file is missing. block then stays null and is reported as
        // not found below.
        if (impl->held.valid()) impl->attach(false);
    }
    Mutex mutex;
    if (!impl->block) {
        posix::setLastErrorCode(err::kFileNotFound);
        return mutex;
    }
    mutex.m_impl = std::move(impl);
    return mutex;
}

WaitStatus Mutex::wait(uint32_t timeoutMs) const {
    if (!m_impl) return WaitStatus::Failed;
    pthread_mutex_t* m = &m_impl->block->mutex;
    int rc;
    if (timeoutMs == kWaitInfinite) {
        rc = pthread_mutex_lock(m);
    } else if (timeoutMs == 0) {
        // A zero timeout becomes a trylock. EBUSY is reported as a timeout, as the other branches
        // do.
        rc = pthread_mutex_trylock(m);
        if (rc == EBUSY) rc = ETIMEDOUT;
    } else {
        const timespec deadline = deadlineAfter(timeoutMs);
        // Waits against the same monotonic clock deadlineAfter uses, so wall-clock changes do not
        // shorten or lengthen the wait.
        rc = pthread_mutex_clocklock(m, CLOCK_MONOTONIC, &deadline);
    }
    if (rc == 0) {
        m_impl->countOwnership(1);
        return WaitStatus::Signaled;
    }
    if (rc == EOWNERDEAD) {
        // The previous owner ended while holding the mutex. Marking it consistent makes it usable
        // again, and the caller now owns it and gets Abandoned.
        pthread_mutex_consistent(m);
        m_impl->countOwnership(1);
        return WaitStatus::Abandoned;
    }
    if (rc == ETIMEDOUT) return WaitStatus::Timeout;
    // pthread calls return their error code instead of setting errno, so it is copied there for
    // the caller.
    errno = rc;
    return WaitStatus::Failed;
}

bool Mutex::release() const {
    if (!m_impl) {
        posix::setLastErrorCode(err::kInvalidHandle);
        return false;
    }
    // A robust or recursive mutex refuses an unlock by a thread that does not own it. That is
    // reported as kNotOwner.
    if (pthread_mutex_unlock(&m_impl->block->mutex) != 0) {
        posix::setLastErrorCode(err::kNotOwner);
        return false;
    }
    // Counted only after a successful unlock, so the ownership count matches acquisitions that are
    // actually held.
    m_impl->countOwnership(-1);
    return true;
}

void* Mutex::nativeHandle() const noexcept {
    return m_impl.get();
}

// ---------------------------------------------------------------- file mappings

struct FileMapping::Impl {
    HeldFile held;
    std::byte* data = nullptr;
    std::size_t size = 0;

    ~Impl() {
        if (data) ::munmap(data, size);
    }
};

void deleteBackendImpl(FileMapping::Impl* impl) noexcept {
    delete impl;
}

FileMapping FileMapping::create(std::string_view name, std::size_t size, bool* existed) {
    if (size == 0) posix::throwCode("CreateFileMapping", err::kInvalidParameter);
    auto impl = std::make_unique<Impl>();
    bool fresh = true;
    if (name.empty()) {
        // Anonymous shared memory starts zero-filled and is not backed by a named file, so other
        // processes cannot open it by name.
        void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throwLastError("CreateFileMapping");
        impl->data = static_cast<std::byte*>(p);
        impl->size = size;
    } else {
        NamespaceLock lock;
        impl->held = HeldFile::acquire(objectPath(name, ".map"), HeldFile::Mode::Create, true, &fresh);
        if (fresh) initialiseRegion(impl->held.fd(), size);
        // An existing file keeps its own size, whatever was asked for. For example, asking for
        // 8192 bytes against an existing 4096-byte file maps 4096 bytes.
        const std::size_t actual = fresh ? size : fileSize(impl->held.fd());
        if (actual == 0) posix::throwCode("CreateFileMapping", err::kInvalidHandle);
        impl->data = static_cast<std::byte*>(mapFile(impl->held.fd(), actual, true));
        impl->size = actual;
    }
    if (existed) *existed = !fresh;
    FileMapping mapping;
    mapping.m_impl = std::move(impl);
    return mapping;
}

FileMapping FileMapping::open(std::string_view name, bool writable) {
    auto impl = std::make_unique<Impl>();
    {
        NamespaceLock lock;
        impl->held = HeldFile::acquire(objectPath(name, ".map"), HeldFile::Mode::Open, writable, nullptr);
        if (impl->held.valid()) {
            // An empty or unmappable file is a mapping whose view fails.
            try {
                impl->size = fileSize(impl->held.fd());
                if (impl->size == 0) posix::throwCode("MapViewOfFile", err::kInvalidHandle);
                impl->data = static_cast<std::byte*>(mapFile(impl->held.fd(), impl->size, writable));
            } catch (const SystemError& error) {
                // Size and mmap failures are rethrown as MappingViewError with the same code, so
                // callers can tell a failed view from a failed open.
                throw MappingViewError(error.what(), error.code());
            }
        }
    }
    FileMapping mapping;
    // A missing file returns an empty mapping with kFileNotFound as the last error.
    if (!impl->held.valid()) {
        posix::setLastErrorCode(err::kFileNotFound);
        return mapping;
    }
    mapping.m_impl = std::move(impl);
    return mapping;
}

std::byte* FileMapping::data() const noexcept {
    // An empty FileMapping has null data and size 0.
    return m_impl ? m_impl->data : nullptr;
}
std::size_t FileMapping::size() const noexcept {
    return m_impl ? m_impl->size : 0;
}

// ---------------------------------------------------------------- waiting on several

int waitAny(std::span<const Waitable* const> objects, uint32_t timeoutMs, WaitStatus* status) {
    // Objects of different kinds share no wait primitive here, so each is
    // tried without waiting, in order, with a pause of at most 2 ms between rounds.
    const uint64_t start = tickCountMs();
    // Each round tries every object once in span order, so an earlier object wins when several are
    // ready. Trying an auto-reset event this way claims it.
    while (true) {
        for (std::size_t i = 0; i < objects.size(); ++i) {
            const WaitStatus s = objects[i]->wait(0);
            if (s == WaitStatus::Signaled || s == WaitStatus::Abandoned || s == WaitStatus::Failed) {
                if (status) *status = s;
                // A failed object ends the wait with -1 and status Failed. A timeout from one
                // object only moves on to the next.
                return s == WaitStatus::Failed ? -1 : static_cast<int>(i);
            }
        }
        const uint64_t elapsed = tickCountMs() - start;
        if (timeoutMs != kWaitInfinite && elapsed >= timeoutMs) {
            if (status) *status = WaitStatus::Timeout;
            return -1;
        }
        // Sleeps for the shorter of the time left and 2 ms. For example, with a 500 ms timeout and
        // 499 ms elapsed, left is 1 and the thread sleeps 1000 µs.
        const uint64_t left = timeoutMs == kWaitInfinite ? 2 : timeoutMs - elapsed;
        std::this_thread::sleep_for(std::chrono::microseconds(std::min<uint64_t>(left * 1000, 2000)));
    }
}

std::filesystem::path runtimeObjectDirectory() {
    std::filesystem::path base;
    bool shared = false;
    // An explicit runtime folder from the environment takes precedence over the XDG runtime folder
    // and the temporary folder.
    if (auto dir = environmentVariable("VANTREL_RUNTIME_DIR"); dir && !dir->empty()) {
        base = pathFromUtf8(*dir);
        std::error_code ec;
        // Errors creating the parent folders are ignored here; makePrivateFolder then handles the
        // folder itself.
        if (base.has_parent_path()) std::filesystem::create_directories(base.parent_path(), ec);
        posix::makePrivateFolder(base, false);
    } else if (auto xdg = environmentVariable("XDG_RUNTIME_DIR"); xdg && !xdg->empty()) {
        base = pathFromUtf8(*xdg) / "tovask";
        posix::makePrivateFolder(base, false);
    } else {
        // The user id in the folder name keeps different users apart inside the shared temporary
        // folder.
        base = std::filesystem::temp_directory_path() / ("tovask-" + std::to_string(::getuid()));
        shared = true;
        posix::makePrivateFolder(base, true);
    }
    // Each object namespace gets its own subfolder, so objects with the same name in different
    // namespaces never share a file.
    const auto dir = base / posix::escapeObjectName(objectNamespace());
    posix::makePrivateFolder(dir, shared);
    return dir;
}

}  // namespace platform
