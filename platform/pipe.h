#pragma once

// Named pipes, byte mode ("\\.\pipe\<name>"). On Linux a pipe is the Unix-domain
// stream socket "<name>.pipe" in runtimeObjectDirectory().

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/common/backend_impl.h"

namespace platform {

enum class IoStatus { Ok, Timeout, Closed, Cancelled, Failed };

struct IoResult {
    IoStatus status = IoStatus::Failed;
    std::size_t bytes = 0;
    uint32_t error = 0;  // err:: number for Failed
};

class PipeConnection {
public:
    PipeConnection() noexcept = default;
    PipeConnection(PipeConnection&&) noexcept = default;
    PipeConnection& operator=(PipeConnection&&) noexcept = default;
    ~PipeConnection() = default;

    bool valid() const noexcept { return m_impl != nullptr; }
    explicit operator bool() const noexcept { return valid(); }
    void close() noexcept { m_impl.reset(); }

    // Overlapped ReadFile: returns as soon as some bytes arrive (Ok, bytes > 0),
    // Closed when the peer closed, Timeout (the pending read is cancelled), or
    // Cancelled when cancel() was called.
    IoResult read(void* buffer, std::size_t capacity, uint32_t timeoutMs);
    // Writes all bytes or reports why not.
    IoResult write(const void* data, std::size_t size, uint32_t timeoutMs);
    // CancelIoEx: callable from any thread; the pending and every later read or
    // write return Cancelled.
    void cancel() noexcept;

    // The process at the other end (GetNamedPipeServerProcessId / ...ClientProcessId;
    // SO_PEERCRED on Linux). 0 when unknown.
    uint32_t peerProcessId() const noexcept;

    struct Impl;
    friend void deleteBackendImpl(Impl* impl) noexcept;
    explicit PipeConnection(std::unique_ptr<Impl> impl) noexcept;

private:
    BackendImplPtr<Impl> m_impl;
};

// WaitNamedPipeW for up to waitMs, then CreateFileW. Throws SystemError:
// err::kFileNotFound at once when no server exists (the wait is only for a
// busy server), err::kSemTimeout when none became free in time.
PipeConnection connectPipe(std::string_view name, uint32_t waitMs);

class PipeServer {
public:
    PipeServer() noexcept = default;
    PipeServer(PipeServer&&) noexcept = default;
    PipeServer& operator=(PipeServer&&) noexcept = default;
    ~PipeServer() = default;

    // Throws SystemError (err::kAccessDenied / err::kPipeBusy when another live server holds the name).
    static PipeServer listen(std::string_view name);

    bool valid() const noexcept { return m_impl != nullptr; }
    void close() noexcept { m_impl.reset(); }
    // Waits up to timeoutMs for a client; invalid connection on time-out or close().
    PipeConnection accept(uint32_t timeoutMs);
    // Wakes a blocked accept() from another thread.
    void cancel() noexcept;

    struct Impl;
    friend void deleteBackendImpl(Impl* impl) noexcept;

private:
    BackendImplPtr<Impl> m_impl;
};

}  // namespace platform
