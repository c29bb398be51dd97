#pragma once

// Paths and user texts are wide strings; file contents, JSON and exception
// texts are UTF-8. The functions here are the only crossing between them.

#include <string>
#include <string_view>
#include <vector>

namespace tovask {

// Invalid UTF-8 does not fail: it becomes the text "Invalid UTF-8", because
// the result is mostly an exception text about to be shown to the user.
std::wstring utf8ToWide(std::string_view text);
// Throws std::runtime_error("UTF-8 conversion failed") for malformed input.
std::string wideToUtf8(std::wstring_view text);
// A command line's arguments, each as above.
std::vector<std::string> wideToUtf8(const std::vector<std::wstring>& texts);

}  // namespace tovask
