/*
 * Maps a process ID to its session ID, giving nothing when the lookup fails.
 */
#include "platform/process_session.h"

#include "platform/win32/win32_util.h"

namespace platform {

std::optional<uint32_t> processSessionId(uint32_t pid) noexcept {
    DWORD session = 0;
    if (!::ProcessIdToSessionId(pid, &session)) return std::nullopt;
    return session;
}

}  // namespace platform
