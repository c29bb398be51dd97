/*
 * Returns the running process's id from getpid and its executable path, which it reads from the
 * /proc/self/exe link, throwing through throwErrno when that read fails.
 */
#include <unistd.h>

#include "platform/posix/posix_util.h"
#include "platform/process.h"

namespace platform {

uint32_t currentProcessId() noexcept {
    return static_cast<uint32_t>(::getpid());
}

std::filesystem::path modulePath() {
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) posix::throwErrno("GetModuleFileName", ec.value());
    return path;
}

}  // namespace platform
