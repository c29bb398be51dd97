/*
 * Formats the current local time from the system clock plus the platform's UTC offset for that
 * instant. It appends timestamped lines to a per-user log and swallows every failure, so logging
 * cannot break a caller.
 */
#include "app/core/user_events.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/core/app_paths.h"
#include "app/core/text.h"
#include "platform/files.h"
#include "platform/local_time.h"

namespace tovask {

std::string localTimeStamp() {
    using namespace std::chrono;
    const int64_t nowSeconds = floor<seconds>(system_clock::now().time_since_epoch()).count();
    const auto offset = platform::localUtcOffsetSeconds(nowSeconds);
    // With no offset the time zone is unknown; the empty stamp makes the log line begin with a
    // lone blank.
    if (!offset) return {};
    // Adding the offset to the UTC seconds and reading the sum as sys_seconds gives local calendar
    // fields; e.g. 23:30 UTC with offset 3600 becomes 00:30 of the next day.
    const sys_seconds local{seconds{nowSeconds + *offset}};
    const auto day = floor<days>(local);
    const year_month_day date{day};
    const hh_mm_ss time{local - day};
    char buffer[32] = {};
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return buffer;
}

void appendUserEvent(std::wstring_view text) noexcept {
    try {
        const auto folder = appDataDirectory();
        std::filesystem::create_directories(folder);
        // Convert first: a text that cannot be converted writes nothing at all.
        std::string line = localTimeStamp();
        line.push_back(' ');
        line += wideToUtf8(text);
        line.push_back('\n');
        // Several processes log at once: one append-only write per line.
        platform::AppendFile::open(userEventLogPath()).append(line);
    } catch (...) {
    }
}

}  // namespace tovask
