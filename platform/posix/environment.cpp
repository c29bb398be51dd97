/*
 * Reads and writes process environment variables through getenv, setenv and unsetenv.
 */
#include "platform/environment.h"

#include <cstdlib>

#include "platform/errors.h"

namespace platform {

std::optional<std::string> environmentVariable(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

void setEnvironmentVariable(const char* name, const std::optional<std::string>& value) {
    // nullopt removes the variable; otherwise an existing value is overwritten. A failure of
    // either call throws with "setenv <name>" as context.
    const int rc = value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
    if (rc != 0) throwLastError(std::string("setenv ") + name);
}

}  // namespace platform
