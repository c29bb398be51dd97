/*
 * Returns the local time zone's offset from UTC in seconds at a Unix time, using localtime_r, or
 * nullopt when the conversion fails.
 */
#include "platform/local_time.h"

#include <ctime>

namespace platform {

std::optional<int32_t> localUtcOffsetSeconds(int64_t unixSeconds) noexcept {
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    if (::localtime_r(&t, &local) == nullptr) return std::nullopt;
    return static_cast<int32_t>(local.tm_gmtoff);
}

}  // namespace platform
