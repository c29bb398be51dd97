/*
 * Manages a start-at-logon entry as a string value under the current user's Run key. setLogonStart
 * writes the command line that logonStartCommand builds. readLogonStart and removeLogonStart reach
 * the same value by entry name through the shared registry helpers.
 */
#include "platform/logon_start.h"

#include <windows.h>

#include <string>

#include "platform/registry.h"
#include "platform/strings.h"
#include "platform/win32/win32_util.h"

namespace platform {
namespace {

// Relative to HKEY_CURRENT_USER.
constexpr char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

}  // namespace

std::string logonStartCommand(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
    // The path always quoted, the switches bare: "<path>" --hidden.
    std::string line = quoteArgument(pathToUtf8(program));
    if (!arguments.empty()) line += " " + joinArgumentsWhereNeeded(arguments);
    return line;
}

void setLogonStart(std::string_view entryName, const std::filesystem::path& program,
                   const std::vector<std::string>& arguments) {
    HKEY key = nullptr;
    // Creates the Run key if it is missing, asking only for the right to set values. Failure
    // throws LogonStartPlaceError with the status.
    LSTATUS rc = ::RegCreateKeyExW(HKEY_CURRENT_USER, win32::wide(kRunKey).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                   KEY_SET_VALUE, nullptr, &key, nullptr);
    if (rc != ERROR_SUCCESS) {
        throw LogonStartPlaceError("RegCreateKeyEx: " + std::to_string(rc), static_cast<uint32_t>(rc));
    }
    const std::wstring data = win32::wide(logonStartCommand(program, arguments));
    // REG_SZ takes its length in bytes including the terminating null, hence size + 1 wide
    // characters. The key is closed before the status is checked, so the throw does not leak it.
    rc = ::RegSetValueExW(key, win32::wide(entryName).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                          static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(key);
    if (rc != ERROR_SUCCESS) win32::throwCode("RegSetValueEx", static_cast<uint32_t>(rc));
}

bool removeLogonStart(std::string_view entryName) {
    return deleteRegistryValue(RegistryHive::CurrentUser, kRunKey, entryName);
}

std::optional<std::string> readLogonStart(std::string_view entryName) {
    const auto value = readRegistryValue(RegistryHive::CurrentUser, kRunKey, entryName);
    if (!value) return std::nullopt;
    // Only a plain string is our entry; an expandable one reads as none.
    if (auto* text = std::get_if<std::string>(&*value)) return *text;
    return std::nullopt;
}

// No entry file exists on this platform; the path is empty.
std::filesystem::path logonStartEntryPath(std::string_view) {
    return {};
}

}  // namespace platform
