/*
 * Implements the helpers the Win32 backend files share. Strings cross between UTF-8 and the UTF-16
 * of the W functions. Object and pipe names gain a test namespace read through testSwitch on each
 * call. Window handles are accepted only when they belong to this process. Raw wait results are
 * turned into the platform's WaitStatus.
 */
#include "platform/win32/win32_util.h"

#include <algorithm>

#include "platform/environment.h"
#include "platform/kernel_objects.h"
#include "platform/strings.h"

namespace platform {

namespace win32 {

// Works in two passes: a size query with a null buffer, then a fill of exactly that many UTF-16
// units. Empty input never reaches the API.
std::wstring wide(std::string_view text) {
    if (text.empty()) return {};
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

// Uses the same two passes, counting UTF-8 bytes.
std::string narrow(std::wstring_view text) {
    if (text.empty()) return {};
    const int n =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

namespace {

// Inserts "<namespace>." after `prefix` when a test namespace is set.
std::wstring scoped(std::string_view name, std::initializer_list<std::string_view> prefixes) {
    // Read through testSwitch on each call, so a later change to the setting changes later names.
    const auto ns = testSwitch("VANTREL_OBJECT_NAMESPACE");
    if (!ns || ns->empty() || name.empty()) return wide(name);
    std::size_t keep = 0;
    for (std::string_view prefix : prefixes) {
        // Prefixes match ignoring ASCII case, and the first match wins. If none matches, the
        // namespace goes in front of the whole name.
        if (name.size() >= prefix.size() && equalsIgnoreAsciiCase(name.substr(0, prefix.size()), prefix)) {
            keep = prefix.size();
            break;
        }
    }
    // With namespace "t1", "Global\Map" becomes "Global\t1.Map".
    return wide(std::string(name.substr(0, keep)) + *ns + "." + std::string(name.substr(keep)));
}

}  // namespace

std::wstring scopedObjectName(std::string_view name) {
    return scoped(name, {"Local\\", "Global\\"});
}

std::wstring scopedPipeName(std::string_view name) {
    static constexpr std::string_view kPrefix = "\\\\.\\pipe\\";
    // A bare name gets the pipe prefix first: "svc" with namespace "t1" becomes "\\.\pipe\t1.svc".
    if (name.size() < kPrefix.size() || !equalsIgnoreAsciiCase(name.substr(0, kPrefix.size()), kPrefix)) {
        return scoped(std::string(kPrefix) + std::string(name), {kPrefix});
    }
    return scoped(name, {kPrefix});
}

uint64_t fileTimeValue(const FILETIME& ft) noexcept {
    return (uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

// Null, a handle that GetWindowThreadProcessId rejects, and a window owned by another process all
// give null.
HWND ownWindow(const void* handle) noexcept {
    const auto window = static_cast<HWND>(const_cast<void*>(handle));
    DWORD process = 0;
    if (!window || !::GetWindowThreadProcessId(window, &process) || process != ::GetCurrentProcessId()) return nullptr;
    return window;
}

WaitStatus waitStatusOf(DWORD rc) noexcept {
    // Only the single-object codes are mapped; any other value, WAIT_FAILED included, gives
    // Failed.
    switch (rc) {
        case WAIT_OBJECT_0:
            return WaitStatus::Signaled;
        case WAIT_ABANDONED:
            return WaitStatus::Abandoned;
        case WAIT_TIMEOUT:
            return WaitStatus::Timeout;
        default:
            return WaitStatus::Failed;
    }
}

WaitStatus waitOn(HANDLE h, uint32_t timeoutMs) noexcept {
    // The error is set so that a caller reading the last error sees why the wait failed.
    if (!h) {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return WaitStatus::Failed;
    }
    return waitStatusOf(::WaitForSingleObject(h, timeoutMs));
}

}  // namespace win32

}  // namespace platform
