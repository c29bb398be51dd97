/*
 * Implements named pipes over local stream sockets. A pipe name maps to a socket file:
 * PipeServer::listen binds it, accept hands out PipeConnection objects, and connectPipe connects
 * from the client side. Each server and each connection holds its own eventfd beside its socket
 * and passes both to waitReady; a -2 result from waitReady is reported as cancellation, which is
 * what cancel() triggers by writing to the eventfd. Every timeout is turned into an absolute tick
 * deadline once, before its loop, so retries after EAGAIN or EINTR do not extend it. Results carry
 * Win32 error numbers.
 */
#include "platform/pipe.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "platform/clock.h"
#include "platform/kernel_objects.h"
#include "platform/posix/local_socket.h"
#include "platform/posix/object_store.h"
#include "platform/strings.h"

namespace platform {
namespace {

using posix::UniqueFd;

std::string pipeStem(std::string_view name) {
    static constexpr std::string_view kPrefix = "\\\\.\\pipe\\";
    if (name.size() >= kPrefix.size() && equalsIgnoreAsciiCase(name.substr(0, kPrefix.size()), kPrefix)) {
        name.remove_prefix(kPrefix.size());
    }
    return posix::escapeObjectName(name);
}

UniqueFd newCancelFd() {
    // The counter starts at zero. The descriptor is close-on-exec and non-blocking, so
    // signalCancel does not block on it.
    UniqueFd fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!fd) throwLastError("eventfd");
    return fd;
}

void signalCancel(int fd) noexcept {
    const uint64_t one = 1;
    // The write result is ignored, so cancelling stays best effort and noexcept.
    [[maybe_unused]] const auto n = ::write(fd, &one, sizeof one);
}

}  // namespace

struct PipeConnection::Impl {
    UniqueFd socket;
    UniqueFd cancelFd;
    // The peer's process id, read once when the connection is made or accepted.
    uint32_t peer = 0;
};

void deleteBackendImpl(PipeConnection::Impl* impl) noexcept {
    delete impl;
}

PipeConnection::PipeConnection(std::unique_ptr<Impl> impl) noexcept : m_impl(std::move(impl)) {}

IoResult PipeConnection::read(void* buffer, std::size_t capacity, uint32_t timeoutMs) {
    if (!m_impl) return {IoStatus::Failed, 0, err::kInvalidHandle};
    const bool infinite = timeoutMs == kWaitInfinite;
    // An infinite wait leaves the deadline unused. Otherwise, timeoutMs 500 at tick 10000 gives a
    // deadline of 10500, which every retry shares.
    const uint64_t deadline = tickCountMs() + (infinite ? 0 : timeoutMs);
    while (true) {
        const int ready = posix::waitReady(m_impl->socket.get(), POLLIN, m_impl->cancelFd.get(), deadline, infinite);
        // From waitReady, -2 means cancellation, 0 means the deadline passed, and any other
        // negative value means an error.
        if (ready == -2) return {IoStatus::Cancelled, 0, err::kOperationAborted};
        if (ready == 0) return {IoStatus::Timeout, 0, err::kSemTimeout};
        if (ready < 0) return {IoStatus::Failed, 0, lastError()};
        const ssize_t n = ::recv(m_impl->socket.get(), buffer, capacity, MSG_DONTWAIT);
        if (n > 0) return {IoStatus::Ok, static_cast<std::size_t>(n), 0};
        // A recv result of 0 means the peer shut down, unless capacity was 0; a zero-byte read
        // also returns 0 and is reported as success.
        if (n == 0) return {capacity == 0 ? IoStatus::Ok : IoStatus::Closed, 0, capacity ? err::kBrokenPipe : 0};
        // EAGAIN after readiness, or an interrupting signal, loops back to waitReady under the
        // same deadline.
        if (errno == EAGAIN || errno == EINTR) continue;
        if (errno == ECONNRESET) return {IoStatus::Closed, 0, err::kBrokenPipe};
        return {IoStatus::Failed, 0, lastError()};
    }
}

IoResult PipeConnection::write(const void* data, std::size_t size, uint32_t timeoutMs) {
    if (!m_impl) return {IoStatus::Failed, 0, err::kInvalidHandle};
    const bool infinite = timeoutMs == kWaitInfinite;
    const uint64_t deadline = tickCountMs() + (infinite ? 0 : timeoutMs);
    const auto* bytes = static_cast<const char*>(data);
    // Every result carries the bytes already sent, so after a timeout, cancellation or close the
    // caller can see how much of a partial write went out.
    std::size_t done = 0;
    while (true) {
        const int ready = posix::waitReady(m_impl->socket.get(), POLLOUT, m_impl->cancelFd.get(), deadline, infinite);
        if (ready == -2) return {IoStatus::Cancelled, done, err::kOperationAborted};
        if (ready == 0) return {IoStatus::Timeout, done, err::kSemTimeout};
        if (ready < 0) return {IoStatus::Failed, done, lastError()};
        // This check comes after the wait, so a zero-size write still waits for writability and
        // honours cancellation and the timeout before it succeeds.
        if (done == size) return {IoStatus::Ok, done, 0};
        // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE, and the failure comes back as
        // EPIPE instead. A partial send advances done, and the loop sends the rest.
        const ssize_t n = ::send(m_impl->socket.get(), bytes + done, size - done, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n >= 0) {
            done += static_cast<std::size_t>(n);
            if (done == size) return {IoStatus::Ok, done, 0};
            continue;
        }
        if (errno == EAGAIN || errno == EINTR) continue;
        // A closed peer reports kNoData on write, while a closed peer on read reports kBrokenPipe.
        if (errno == EPIPE || errno == ECONNRESET) return {IoStatus::Closed, done, err::kNoData};
        return {IoStatus::Failed, done, lastError()};
    }
}

