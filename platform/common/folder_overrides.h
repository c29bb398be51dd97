#pragma once

// The environment variable that points a known folder elsewhere (tests), the
// same on every system.

#include "platform/folders.h"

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

}  // namespace platform::detail
