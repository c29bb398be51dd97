/*
 * Reads and sets this process's environment variables in UTF-8, converting to and from wide
 * strings.
 */
#include "platform/environment.h"

#include "platform/win32/win32_util.h"

namespace platform {

std::optional<std::string> environmentVariable(const char* name) {
    const std::wstring wname = win32::wide(name);
    ::SetLastError(ERROR_SUCCESS);
    // The last error is cleared first so a 0 result can be told apart: "not found" gives nullopt,
    // and any other 0 counts as an empty value.
    DWORD n = ::GetEnvironmentVariableW(wname.c_str(), nullptr, 0);
    if (n == 0) {
        if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return std::string();
    }
    // The first call returns the size including the terminator. The second returns the length
    // without it, so the resize drops the terminator.
    std::wstring value(n, L'\0');
    n = ::GetEnvironmentVariableW(wname.c_str(), value.data(), n);
    value.resize(n);
    return win32::narrow(value);
}

void setEnvironmentVariable(const char* name, const std::optional<std::string>& value) {
    const std::wstring wname = win32::wide(name);
    const std::wstring wvalue = value ? win32::wide(*value) : std::wstring();
    // A nullopt value passes null, which removes the variable.
    if (!::SetEnvironmentVariableW(wname.c_str(), value ? wvalue.c_str() : nullptr)) {
        throwLastError(std::string("SetEnvironmentVariable ") + name);
    }
}

}  // namespace platform
