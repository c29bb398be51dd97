/*
 * Converts text between UTF-8 and UTF-16 for the wide Win32 calls, reads and writes process
 * environment variables, and builds kernel object and pipe names that carry a test namespace. The
 * naming helpers read the namespace through environmentVariable on every call, so names follow the
 * variable's current value. Failing system calls become SystemError exceptions that carry the
 * numeric code.
 */
#include <algorithm>

#include "platform/kernel_objects.h"
#include "platform/strings.h"
#include "platform/win32/win32_util.h"

namespace platform {

namespace win32 {

// Works in two passes: the first call, with a null buffer, returns the UTF-16 unit count, and the
// second fills a string of exactly that size. Empty input returns early, so the API is never
// called with a length of 0.
std::wstring wide(std::string_view text) {
    if (text.empty()) return {};
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

// Uses the same two passes as wide: a size query first, then a fill into a buffer of that many
// UTF-8 bytes.
std::string narrow(std::wstring_view text) {
    if (text.empty()) return {};
    const int n =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

[[noreturn]] void throwCode(const std::string& context, uint32_t code) {
    // The message is the context, a colon and the decimal code: context "OpenEvent" with code 2
    // gives "OpenEvent: 2".
    throw SystemError(context + ": " + std::to_string(code), code);
}

namespace {

// Inserts "<namespace>." after `prefix` when a test namespace is set.
std::wstring scoped(std::string_view name, std::initializer_list<std::string_view> prefixes) {
    const auto ns = environmentVariable("VANTREL_OBJECT_NAMESPACE");
    // With no namespace (unset or empty) or an empty name, the name is only converted to UTF-16.
    if (!ns || ns->empty() || name.empty()) return wide(name);
    std::size_t keep = 0;
    for (std::string_view prefix : prefixes) {
        // Prefixes match ignoring ASCII case, and the first match wins, keeping its original
        // spelling. If none matches, keep stays 0 and the namespace goes in front of the whole
        // name.
        if (name.size() >= prefix.size() && equalsIgnoreAsciiCase(name.substr(0, prefix.size()), prefix)) {
            keep = prefix.size();
            break;
        }
    }
    // With namespace "t1", "Local\Evt" becomes "Local\t1.Evt" and "Evt" becomes "t1.Evt".
    return wide(std::string(name.substr(0, keep)) + *ns + "." + std::string(name.substr(keep)));
}

}  // namespace

std::wstring scopedObjectName(std::string_view name) {
    return scoped(name, {"Local\\", "Global\\"});
}

std::wstring scopedPipeName(std::string_view name) {
    static constexpr std::string_view kPrefix = "\\\\.\\pipe\\";
    // A name without the pipe prefix gets it first, so "svc" with namespace "t1" becomes
    // "\\.\pipe\t1.svc".
    if (name.size() < kPrefix.size() || !equalsIgnoreAsciiCase(name.substr(0, kPrefix.size()), kPrefix)) {
        return scoped(std::string(kPrefix) + std::string(name), {kPrefix});
    }
    return scoped(name, {kPrefix});
}

uint64_t fileTimeValue(const FILETIME& ft) noexcept {
    // Joins the two 32-bit halves into one count of 100 ns ticks.
    return (uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

}  // namespace win32

uint32_t lastError() noexcept {
    return ::GetLastError();
}

[[noreturn]] void throwLastError(const std::string& context) {
    win32::throwCode(context, ::GetLastError());
}

std::optional<std::string> environmentVariable(const char* name) {
    const std::wstring wname = win32::wide(name);
    ::SetLastError(ERROR_SUCCESS);
    // The error is cleared first so that the code read after a 0 result comes from this call. A 0
    // with ERROR_ENVVAR_NOT_FOUND means the variable is unset; any other 0 gives an empty string.
    DWORD n = ::GetEnvironmentVariableW(wname.c_str(), nullptr, 0);
    if (n == 0) {
        if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return std::string();
    }
    std::wstring value(n, L'\0');
    // The size query counted the terminating null, while this call returns the length without it,
    // so the resize drops the null.
    n = ::GetEnvironmentVariableW(wname.c_str(), value.data(), n);
    value.resize(n);
    return win32::narrow(value);
}

void setEnvironmentVariable(const char* name, const std::optional<std::string>& value) {
    const std::wstring wname = win32::wide(name);
    const std::wstring wvalue = value ? win32::wide(*value) : std::wstring();
    // A nullopt value passes null, which deletes the variable. A failure throws with the
    // variable's name in the message.
    if (!::SetEnvironmentVariableW(wname.c_str(), value ? wvalue.c_str() : nullptr)) {
        throwLastError(std::string("SetEnvironmentVariable ") + name);
    }
}

std::string objectNamespace() {
    auto ns = environmentVariable("VANTREL_OBJECT_NAMESPACE");
    // An unset or empty variable falls back to "default".
    return ns && !ns->empty() ? *ns : "default";
}

std::filesystem::path runtimeObjectDirectory() {
    return {};
}

}  // namespace platform
