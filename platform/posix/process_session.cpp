#include "platform/process_session.h"

#include <sys/stat.h>

#include <string>

namespace platform {

std::optional<uint32_t> processSessionId(uint32_t pid) noexcept {
    // The owner of /proc/<pid> is the process's real user id.
    const std::string dir = "/proc/" + std::to_string(pid);
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0) return std::nullopt;
    return static_cast<uint32_t>(st.st_uid);
}

}  // namespace platform
