/*
 * Finds the local zone's UTC offset at a given Unix time. The time becomes a FILETIME and then a
 * SYSTEMTIME, is shifted by the zone rules for its year, and the local and UTC tick counts are
 * subtracted.
 */
#include "platform/local_time.h"

#include "platform/clock.h"
#include "platform/win32/win32_util.h"

namespace platform {

std::optional<int32_t> localUtcOffsetSeconds(int64_t unixSeconds) noexcept {
    // -11644473600 is the number of seconds from 1601 to 1970; an earlier time would wrap the
    // unsigned tick value.
    if (unixSeconds < -11644473600LL) return std::nullopt;  // before 1601
    // FILETIME counts 100 ns ticks, 10^7 per second, so unixSeconds 0 gives exactly
    // kFileTimeUnixEpoch.
    const uint64_t value = kFileTimeUnixEpoch + static_cast<uint64_t>(unixSeconds) * 10000000ull;
    FILETIME utc{static_cast<DWORD>(value), static_cast<DWORD>(value >> 32)};
    SYSTEMTIME utcTime, localTime;
    if (!::FileTimeToSystemTime(&utc, &utcTime)) return std::nullopt;
    // The current zone's rules for that year, as SystemTimeToTzSpecificLocalTimeEx
    // would use them; Wine 8 has only this pair.
    TIME_ZONE_INFORMATION zone;
    if (!::GetTimeZoneInformationForYear(utcTime.wYear, nullptr, &zone)) return std::nullopt;
    if (!::SystemTimeToTzSpecificLocalTime(&zone, &utcTime, &localTime)) return std::nullopt;
    FILETIME local;
    if (!::SystemTimeToFileTime(&localTime, &local)) return std::nullopt;
    const int64_t diff = static_cast<int64_t>(win32::fileTimeValue(local)) - static_cast<int64_t>(value);
    // Ticks divided by 10^7, truncated toward zero; a zone one hour ahead gives 36000000000 ticks,
    // which is 3600.
    return static_cast<int32_t>(diff / 10000000);
}

}  // namespace platform
