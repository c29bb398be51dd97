/*
 * Resolves well-known folder paths on Windows, checking an override before asking the system.
 * knownFolder uses an override path when one is set, creating its directories and throwing unless
 * it is a directory afterwards. Otherwise systemFolder asks the shell, or GetTempPathW for Temp.
 * fixedDriveRoots lists the drive roots whose type is fixed.
 */
#include "platform/folders.h"

#include <windows.h>
// after windows.h, which they rely on
#include <knownfolders.h>
#include <shlobj.h>

#include "platform/common/folder_overrides.h"
#include "platform/environment.h"
#include "platform/strings.h"
#include "platform/win32/win32_util.h"

namespace platform {
namespace {

std::filesystem::path systemFolder(KnownFolder folder) {
    if (folder == KnownFolder::Temp) {
        wchar_t buffer[MAX_PATH + 1];
        // n is the length without the terminator, or the needed size when the buffer is too small.
        // So 0 means failure and n above MAX_PATH means too small.
        const DWORD n = ::GetTempPathW(MAX_PATH + 1, buffer);
        if (n == 0 || n > MAX_PATH) win32::throwCode("SHGetKnownFolderPath failed", ::GetLastError());
        // The temp path ends in a backslash, which parent_path drops: "C:\Temp\" becomes
        // "C:\Temp".
        return std::filesystem::path(std::wstring(buffer, n)).parent_path();
    }
    // Temp returned above, so the switch only picks among the shell folders.
    const KNOWNFOLDERID* id = &FOLDERID_LocalAppData;
    switch (folder) {
        case KnownFolder::LocalAppData:
            id = &FOLDERID_LocalAppData;
            break;
        case KnownFolder::RoamingAppData:
            id = &FOLDERID_RoamingAppData;
            break;
        case KnownFolder::ProgramFiles:
            id = &FOLDERID_ProgramFiles;
            break;
        case KnownFolder::ProgramFilesX86:
            id = &FOLDERID_ProgramFilesX86;
            break;
        case KnownFolder::Temp:
            break;
    }
    PWSTR path = nullptr;
    // KF_FLAG_CREATE makes a missing folder. The returned string is freed with CoTaskMemFree on
    // both paths.
    const HRESULT hr = ::SHGetKnownFolderPath(*id, KF_FLAG_CREATE, nullptr, &path);
    if (FAILED(hr)) {
        ::CoTaskMemFree(path);
        win32::throwCode("SHGetKnownFolderPath failed", static_cast<uint32_t>(hr));
    }
    std::filesystem::path result(path);
    ::CoTaskMemFree(path);
    return result;
}

}  // namespace

std::filesystem::path knownFolder(KnownFolder folder) {
    const auto overridden = detail::knownFolderOverride(folder);
    if (!overridden) return systemFolder(folder);
    const std::filesystem::path& path = *overridden;
    std::error_code ec;
    // The error_code overloads keep these calls from throwing; only the is_directory result
    // decides.
    std::filesystem::create_directories(path, ec);
    if (!std::filesystem::is_directory(path, ec)) win32::throwCode("SHGetKnownFolderPath failed", err::kPathNotFound);
    return path;
}

std::vector<std::filesystem::path> fixedDriveRoots() {
    std::vector<std::filesystem::path> roots;
    wchar_t buffer[512];
    // The buffer receives strings such as "C:\", each null-terminated, with an extra null ending
    // the list. If n exceeds the buffer it was too small, and an empty list is returned.
    const DWORD n = ::GetLogicalDriveStringsW(static_cast<DWORD>(std::size(buffer)), buffer);
    if (n == 0 || n > std::size(buffer)) return roots;
    for (const wchar_t* drive = buffer; *drive; drive += wcslen(drive) + 1) {
        if (::GetDriveTypeW(drive) == DRIVE_FIXED) roots.emplace_back(drive);
    }
    return roots;
}

}  // namespace platform
