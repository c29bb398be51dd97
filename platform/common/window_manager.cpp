/*
 * Decides from the OS version whether system backdrops are supported; an unknown version counts as
 * unsupported.
 */
#include "platform/window_manager.h"

namespace platform::wm {

bool supportsSystemBackdrop(const std::optional<OsVersion>& version) {
    return version && (version->major > 10 || (version->major == 10 && version->build >= 22621));
}

}  // namespace platform::wm
