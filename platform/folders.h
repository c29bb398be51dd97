#pragma once

// Known folders. Tests point each one at a temporary folder through the
// environment variable named beside it; these overrides work on every system.

#include <filesystem>
#include <vector>

namespace platform {

enum class KnownFolder {
    LocalAppData,     // VANTREL_LOCAL_APPDATA;   Linux default $XDG_DATA_HOME or ~/.local/share
    RoamingAppData,   // VANTREL_ROAMING_APPDATA; Linux default $XDG_CONFIG_HOME or ~/.config
    ProgramFiles,     // VANTREL_PROGRAM_FILES;   Linux default /opt
    ProgramFilesX86,  // VANTREL_PROGRAM_FILES_X86; Linux default /opt
    Temp,             // VANTREL_TEMP;            the system temporary folder
};

// SHGetKnownFolderPath with KF_FLAG_CREATE; throws SystemError("SHGetKnownFolderPath failed").
std::filesystem::path knownFolder(KnownFolder folder);

// Roots of the fixed drives ("C:\", "D:\" ...). On Linux the list in
// VANTREL_FIXED_DRIVES (separated by ':'), else none.
std::vector<std::filesystem::path> fixedDriveRoots();

}  // namespace platform
