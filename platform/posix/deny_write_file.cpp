/*
 * Opens the file read-only and keeps the descriptor, cast through intptr_t, in the opaque handle
 * until destruction closes it; open returns nullptr when the file cannot be opened.
 */
#include "platform/deny_write_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>

#include "platform/posix/posix_util.h"

namespace platform {

std::unique_ptr<DenyWriteFile> DenyWriteFile::open(const std::filesystem::path& path) {
    const int fd = posix::retryEintr([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); });
    if (fd < 0) return nullptr;
    return std::unique_ptr<DenyWriteFile>(new DenyWriteFile(reinterpret_cast<void*>(static_cast<intptr_t>(fd))));
}

DenyWriteFile::~DenyWriteFile() {
    ::close(static_cast<int>(reinterpret_cast<intptr_t>(handle_)));
}

}  // namespace platform
