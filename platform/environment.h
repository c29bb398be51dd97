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

// A switch tests set through the environment (an object namespace, folder
// overrides, a refused elevation, ...): the variable's value in a build with
// test switches (the VANTREL_TEST_SWITCHES option), none in a release build,
// so a product never acts on them.
std::optional<std::string> testSwitch(const char* name);

}  // namespace platform
