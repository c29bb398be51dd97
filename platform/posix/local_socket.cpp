/*
 * Creates, connects, listens on and cleans up Unix-domain stream sockets whose files live in the
 * runtime object folder. socketPath opens that folder and builds an address through its
 * /proc/self/fd entry. The SocketPath must stay alive while the address is used, because the
 * address names its open folder descriptor. listenSocket replaces stale socket files under the
 * folder's namespace lock and records the socket file's inode. removeSocketFile uses that inode to
 * delete only the file that was bound. waitReady polls a socket together with an optional cancel
 * descriptor.
 */
#include "platform/posix/local_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>

#include "platform/clock.h"
#include "platform/kernel_objects.h"
#include "platform/posix/object_store.h"

namespace platform::posix {
namespace {

sockaddr_un addressOf(const SocketPath& path, socklen_t* length) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::copy(path.address.begin(), path.address.end(), addr.sun_path);
    *length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.address.size() + 1);
    return addr;
}

UniqueFd newSocket() {
    // Non-blocking, so connecting to a listener with a full backlog returns EAGAIN instead of
    // blocking.
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd) throwLastError("socket");
    return fd;
}

}  // namespace

SocketPath socketPath(std::string_view stem, const char* suffix) {
    SocketPath path;
    path.folderPath = runtimeObjectDirectory();
    // An O_PATH descriptor is enough to name the folder in /proc/self/fd paths. It also keeps this
    // exact folder in use even if the path is replaced.
    path.folder.reset(::open(path.folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!path.folder) throwLastError("runtime folder");
    path.fileName = std::string(stem) + suffix;
    path.address = "/proc/self/fd/" + std::to_string(path.folder.get()) + "/" + path.fileName;
    // The check runs after the address is built, because the folder descriptor number affects its
    // length.
    if (stem.empty() || path.address.size() >= sizeof(sockaddr_un::sun_path)) throwCode("pipe name", err::kInvalidName);
    return path;
}

UniqueFd connectSocket(const SocketPath& path) {
    UniqueFd fd = newSocket();
    socklen_t length = 0;
    const sockaddr_un addr = addressOf(path, &length);
    if (retryEintr([&] { return ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&addr), length); }) != 0) {
        return UniqueFd();
    }
    return fd;
}

UniqueFd listenSocket(const SocketPath& path, uint64_t* inode) {
    NamespaceLock lock(path.folderPath);  // two servers replacing the same stale file take turns
    socklen_t length = 0;
    const sockaddr_un addr = addressOf(path, &length);
    UniqueFd fd = newSocket();
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&addr), length) != 0) {
        if (errno != EADDRINUSE) throwLastError("bind " + path.fileName);
        // Someone's file: a live listener keeps the name, a dead one's file is replaced.
        UniqueFd probe = connectSocket(path);
        // A connection, or EAGAIN from a full backlog, proves a live listener still owns the name.
        if (probe || errno == EAGAIN) throwCode("pipe in use: " + path.fileName, err::kPipeBusy);
        struct stat st {};
        // Only a socket file is deleted. Any other kind of file under the name is refused, and a
        // symlink is not followed.
        if (::fstatat(path.folder.get(), path.fileName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            !S_ISSOCK(st.st_mode)) {
            throwCode("not a socket: " + path.fileName, err::kAccessDenied);
        }
        ::unlinkat(path.folder.get(), path.fileName.c_str(), 0);
        if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&addr), length) != 0) {
            throwLastError("bind " + path.fileName);
        }
    }
    if (::listen(fd.get(), SOMAXCONN) != 0) throwLastError("listen " + path.fileName);
    struct stat st {};
    *inode = ::fstatat(path.folder.get(), path.fileName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? st.st_ino : 0;
    return fd;
}

void removeSocketFile(const SocketPath& path, uint64_t inode) noexcept {
    try {
        NamespaceLock lock(path.folderPath);
        struct stat st {};
        // Another server may have replaced the file since it was bound. Comparing inodes leaves
        // that newer file alone.
        if (::fstatat(path.folder.get(), path.fileName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_ino == inode) {
            ::unlinkat(path.folder.get(), path.fileName.c_str(), 0);
        }
    } catch (...) {
    }
}

uint32_t peerPid(int fd) noexcept {
    ucred cred{};
    socklen_t size = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0) return 0;
    return static_cast<uint32_t>(cred.pid);
}

int waitReady(int fd, short events, int cancelFd, uint64_t deadlineMs, bool infinite) {
    while (true) {
        pollfd fds[2] = {{fd, events, 0}, {cancelFd, POLLIN, 0}};
        int timeout = -1;
        if (!infinite) {
            const uint64_t now = tickCountMs();
            // The remaining time is capped at 2^30 ms so it fits poll's int timeout. An expired
            // deadline polls once with 0.
            timeout = now >= deadlineMs ? 0 : static_cast<int>(std::min<uint64_t>(deadlineMs - now, 1u << 30));
        }
        const int n = ::poll(fds, cancelFd >= 0 ? 2 : 1, timeout);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        // The cancel descriptor is checked first, so a cancellation wins even when the socket is
        // ready at the same time.
        if (cancelFd >= 0 && (fds[1].revents & POLLIN)) return -2;
        if (n == 0) return 0;
        return 1;  // readiness, hang-up or error: the caller's next call tells which
    }
}

}  // namespace platform::posix
