#pragma once

// Named kernel objects of the per-user "Local\" namespace with Windows
// lifetime rules: an object exists exactly while some process holds a handle
// to it, a crashed process releases its handles, creating reports whether the
// object already existed and opening fails when none is alive.
//
// Names are given as on Windows ("Local\Tovask.Vantrel"). On Linux they live
// in runtimeObjectDirectory(); see README.md for the file conventions.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/common/backend_impl.h"
#include "platform/errors.h"

namespace platform {

inline constexpr uint32_t kWaitInfinite = 0xFFFFFFFFu;

enum class WaitStatus {
    Signaled,   // the object was signalled (or the mutex acquired)
    Abandoned,  // mutex acquired, but its previous owner died holding it
    Timeout,
    Failed,
};

enum class ObjectAccess {
    Synchronize,  // wait only (SYNCHRONIZE)
    Full,         // wait and modify (EVENT_ALL_ACCESS / MUTEX_ALL_ACCESS / FILE_MAP_ALL_ACCESS)
};

// The namespace tests use to keep their objects apart ($VANTREL_OBJECT_NAMESPACE, default "default").
std::string objectNamespace();
// Folder holding this namespace's objects on Linux (created 0700 on demand).
// On Windows: the empty path (objects live in the kernel).
std::filesystem::path runtimeObjectDirectory();

class Waitable {
public:
    virtual ~Waitable() = default;
    virtual WaitStatus wait(uint32_t timeoutMs) const = 0;
    // HANDLE on Windows; backend-private pointer on Linux.
    virtual void* nativeHandle() const noexcept = 0;
};

// Waits until any one object is signalled (WaitForMultipleObjects, bWaitAll FALSE).
// Returns the index of the first signalled object, or -1 on time-out or failure (see status).
// On Linux the objects are tried in turn with a pause of at most 2 ms between rounds.
int waitAny(std::span<const Waitable* const> objects, uint32_t timeoutMs, WaitStatus* status = nullptr);

class Event final : public Waitable {
public:
    enum class Reset { Manual, Auto };

    Event() noexcept = default;
    Event(Event&&) noexcept = default;
    Event& operator=(Event&&) noexcept = default;
    ~Event() override = default;

    // CreateEventW. `existed` (optional) reports ERROR_ALREADY_EXISTS; the
    // existing object is returned then, with its own reset mode and state.
    // An empty name makes an unnamed event. Throws SystemError.
    static Event create(std::string_view name, Reset reset, bool initiallySet, bool* existed = nullptr);
    // OpenEventW. An invalid Event when no object of that name is alive; throws on other failures.
    static Event open(std::string_view name, ObjectAccess access = ObjectAccess::Full);

    bool valid() const noexcept { return m_impl != nullptr; }
    explicit operator bool() const noexcept { return valid(); }
    void close() noexcept { m_impl.reset(); }

    // Throw SystemError (err::kAccessDenied when opened for Synchronize only).
    void set();
    void reset();
    WaitStatus wait(uint32_t timeoutMs) const override;
    void* nativeHandle() const noexcept override;

    struct Impl;
    friend void deleteBackendImpl(Impl* impl) noexcept;

private:
    BackendImplPtr<Impl> m_impl;
};

class Mutex final : public Waitable {
public:
    Mutex() noexcept = default;
    Mutex(Mutex&&) noexcept = default;
    Mutex& operator=(Mutex&&) noexcept = default;
    ~Mutex() override = default;

    // CreateMutexW. With initialOwner the calling thread owns it only when it
    // was created new (as on Windows, an existing mutex is not acquired).
    static Mutex create(std::string_view name, bool initialOwner, bool* existed = nullptr);
    static Mutex open(std::string_view name, ObjectAccess access = ObjectAccess::Full);

    bool valid() const noexcept { return m_impl != nullptr; }
    explicit operator bool() const noexcept { return valid(); }
    void close() noexcept { m_impl.reset(); }

    // Acquire (recursive per thread). Signaled or Abandoned mean the caller owns it now.
    WaitStatus wait(uint32_t timeoutMs) const override;
    // ReleaseMutex; false (err::kNotOwner) when the calling thread does not own it.
    bool release() const;
    void* nativeHandle() const noexcept override;

    struct Impl;
    friend void deleteBackendImpl(Impl* impl) noexcept;

private:
    BackendImplPtr<Impl> m_impl;
};

// A mapping that exists but whose view could not be mapped (MapViewOfFile
// failed), as against one that could not be opened or created.
class MappingViewError : public SystemError {
public:
    using SystemError::SystemError;
};

class FileMapping {
public:
    FileMapping() noexcept = default;
    FileMapping(FileMapping&&) noexcept = default;
    FileMapping& operator=(FileMapping&&) noexcept = default;
    ~FileMapping() = default;

    // CreateFileMappingW over the paging file, fixed size, zero-filled when new,
    // mapped whole for reading and writing. An existing mapping is opened as it is
    // (`existed` true); its size then is the existing size.
    static FileMapping create(std::string_view name, std::size_t size, bool* existed = nullptr);
    // OpenFileMappingW + MapViewOfFile. Invalid when none is alive. Throws
    // MappingViewError when the view fails, SystemError when the open does.
    static FileMapping open(std::string_view name, bool writable = true);

    bool valid() const noexcept { return m_impl != nullptr; }
    explicit operator bool() const noexcept { return valid(); }
    void close() noexcept { m_impl.reset(); }

    std::byte* data() const noexcept;
    std::size_t size() const noexcept;

    struct Impl;
    friend void deleteBackendImpl(Impl* impl) noexcept;

private:
    BackendImplPtr<Impl> m_impl;
};

}  // namespace platform
