/*
 * Lets one process ask another to come forward over a local stream socket named from the escaped
 * object name plus ".activate". A listener thread accepts one client at a time, expects the
 * request byte within kExchangeMs, sends the acknowledgement and then calls onActivate.
 * postActivation is the client side and reports true only when the acknowledgement arrives.
 */
#include "platform/activation.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "platform/clock.h"
#include "platform/common/foreground_grant.h"
#include "platform/posix/local_socket.h"
#include "platform/posix/object_store.h"

namespace platform {
namespace {

using posix::UniqueFd;

constexpr unsigned char kRequest = 'A';
constexpr unsigned char kAck = 'K';
constexpr uint32_t kExchangeMs = 5000;

// One byte within the time limit; false otherwise.
bool readByte(int fd, unsigned char expected, uint32_t timeoutMs) {
    // The deadline is fixed once, so retries after EAGAIN or EINTR share one limit; a closed peer
    // or a different byte gives false.
    const uint64_t deadline = tickCountMs() + timeoutMs;
    while (true) {
        if (posix::waitReady(fd, POLLIN, -1, deadline, false) != 1) return false;
        unsigned char byte = 0;
        const ssize_t n = ::recv(fd, &byte, 1, MSG_DONTWAIT);
        if (n == 1) return byte == expected;
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        return false;
    }
}

bool sendByte(int fd, unsigned char byte) {
    // MSG_NOSIGNAL makes a closed peer fail the send instead of raising SIGPIPE.
    return ::send(fd, &byte, 1, MSG_DONTWAIT | MSG_NOSIGNAL) == 1;
}

}  // namespace

struct ActivationListener::Impl {
    posix::SocketPath path;
    UniqueFd socket;
    UniqueFd stopFd;
    uint64_t inode = 0;
    std::function<void()> onActivate;
    std::thread thread;

    void run() {
        while (true) {
            const int ready = posix::waitReady(socket.get(), POLLIN, stopFd.get(), 0, true);
            if (ready == -2 || ready < 0) return;
            UniqueFd client(::accept4(socket.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
            if (!client) continue;
            if (!readByte(client.get(), kRequest, kExchangeMs)) continue;
            // The acknowledgement is sent and the client closed before onActivate runs, so the
            // sender never waits for the callback.
            sendByte(client.get(), kAck);
            client.reset();
            if (onActivate) onActivate();
        }
    }

    ~Impl() {
        // Order matters: the eventfd write wakes run(), the join keeps the thread off the members
        // before they are destroyed, and only then is the socket file removed.
        const uint64_t one = 1;
        [[maybe_unused]] const auto n = ::write(stopFd.get(), &one, sizeof one);
        if (thread.joinable()) thread.join();
        posix::removeSocketFile(path, inode);
    }
};

void deleteBackendImpl(ActivationListener::Impl* impl) noexcept {
    delete impl;
}

ActivationListener ActivationListener::listen(std::string_view name, std::function<void()> onActivate) {
    auto impl = std::make_unique<Impl>();
    impl->path = posix::socketPath(posix::escapeObjectName(name), ".activate");
    impl->stopFd.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!impl->stopFd) throwLastError("eventfd");
    impl->socket = posix::listenSocket(impl->path, &impl->inode);
    impl->onActivate = std::move(onActivate);
    impl->thread = std::thread([p = impl.get()] { p->run(); });
    ActivationListener listener;
    listener.m_impl = std::move(impl);
    return listener;
}

bool postActivation(std::string_view name) {
    try {
        const auto path = posix::socketPath(posix::escapeObjectName(name), ".activate");
        UniqueFd fd = posix::connectSocket(path);
        if (!fd) return false;
        // This deadline covers only becoming writable; readByte starts its own kExchangeMs, so the
        // whole exchange can take about twice that.
        const uint64_t deadline = tickCountMs() + kExchangeMs;
        if (posix::waitReady(fd.get(), POLLOUT, -1, deadline, false) != 1) return false;
        // Nothing holds a window back here; the grant only keeps the contract.
        if (const uint32_t listener = posix::peerPid(fd.get()); listener != 0) detail::reportForegroundGrant(listener);
        if (!sendByte(fd.get(), kRequest)) return false;
        return readByte(fd.get(), kAck, kExchangeMs);
    } catch (const SystemError&) {
        return false;
    }
}

}  // namespace platform
