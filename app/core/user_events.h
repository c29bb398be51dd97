#pragma once

#include <string_view>

namespace tovask {

// Appends "<%Y-%m-%d %H:%M:%S local time> <text>\n" to "user-events.log" in
// the per-user folder. Never throws: a lost line is better than a failed caller.
void appendUserEvent(std::wstring_view text) noexcept;

}  // namespace tovask
