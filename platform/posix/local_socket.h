#pragma once

// Unix-domain stream sockets in the object folder, shared by named pipes and
// activation. Paths are reached through /proc/self/fd/<folder> so a long
// folder path still fits the socket address.

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/posix/posix_util.h"

namespace platform::posix {

struct SocketPath {
    std::filesystem::path folderPath;
    UniqueFd folder;       // the namespace folder, held open while the address is used
    std::string fileName;  // "<stem><suffix>"
    std::string address;   // "/proc/self/fd/<folder>/<fileName>"
};

// Throws SystemError (kInvalidName when the name is empty or too long).
SocketPath socketPath(std::string_view stem, const char* suffix);

// A non-blocking, close-on-exec stream socket connected to the path;
// an invalid fd and errno on failure.
UniqueFd connectSocket(const SocketPath& path);

// Binds and listens, replacing a stale socket file. Throws SystemError
// (kPipeBusy when a live listener holds the name). `inode` receives the
// socket file's inode for removeSocketFile.
UniqueFd listenSocket(const SocketPath& path, uint64_t* inode);
// Removes the socket file if it is still the one we bound.
void removeSocketFile(const SocketPath& path, uint64_t inode) noexcept;

// SO_PEERCRED process id; 0 when unknown.
uint32_t peerPid(int fd) noexcept;

// Waits for `events` on fd or for the cancel fd; returns 1 ready, 0 timeout,
// -2 cancelled, -1 failure (errno). kWaitInfinite-style timeouts are accepted.
int waitReady(int fd, short events, int cancelFd, uint64_t deadlineMs, bool infinite);

}  // namespace platform::posix