void PipeConnection::cancel() noexcept {
    if (m_impl) signalCancel(m_impl->cancelFd.get());
}

uint32_t PipeConnection::peerProcessId() const noexcept {
    return m_impl ? m_impl->peer : 0;
}

// Connects to the pipe's socket file. The only case that retries is a full backlog; each try is at
// most 5 ms apart until waitMs runs out.
PipeConnection connectPipe(std::string_view name, uint32_t waitMs) {
    const auto path = posix::socketPath(pipeStem(name), ".pipe");
    const bool infinite = waitMs == kWaitInfinite;
    const uint64_t deadline = tickCountMs() + (infinite ? 0 : waitMs);
    while (true) {
        UniqueFd fd = posix::connectSocket(path);
        if (fd) {
            auto impl = std::make_unique<PipeConnection::Impl>();
            impl->peer = posix::peerPid(fd.get());
            impl->socket = std::move(fd);
            // Each connection gets its own eventfd, so cancelling one connection leaves the others
            // running.
            impl->cancelFd = newCancelFd();
            return PipeConnection(std::move(impl));
        }
        // No file, or a file without a listener: no server exists, and as
        // WaitNamedPipeW does, that is reported at once. A full backlog means
        // the server is busy: wait for it to accept.
        if (errno == ENOENT || errno == ECONNREFUSED) {
            posix::throwCode("WaitNamedPipe " + path.fileName, err::kFileNotFound);
        }
        // Any other connect error is thrown with its errno translated.
        if (errno != EAGAIN) throwLastError("CreateFile " + path.fileName);
        if (!infinite && tickCountMs() >= deadline) {
            posix::throwCode("WaitNamedPipe " + path.fileName, err::kSemTimeout);
        }
        // Sleeps for at most 5 ms per try. For example, 3 ms left sleeps 3 ms, and an infinite
        // wait always sleeps 5 ms.
        const uint64_t left = infinite ? 5 : deadline - tickCountMs();
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<uint64_t>(left, 5)));
    }
}

struct PipeServer::Impl {
    posix::SocketPath path;
    UniqueFd socket;
    UniqueFd cancelFd;
    // Set by listenSocket and passed to removeSocketFile together with the path when the server is
    // destroyed.
    uint64_t inode = 0;

    ~Impl() {
        // If listenSocket threw, socket is empty and the file is left alone.
        if (socket) posix::removeSocketFile(path, inode);
    }
};

void deleteBackendImpl(PipeServer::Impl* impl) noexcept {
    delete impl;
}

PipeServer PipeServer::listen(std::string_view name) {
    auto impl = std::make_unique<Impl>();
    impl->path = posix::socketPath(pipeStem(name), ".pipe");
    impl->socket = posix::listenSocket(impl->path, &impl->inode);
    // If this throws after listen succeeded, the Impl destructor still runs and removes the socket
    // file.
    impl->cancelFd = newCancelFd();
    PipeServer server;
    server.m_impl = std::move(impl);
    return server;
}

PipeConnection PipeServer::accept(uint32_t timeoutMs) {
    if (!m_impl) return {};
    const bool infinite = timeoutMs == kWaitInfinite;
    const uint64_t deadline = tickCountMs() + (infinite ? 0 : timeoutMs);
    while (true) {
        const int ready = posix::waitReady(m_impl->socket.get(), POLLIN, m_impl->cancelFd.get(), deadline, infinite);
        // Timeout, cancellation and wait errors all return an empty PipeConnection, so the caller
        // cannot tell them apart.
        if (ready <= 0) return {};
        // Accepted sockets are close-on-exec and non-blocking, as the MSG_DONTWAIT reads and
        // writes expect.
        UniqueFd fd(::accept4(m_impl->socket.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (!fd) {
            // ECONNABORTED means a client went away while it was queued. The loop keeps accepting
            // under the same deadline.
            if (errno == EAGAIN || errno == EINTR || errno == ECONNABORTED) continue;
            return {};
        }
        auto impl = std::make_unique<PipeConnection::Impl>();
        impl->peer = posix::peerPid(fd.get());
        impl->socket = std::move(fd);
        impl->cancelFd = newCancelFd();
        return PipeConnection(std::move(impl));
    }
}

void PipeServer::cancel() noexcept {
    if (m_impl) signalCancel(m_impl->cancelFd.get());
}

}  // namespace platform
