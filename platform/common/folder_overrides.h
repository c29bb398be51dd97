#pragma once

// The environment variable that points a known folder elsewhere (tests), the
// same on every system.

#include <filesystem>
#include <optional>

#include "platform/environment.h"
#include "platform/folders.h"
#include "platform/strings.h"

namespace platform::detail {

inline const char* knownFolderOverrideName(KnownFolder folder) {
    switch (folder) {
        case KnownFolder::LocalAppData:
            return "VANTREL_LOCAL_APPDATA";
        case KnownFolder::RoamingAppData:
            return "VANTREL_ROAMING_APPDATA";
        case KnownFolder::ProgramFiles:
            return "VANTREL_PROGRAM_FILES";
        case KnownFolder::ProgramFilesX86:
            return "VANTREL_PROGRAM_FILES_X86";
        case KnownFolder::Temp:
            return "VANTREL_TEMP";
    }
    return "";
}

// The folder a test points `folder` at; none in a release build or when unset.
inline std::optional<std::filesystem::path> knownFolderOverride(KnownFolder folder) {
    const auto value = testSwitch(knownFolderOverrideName(folder));
    if (!value || value->empty()) return std::nullopt;
    return pathFromUtf8(*value);
}

}  // namespace platform::detail
