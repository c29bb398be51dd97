/*
 * Wraps named Windows events, mutexes and page-file-backed memory sections, plus a wait over
 * several of them. Each type keeps its handle in a heap Impl. A default or moved-from object has
 * none, and its methods then throw, fail, or return null or zero. Names go through
 * win32::scopedObjectName. create opens an existing object of the same name and reports that
 * through existed; open returns an empty object when no object of that name is alive.
 */
#include "platform/kernel_objects.h"

#include <vector>

#include "platform/win32/win32_util.h"

namespace platform {
namespace {

using win32::UniqueHandle;
using win32::waitOn;

// The Open* functions fail with ERROR_FILE_NOT_FOUND when no object of that name is alive.
bool isMissing(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND;
}

}  // namespace

// ---------------------------------------------------------------- events

struct Event::Impl {
    UniqueHandle handle;
};

void deleteBackendImpl(Event::Impl* impl) noexcept {
    delete impl;
}

Event Event::create(std::string_view name, Reset reset, bool initiallySet, bool* existed) {
    const std::wstring wname = win32::scopedObjectName(name);
    // An empty name gives an unnamed event. The last error is read right after success, because
    // ERROR_ALREADY_EXISTS is only reported there.
    HANDLE h = ::CreateEventW(nullptr, reset == Reset::Manual, initiallySet, name.empty() ? nullptr : wname.c_str());
    if (!h) throwLastError("CreateEvent");
    if (existed) *existed = ::GetLastError() == ERROR_ALREADY_EXISTS;
    Event event;
    event.m_impl = std::make_unique<Impl>();
    event.m_impl->handle.reset(h);
    return event;
}

Event Event::open(std::string_view name, ObjectAccess access) {
    const std::wstring wname = win32::scopedObjectName(name);
    // Full asks for EVENT_ALL_ACCESS; otherwise only SYNCHRONIZE, which permits waiting but not
    // set or reset. A missing object gives an empty Event; other errors throw.
    HANDLE h = ::OpenEventW(access == ObjectAccess::Full ? EVENT_ALL_ACCESS : SYNCHRONIZE, FALSE, wname.c_str());
    Event event;
    if (!h) {
        if (isMissing(::GetLastError())) return event;
        throwLastError("OpenEvent");
    }
    event.m_impl = std::make_unique<Impl>();
    event.m_impl->handle.reset(h);
    return event;
}

void Event::set() {
    // An empty Event throws kInvalidHandle instead of calling the system.
    if (!m_impl) win32::throwCode("SetEvent", err::kInvalidHandle);
    if (!::SetEvent(m_impl->handle.get())) throwLastError("SetEvent");
}

void Event::reset() {
    if (!m_impl) win32::throwCode("ResetEvent", err::kInvalidHandle);
    if (!::ResetEvent(m_impl->handle.get())) throwLastError("ResetEvent");
}

WaitStatus Event::wait(uint32_t timeoutMs) const {
    return waitOn(m_impl ? m_impl->handle.get() : nullptr, timeoutMs);
}

void* Event::nativeHandle() const noexcept {
    return m_impl ? m_impl->handle.get() : nullptr;
}

// ---------------------------------------------------------------- mutexes

struct Mutex::Impl {
    UniqueHandle handle;
};

void deleteBackendImpl(Mutex::Impl* impl) noexcept {
    delete impl;
}

Mutex Mutex::create(std::string_view name, bool initialOwner, bool* existed) {
    const std::wstring wname = win32::scopedObjectName(name);
    // An existing mutex is opened, not acquired: the system ignores initialOwner then.
    HANDLE h = ::CreateMutexW(nullptr, initialOwner, name.empty() ? nullptr : wname.c_str());
    if (!h) throwLastError("CreateMutex");
    // existed is true when the name matched a live mutex, which was opened without being acquired.
    if (existed) *existed = ::GetLastError() == ERROR_ALREADY_EXISTS;
    Mutex mutex;
    mutex.m_impl = std::make_unique<Impl>();
    mutex.m_impl->handle.reset(h);
    return mutex;
}

Mutex Mutex::open(std::string_view name, ObjectAccess access) {
    const std::wstring wname = win32::scopedObjectName(name);
    HANDLE h = ::OpenMutexW(access == ObjectAccess::Full ? MUTEX_ALL_ACCESS : SYNCHRONIZE, FALSE, wname.c_str());
    Mutex mutex;
    if (!h) {
        if (isMissing(::GetLastError())) return mutex;
        throwLastError("OpenMutex");
    }
    mutex.m_impl = std::make_unique<Impl>();
    mutex.m_impl->handle.reset(h);
    return mutex;
}

WaitStatus Mutex::wait(uint32_t timeoutMs) const {
    return waitOn(m_impl ? m_impl->handle.get() : nullptr, timeoutMs);
}

// An empty Mutex returns false with ERROR_INVALID_HANDLE as the last error, so callers can check
// GetLastError either way. ReleaseMutex also fails when the calling thread does not own the mutex.
bool Mutex::release() const {
    if (!m_impl) {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    return ::ReleaseMutex(m_impl->handle.get()) != FALSE;
}

void* Mutex::nativeHandle() const noexcept {
    return m_impl ? m_impl->handle.get() : nullptr;
}

// ---------------------------------------------------------------- file mappings

namespace {

[[noreturn]] void throwViewError(const char* context) {
    // The code is read first, before building the message can change it.
    const uint32_t code = ::GetLastError();
    throw MappingViewError(std::string(context) + ": " + std::to_string(code), code);
}

}  // namespace

// Owns the section handle and its mapped view. The destructor unmaps the view before the members,
// and so UniqueHandle, are destroyed.
struct FileMapping::Impl {
    UniqueHandle handle;
    std::byte* data = nullptr;
    std::size_t size = 0;

    ~Impl() {
        if (data) ::UnmapViewOfFile(data);
    }

    // Maps the whole section; an opened section's size is that of its view.
    void map(DWORD access, std::size_t knownSize) {
        void* view = ::MapViewOfFile(handle.get(), access, 0, 0, 0);
        if (!view) throwViewError("MapViewOfFile");
        data = static_cast<std::byte*>(view);
        size = knownSize;
        // knownSize 0 means the size must be measured. RegionSize gives the view rounded up to
        // whole pages; for example, a 5000-byte section reads as 8192 with 4 KiB pages.
        if (size == 0) {
            MEMORY_BASIC_INFORMATION info{};
            if (::VirtualQuery(view, &info, sizeof info) == 0) throwViewError("VirtualQuery");
            size = info.RegionSize;
        }
    }
};

void deleteBackendImpl(FileMapping::Impl* impl) noexcept {
    delete impl;
}

FileMapping FileMapping::create(std::string_view name, std::size_t size, bool* existed) {
    // A page-file-backed section cannot have size 0, so it is refused before the call.
    if (size == 0) win32::throwCode("CreateFileMapping", err::kInvalidParameter);
    const std::wstring wname = win32::scopedObjectName(name);
    const uint64_t wanted = size;
    // The size is split into high and low 32 bits; 5 GiB gives high 1 and low 1 GiB.
    HANDLE h = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, static_cast<DWORD>(wanted >> 32),
                                    static_cast<DWORD>(wanted), name.empty() ? nullptr : wname.c_str());
    if (!h) throwLastError("CreateFileMapping");
    // An existing section may differ in size from the request, so map gets 0 and measures it.
    const bool found = ::GetLastError() == ERROR_ALREADY_EXISTS;
    auto impl = std::make_unique<Impl>();
    impl->handle.reset(h);
    impl->map(FILE_MAP_READ | FILE_MAP_WRITE, found ? 0 : size);
    if (existed) *existed = found;
    FileMapping mapping;
    mapping.m_impl = std::move(impl);
    return mapping;
}

FileMapping FileMapping::open(std::string_view name, bool writable) {
    const std::wstring wname = win32::scopedObjectName(name);
    // The view is mapped with the same access the handle was opened with.
    const DWORD access = writable ? FILE_MAP_READ | FILE_MAP_WRITE : FILE_MAP_READ;
    HANDLE h = ::OpenFileMappingW(access, FALSE, wname.c_str());
    FileMapping mapping;
    if (!h) {
        if (isMissing(::GetLastError())) return mapping;
        throwLastError("OpenFileMapping");
    }
    auto impl = std::make_unique<Impl>();
    impl->handle.reset(h);
    impl->map(access, 0);
    mapping.m_impl = std::move(impl);
    return mapping;
}

std::byte* FileMapping::data() const noexcept {
    return m_impl ? m_impl->data : nullptr;
}

std::size_t FileMapping::size() const noexcept {
    return m_impl ? m_impl->size : 0;
}

// ---------------------------------------------------------------- waiting on several

int waitAny(std::span<const Waitable* const> objects, uint32_t timeoutMs, WaitStatus* status) {
    // Returns the index of the signaled or abandoned object, or -1 for timeout, failure or bad
    // input, and stores the status in *status when one is given.
    const auto report = [status](WaitStatus s, int index) {
        if (status) *status = s;
        return index;
    };
    // WaitForMultipleObjects takes 1 to MAXIMUM_WAIT_OBJECTS (64) handles; outside that range the
    // call is refused with ERROR_INVALID_PARAMETER.
    if (objects.empty() || objects.size() > MAXIMUM_WAIT_OBJECTS) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return report(WaitStatus::Failed, -1);
    }
    std::vector<HANDLE> handles;
    for (const Waitable* object : objects) handles.push_back(static_cast<HANDLE>(object->nativeHandle()));
    const DWORD rc = ::WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, timeoutMs);
    if (rc < WAIT_OBJECT_0 + handles.size()) return report(WaitStatus::Signaled, static_cast<int>(rc - WAIT_OBJECT_0));
    // Abandoned mutexes are reported separately; for example, rc = WAIT_ABANDONED_0 + 2 gives
    // Abandoned with index 2.
    if (rc >= WAIT_ABANDONED_0 && rc < WAIT_ABANDONED_0 + handles.size()) {
        return report(WaitStatus::Abandoned, static_cast<int>(rc - WAIT_ABANDONED_0));
    }
    return report(rc == WAIT_TIMEOUT ? WaitStatus::Timeout : WaitStatus::Failed, -1);
}

// No directory holds these objects here, so the path is empty.
std::filesystem::path runtimeObjectDirectory() {
    return {};
}

}  // namespace platform
