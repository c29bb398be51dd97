/*
 * Local named-pipe connections in byte mode, with timeouts and cancellation. PipeServer::listen
 * claims a name. accept waits for a client on the listening instance, hands that instance to a
 * PipeConnection and creates a fresh one for the next client. connectPipe opens the client end,
 * waiting only while the server is busy. Each PipeConnection runs overlapped reads and writes on
 * its own per-direction events, and cancel() can stop them from another thread.
 */
#include "platform/pipe.h"

#include <atomic>

#include "platform/clock.h"
#include "platform/kernel_objects.h"
#include "platform/win32/win32_util.h"

namespace platform {
namespace {

using win32::UniqueHandle;

// Large enough that a request and its answer never wait for each other.
constexpr DWORD kPipeBufferBytes = 1 << 20;

UniqueHandle newManualEvent() {
    // Unnamed, manual reset, initially clear; creation failure throws.
    UniqueHandle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!event) throwLastError("CreateEvent");
    return event;
}

bool isClosedError(DWORD error) {
    // Errors meaning the other end has gone; failure() reports them as Closed.
    return error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA || error == ERROR_PIPE_NOT_CONNECTED;
}

}  // namespace

struct PipeConnection::Impl {
    UniqueHandle pipe;
    UniqueHandle cancelEvent;  // manual reset: once cancelled, always cancelled
    UniqueHandle readEvent;
    UniqueHandle writeEvent;
    // Set by cancel() before it signals cancelEvent. transfer checks it before starting and when
    // sorting out aborted operations.
    std::atomic<bool> cancelled{false};
    // The other end's process id, or 0 if it could not be learned.
    uint32_t peer = 0;

    Impl(HANDLE h, uint32_t peerPid)
        : pipe(h),
          cancelEvent(newManualEvent()),
          readEvent(newManualEvent()),
          writeEvent(newManualEvent()),
          peer(peerPid) {}

    // One overlapped transfer: Ok with the bytes moved, or why not. A transfer
    // cut short by the time limit or cancel() may still have moved bytes.
    IoResult transfer(bool reading, void* buffer, DWORD size, uint32_t timeoutMs) {
        if (cancelled) return {IoStatus::Cancelled, 0, err::kOperationAborted};
        HANDLE event = reading ? readEvent.get() : writeEvent.get();
        ::ResetEvent(event);
        OVERLAPPED ov{};
        ov.hEvent = event;
        DWORD moved = 0;
        const BOOL ok = reading ? ::ReadFile(pipe.get(), buffer, size, nullptr, &ov)
                                : ::WriteFile(pipe.get(), buffer, size, nullptr, &ov);
        if (!ok) {
            const DWORD error = ::GetLastError();
            if (error != ERROR_IO_PENDING) return failure(error, 0);
            const HANDLE waits[] = {event, cancelEvent.get()};
            const DWORD rc = ::WaitForMultipleObjects(2, waits, FALSE, timeoutMs);
            // On timeout, cancel or wait failure, this one operation is cancelled and then waited
            // for (TRUE). The kernel must be finished with ov and the buffer before the function
            // returns.
            if (rc != WAIT_OBJECT_0) {
                ::CancelIoEx(pipe.get(), &ov);
                if (::GetOverlappedResult(pipe.get(), &ov, &moved, TRUE) && moved > 0) {
                    return {IoStatus::Ok, moved, 0};  // finished while we gave up
                }
                if (rc == WAIT_OBJECT_0 + 1 || cancelled) return {IoStatus::Cancelled, moved, err::kOperationAborted};
                if (rc == WAIT_TIMEOUT) return {IoStatus::Timeout, moved, err::kSemTimeout};
                return {IoStatus::Failed, moved, ::GetLastError()};
            }
        }
        // Reached both when the call completed at once and when the event fired, so no wait is
        // needed.
        if (!::GetOverlappedResult(pipe.get(), &ov, &moved, FALSE)) {
            const DWORD error = ::GetLastError();
            // ERROR_MORE_DATA belongs to message mode; it is taken as success with the bytes
            // already moved.
            if (error == ERROR_MORE_DATA) return {IoStatus::Ok, moved, 0};
            return failure(error, moved);
        }
        return {IoStatus::Ok, moved, 0};
    }

    IoResult failure(DWORD error, DWORD moved) const {
        // Only an abort that cancel() caused counts as Cancelled; other aborts are Failed.
        if (error == ERROR_OPERATION_ABORTED && cancelled) return {IoStatus::Cancelled, moved, error};
        if (isClosedError(error)) return {IoStatus::Closed, moved, error};
        return {IoStatus::Failed, moved, error};
    }
};

void deleteBackendImpl(PipeConnection::Impl* impl) noexcept {
    delete impl;
}

