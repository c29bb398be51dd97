/*
 * Opens a file with its associated program through the shell, passing the arguments as one
 * parameter string.
 */
#include "platform/shell_open.h"

#include <windows.h>
// shellapi.h needs windows.h first.
#include <shellapi.h>

#include <cstdint>

#include "platform/strings.h"
#include "platform/win32/win32_util.h"

namespace platform {

bool shellOpen(const std::filesystem::path& file, const std::vector<std::string>& arguments) {
    const std::wstring wideParameters = win32::wide(joinArgumentsWhereNeeded(arguments));
    const HINSTANCE result =
        ::ShellExecuteW(nullptr, L"open", file.c_str(), wideParameters.c_str(), nullptr, SW_SHOWNORMAL);
    // ShellExecuteW returns a value above 32 on success and an error code otherwise.
    return reinterpret_cast<intptr_t>(result) > 32;
}

}  // namespace platform
