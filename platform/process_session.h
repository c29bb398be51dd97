#pragma once

// Which log-on session a process belongs to, so that a program only looks at
// the processes of the user sitting in front of it.

#include <cstdint>
#include <optional>

namespace platform {

// ProcessIdToSessionId. On Linux, where desktop sessions have no such number,
// the real user id that owns the process stands for its session.
// nullopt when the process does not exist or cannot be examined.
std::optional<uint32_t> processSessionId(uint32_t pid) noexcept;

}  // namespace platform
