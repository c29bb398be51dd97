/*
 * Reports whether the system setting for animations inside windows is on, and assumes it is on
 * when the query fails.
 */
#include "platform/desktop_settings.h"

#include <windows.h>

namespace platform {

bool clientAreaAnimationEnabled() noexcept {
    BOOL enabled = TRUE;
    // SPI_GETCLIENTAREAANIMATION
    if (!SystemParametersInfoW(0x1042, 0, &enabled, 0)) return true;
    return enabled != FALSE;
}

}  // namespace platform
