#pragma once

#include <string>
#include <string_view>

namespace tovask {

// The current local time as "%Y-%m-%d %H:%M:%S"; empty when the system cannot tell.
std::string localTimeStamp();

// Appends "<%Y-%m-%d %H:%M:%S local time> <text>\n" to "user-events.log" in
// the per-user folder. Never throws: a lost line is better than a failed caller.
void appendUserEvent(std::wstring_view text) noexcept;

}  // namespace tovask
