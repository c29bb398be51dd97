#pragma once

// The process environment, in UTF-8 (GetEnvironmentVariableW and
// SetEnvironmentVariableW on Windows).

#include <optional>
#include <string>

namespace platform {

// None when the variable is not set; an empty text when it is set empty.
std::optional<std::string> environmentVariable(const char* name);
// Sets the variable, or removes it for none. Throws SystemError.
void setEnvironmentVariable(const char* name, const std::optional<std::string>& value);

}  // namespace platform
