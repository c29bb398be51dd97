/*
 * Converts between Unix milliseconds and calendar fields at a given UTC offset, parses ISO 8601
 * text, and renders ISO text or simple patterns. fromUnixMs is the only place that marks a value
 * valid; parseIso and the local-time constructors work out an instant and an offset and pass both
 * to it. unixMs reverses it by subtracting the stored offset. Each output method returns empty or
 * nullopt for an invalid value.
 */
#include "app/recording/naming/date_time.h"

#include <chrono>
#include <cstdio>

#include "platform/clock.h"
#include "platform/local_time.h"

namespace tovask::materials {
namespace {

using namespace std::chrono;

constexpr int64_t kMsPerDay = 86400000;
// An offset beyond ±14 hours makes fromUnixMs return an invalid value.
constexpr int32_t kMaxOffsetSeconds = 14 * 3600;

// Division rounding toward negative infinity, unlike C++ truncation: floorDiv(-1, 1000) is -1, not
// 0, so instants before 1970 fall on the previous day or second.
int64_t floorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// Reads exactly count ASCII digits; fails when the text is too short or any of those characters is
// not a digit.
bool digitsAt(std::string_view text, size_t pos, size_t count, int& value) {
    if (pos + count > text.size()) return false;
    value = 0;
    for (size_t i = 0; i < count; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

std::string twoDigits(int value) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02d", value);
    return buffer;
}

}  // namespace

DateTime DateTime::fromUnixMs(int64_t unixMs, int32_t utcOffsetSeconds) {
    DateTime result;
    if (utcOffsetSeconds < -kMaxOffsetSeconds || utcOffsetSeconds > kMaxOffsetSeconds) return result;
    // Shifts to local wall-clock milliseconds; the day count and the time of day are both taken
    // from this value.
    const int64_t local = unixMs + static_cast<int64_t>(utcOffsetSeconds) * 1000;
    const int64_t days = floorDiv(local, kMsPerDay);
    // msOfDay always lies in 0..86399999: for unixMs -1 at offset 0, days is -1 and msOfDay is
    // 86399999, giving 1969-12-31 23:59:59.999.
    const int64_t msOfDay = local - days * kMsPerDay;
    const year_month_day ymd{sys_days{std::chrono::days{days}}};
    // Limiting years to 1..9999 keeps the four-digit yyyy output exact.
    if (!ymd.ok() || static_cast<int>(ymd.year()) < 1 || static_cast<int>(ymd.year()) > 9999) return result;
    result.year = static_cast<int>(ymd.year());
    result.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    result.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    result.hour = static_cast<int>(msOfDay / 3600000);
    result.minute = static_cast<int>(msOfDay / 60000 % 60);
    result.second = static_cast<int>(msOfDay / 1000 % 60);
    result.millisecond = static_cast<int>(msOfDay % 1000);
    result.utcOffsetSeconds = utcOffsetSeconds;
    result.valid = true;
    return result;
}

DateTime DateTime::localFromUnixMs(int64_t unixMs) {
    // The offset is looked up at the instant itself, floored to whole seconds.
    const auto offset = platform::localUtcOffsetSeconds(floorDiv(unixMs, 1000));
    if (!offset) return {};
    return fromUnixMs(unixMs, *offset);
}

DateTime DateTime::currentLocal() {
    return localFromUnixMs(platform::wallClockMs());
}

DateTime DateTime::parseIso(std::string_view text) {
    DateTime t;
    size_t pos = 0;
    auto expect = [&](char c) {
        if (pos >= text.size() || text[pos] != c) return false;
        ++pos;
        return true;
    };
    if (!digitsAt(text, 0, 4, t.year)) return {};
    pos = 4;
    if (!expect('-') || !digitsAt(text, pos, 2, t.month)) return {};
    pos += 2;
    if (!expect('-') || !digitsAt(text, pos, 2, t.day)) return {};
    pos += 2;
    if (!expect('T') || !digitsAt(text, pos, 2, t.hour)) return {};
    pos += 2;
    if (!expect(':') || !digitsAt(text, pos, 2, t.minute)) return {};
    pos += 2;
    if (!expect(':') || !digitsAt(text, pos, 2, t.second)) return {};
    pos += 2;
    // Either decimal separator is accepted. The first three digits give milliseconds, and later
    // digits add nothing because scale reaches zero: .1234 gives 123 and .5 gives 500.
    if (pos < text.size() && (text[pos] == '.' || text[pos] == ',')) {
        ++pos;
        int scale = 100;
        size_t count = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            t.millisecond += (text[pos] - '0') * scale;
            scale /= 10;
            ++pos;
            ++count;
        }
        if (count == 0) return {};
    }
    std::optional<int32_t> offset;
    if (pos < text.size()) {
        if (text[pos] == 'Z' && pos + 1 == text.size()) {
            offset = 0;
        } else if ((text[pos] == '+' || text[pos] == '-') && pos + 6 == text.size() && text[pos + 3] == ':') {
            int hours = 0;
            int minutes = 0;
            if (!digitsAt(text, pos + 1, 2, hours) || !digitsAt(text, pos + 4, 2, minutes) || minutes > 59) return {};
            offset = (hours * 3600 + minutes * 60) * (text[pos] == '-' ? -1 : 1);
        } else {
            return {};
        }
    }
    const year_month_day ymd{std::chrono::year{t.year}, std::chrono::month{static_cast<unsigned>(t.month)},
                             std::chrono::day{static_cast<unsigned>(t.day)}};
    // ymd.ok() rejects dates such as February 30; a second of 60 is refused.
    if (!ymd.ok() || t.hour > 23 || t.minute > 59 || t.second > 59) return {};
    // wall reads the given fields as if they were UTC; subtracting the offset turns that into the
    // instant.
    const int64_t wall = static_cast<int64_t>(sys_days{ymd}.time_since_epoch().count()) * kMsPerDay +
                         ((t.hour * 60 + t.minute) * 60 + t.second) * 1000LL + t.millisecond;
    if (offset) return fromUnixMs(wall - *offset * 1000LL, *offset);
    // Local wall time: take the offset valid around that time, then settle it
    // at the instant it gives.
    const auto first = platform::localUtcOffsetSeconds(floorDiv(wall, 1000));
    if (!first) return {};
    const auto second = platform::localUtcOffsetSeconds(floorDiv(wall - *first * 1000LL, 1000));
    if (!second) return {};
    return fromUnixMs(wall - *second * 1000LL, *second);
}

std::optional<int64_t> DateTime::unixMs() const {
    if (!valid) return std::nullopt;
    const year_month_day ymd{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                             std::chrono::day{static_cast<unsigned>(day)}};
    if (!ymd.ok()) return std::nullopt;
    // Inverse of fromUnixMs: the fields read as if UTC, minus the stored offset.
    return static_cast<int64_t>(sys_days{ymd}.time_since_epoch().count()) * kMsPerDay +
           ((hour * 60 + minute) * 60 + second) * 1000LL + millisecond - utcOffsetSeconds * 1000LL;
}

std::string DateTime::isoText() const {
    if (!valid) return {};
    // Example: -19800 seconds gives a magnitude of 19800 and renders as -05:30.
    const int32_t magnitude = utcOffsetSeconds < 0 ? -utcOffsetSeconds : utcOffsetSeconds;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%c%02d:%02d", year, month, day, hour,
                  minute, second, millisecond, utcOffsetSeconds < 0 ? '-' : '+', magnitude / 3600, magnitude / 60 % 60);
    return buffer;
}

std::string DateTime::format(std::string_view pattern) const {
    if (!valid) return {};
    std::string out;
    for (size_t i = 0; i < pattern.size();) {
        const std::string_view rest = pattern.substr(i);
        // Tokens are matched case-sensitively, so MM is the month and mm the minute; a shorter run
        // such as yy is copied as literal characters. yyyyMMdd renders as 20261002.
        if (rest.starts_with("yyyy")) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "%04d", year);
            out += buffer;
            i += 4;
        } else if (rest.starts_with("zzz")) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "%03d", millisecond);
            out += buffer;
            i += 3;
        } else if (rest.starts_with("MM")) {
            out += twoDigits(month), i += 2;
        } else if (rest.starts_with("dd")) {
            out += twoDigits(day), i += 2;
        } else if (rest.starts_with("HH")) {
            out += twoDigits(hour), i += 2;
        } else if (rest.starts_with("mm")) {
            out += twoDigits(minute), i += 2;
        } else if (rest.starts_with("ss")) {
            out += twoDigits(second), i += 2;
        } else {
            out += pattern[i++];
        }
    }
    return out;
}

}  // namespace tovask::materials
