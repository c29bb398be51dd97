#pragma once

// A calendar date and wall-clock time together with the UTC offset it was
// taken in. Names are written in the offset the value carries, so a time read
// back from a journal renders exactly as it did when it was recorded.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovask::materials {

struct DateTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    int32_t utcOffsetSeconds = 0;  // east of Greenwich
    bool valid = false;

    // The instant `unixMs` (milliseconds since 1970-01-01 UTC) seen at `utcOffsetSeconds`.
    static DateTime fromUnixMs(int64_t unixMs, int32_t utcOffsetSeconds);
    // The instant in the user's local time zone.
    static DateTime localFromUnixMs(int64_t unixMs);
    static DateTime currentLocal();
    // "2026-10-02T22:01:22.123+08:00"; the fraction is optional, "Z" means UTC
    // and a text without offset is local time. Anything else is invalid.
    static DateTime parseIso(std::string_view text);

    // Milliseconds since 1970-01-01 UTC; nullopt when invalid.
    std::optional<int64_t> unixMs() const;
    // "yyyy-MM-ddTHH:mm:ss.zzz+hh:mm"; empty when invalid.
    std::string isoText() const;
    // Replaces yyyy, MM, dd, HH, mm, ss and zzz; every other character is kept.
    // Empty when invalid.
    std::string format(std::string_view pattern) const;
};

}  // namespace tovask::materials
