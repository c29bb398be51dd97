#pragma once

// The user's local time zone.

#include <cstdint>
#include <optional>

namespace platform {

// Offset of local time from UTC, in seconds east of Greenwich, at the given
// instant (seconds since 1970-01-01 UTC); daylight saving time included.
// Thread-safe. nullopt when the instant cannot be converted.
std::optional<int32_t> localUtcOffsetSeconds(int64_t unixSeconds) noexcept;

}  // namespace platform