PipeConnection::PipeConnection(std::unique_ptr<Impl> impl) noexcept : m_impl(std::move(impl)) {}

IoResult PipeConnection::read(void* buffer, std::size_t capacity, uint32_t timeoutMs) {
    if (!m_impl) return {IoStatus::Failed, 0, err::kInvalidHandle};
    // A single read asks for at most 2^30 bytes, however large capacity is.
    const DWORD size = static_cast<DWORD>(std::min<std::size_t>(capacity, 1u << 30));
    IoResult r = m_impl->transfer(true, buffer, size, timeoutMs);
    // Each retry starts the full timeout again.
    if (r.status == IoStatus::Ok && r.bytes == 0 && capacity > 0) {
        // A zero-byte message; nothing for a byte stream reader: keep waiting.
        return read(buffer, capacity, timeoutMs);
    }
    return r;
}

IoResult PipeConnection::write(const void* data, std::size_t size, uint32_t timeoutMs) {
    if (!m_impl) return {IoStatus::Failed, 0, err::kInvalidHandle};
    // One deadline covers all chunks, and each chunk waits only what is left; a 500 ms timeout
    // with 300 ms spent gives 200. Past the deadline a chunk still goes out with 0 ms, so a write
    // that completes at once still succeeds.
    const bool infinite = timeoutMs == kWaitInfinite;
    const uint64_t deadline = tickCountMs() + (infinite ? 0 : timeoutMs);
    // transfer takes a non-const pointer, but a write only reads from it.
    auto* bytes = static_cast<char*>(const_cast<void*>(data));
    std::size_t done = 0;
    // The do-while issues one write even when size is 0.
    do {
        uint32_t left = kWaitInfinite;
        if (!infinite) {
            const uint64_t now = tickCountMs();
            left = now >= deadline ? 0 : static_cast<uint32_t>(deadline - now);
        }
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
        const IoResult r = m_impl->transfer(false, bytes + done, chunk, left);
        done += r.bytes;
        // On failure, the bytes already written are still reported in the result.
        if (r.status != IoStatus::Ok) return {r.status, done, r.error};
    } while (done < size);
    return {IoStatus::Ok, done, 0};
}

void PipeConnection::cancel() noexcept {
    if (!m_impl) return;
    // The flag comes first, then the event that wakes waits, then cancelling I/O already in
    // flight. There is no way to undo it.
    m_impl->cancelled = true;
    ::SetEvent(m_impl->cancelEvent.get());
    ::CancelIoEx(m_impl->pipe.get(), nullptr);
}

uint32_t PipeConnection::peerProcessId() const noexcept {
    return m_impl ? m_impl->peer : 0;
}

PipeConnection connectPipe(std::string_view name, uint32_t waitMs) {
    const std::wstring wname = win32::scopedPipeName(name);
    const std::string shown = win32::narrow(wname);
    const bool infinite = waitMs == kWaitInfinite;
    const uint64_t deadline = tickCountMs() + (infinite ? 0 : waitMs);
    while (true) {
        HANDLE h = ::CreateFileW(wname.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_OVERLAPPED, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            ULONG server = 0;
            ::GetNamedPipeServerProcessId(h, &server);
            return PipeConnection(std::make_unique<PipeConnection::Impl>(h, server));
        }
        const DWORD error = ::GetLastError();
        // No server at all is reported at once; only a busy one is waited for.
        if (error == ERROR_FILE_NOT_FOUND) win32::throwCode("WaitNamedPipe " + shown, err::kFileNotFound);
        if (error != ERROR_PIPE_BUSY) win32::throwCode("CreateFile " + shown, error);
        const uint64_t now = tickCountMs();
        // The deadline is checked only after a busy answer, so at least one open attempt is made
        // even with waitMs 0.
        if (!infinite && now >= deadline) win32::throwCode("WaitNamedPipe " + shown, err::kSemTimeout);
        // WaitNamedPipeW reads 0 as "the server's default": never pass it.
        const DWORD wait = infinite ? NMPWAIT_WAIT_FOREVER : static_cast<DWORD>(std::max<uint64_t>(deadline - now, 1));
        // After the wait succeeds the loop tries again, since another client may take the free
        // instance first.
        if (!::WaitNamedPipeW(wname.c_str(), wait)) {
            const DWORD waitError = ::GetLastError();
            if (waitError == ERROR_FILE_NOT_FOUND) win32::throwCode("WaitNamedPipe " + shown, err::kFileNotFound);
            if (waitError == ERROR_SEM_TIMEOUT) win32::throwCode("WaitNamedPipe " + shown, err::kSemTimeout);
            win32::throwCode("WaitNamedPipe " + shown, waitError);
        }
    }
}

struct PipeServer::Impl {
    std::wstring name;
    // Becomes empty during handOver, and stays empty if creating the replacement fails.
    UniqueHandle listening;  // the instance the next client connects to
    UniqueHandle cancelEvent;
    UniqueHandle connectEvent;

    UniqueHandle newInstance(bool first) const {
        // FILE_FLAG_FIRST_PIPE_INSTANCE is set only for the instance that claims the name.
        const DWORD open = PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0);
        // Byte mode, remote clients rejected, unlimited instances, and 1 MiB buffers in each
        // direction.
        HANDLE h = ::CreateNamedPipeW(name.c_str(), open,
                                      PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
                                      PIPE_UNLIMITED_INSTANCES, kPipeBufferBytes, kPipeBufferBytes, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) throwLastError("CreateNamedPipe " + win32::narrow(name));
        return UniqueHandle(h);
    }

    PipeConnection handOver() {
        // release() gives the connected handle to the PipeConnection, so the destructor of
        // listening will not close it.
        HANDLE connected = listening.release();
        try {
            listening = newInstance(false);
        } catch (const SystemError&) {
            // The connection stands; the next accept() reports the failure.
        }
        ULONG client = 0;
        ::GetNamedPipeClientProcessId(connected, &client);
        return PipeConnection(std::make_unique<PipeConnection::Impl>(connected, client));
    }
};

void deleteBackendImpl(PipeServer::Impl* impl) noexcept {
    delete impl;
}

PipeServer PipeServer::listen(std::string_view name) {
    auto impl = std::make_unique<Impl>();
    impl->name = win32::scopedPipeName(name);
    impl->cancelEvent = newManualEvent();
    impl->connectEvent = newManualEvent();
    // The first instance claims the name: a second live server is refused.
    // FILE_FLAG_FIRST_PIPE_INSTANCE says so; asking first also covers systems
    // that ignore the flag (Wine).
    if (::WaitNamedPipeW(impl->name.c_str(), 1) || ::GetLastError() != ERROR_FILE_NOT_FOUND) {
        win32::throwCode("CreateNamedPipe " + win32::narrow(impl->name), err::kAccessDenied);
    }
    impl->listening = impl->newInstance(true);
    PipeServer server;
    server.m_impl = std::move(impl);
    return server;
}

PipeConnection PipeServer::accept(uint32_t timeoutMs) {
    if (!m_impl) return {};
    auto& impl = *m_impl;
    // Once cancel() has run, accept returns an empty connection at once.
    if (::WaitForSingleObject(impl.cancelEvent.get(), 0) == WAIT_OBJECT_0) return {};
    // Replaces an instance that a failed handOver left missing. If that fails again, the result is
    // an empty connection.
    if (!impl.listening) {
        try {
            impl.listening = impl.newInstance(false);
        } catch (const SystemError&) {
            return {};
        }
    }
    const bool infinite = timeoutMs == kWaitInfinite;
    const uint64_t deadline = tickCountMs() + (infinite ? 0 : timeoutMs);
    while (true) {
        ::ResetEvent(impl.connectEvent.get());
        OVERLAPPED ov{};
        ov.hEvent = impl.connectEvent.get();
        // Success here means a client connected at once.
        if (::ConnectNamedPipe(impl.listening.get(), &ov)) return impl.handOver();
        const DWORD error = ::GetLastError();
        // A client that connected before ConnectNamedPipe was called counts as connected.
        if (error == ERROR_PIPE_CONNECTED) return impl.handOver();
        if (error == ERROR_NO_DATA) {  // a client came and went before we looked
            ::DisconnectNamedPipe(impl.listening.get());
            continue;
        }
        // Any other error gives an empty connection.
        if (error != ERROR_IO_PENDING) return {};
        uint32_t left = kWaitInfinite;
        if (!infinite) {
            const uint64_t now = tickCountMs();
            left = now >= deadline ? 0 : static_cast<uint32_t>(deadline - now);
        }
        const HANDLE waits[] = {impl.connectEvent.get(), impl.cancelEvent.get()};
        const DWORD rc = ::WaitForMultipleObjects(2, waits, FALSE, left);
        DWORD ignored = 0;
        // On timeout, cancel or wait failure, the pending connect is cancelled, and
        // GetOverlappedResult then waits for it to settle. A client that connected in the meantime
        // is still handed over.
        if (rc != WAIT_OBJECT_0) ::CancelIoEx(impl.listening.get(), &ov);
        if (::GetOverlappedResult(impl.listening.get(), &ov, &ignored, TRUE)) return impl.handOver();
        return {};
    }
}

// Only affects accept(); connections already handed out and the listening instance stay open.
void PipeServer::cancel() noexcept {
    if (m_impl) ::SetEvent(m_impl->cancelEvent.get());
}

}  // namespace platform
