/*
 * Animation stays on unless VANTREL_CLIENT_AREA_ANIMATION is exactly "0"; unset or any other value
 * enables it.
 */
#include "platform/desktop_settings.h"

#include <cstdlib>
#include <cstring>

namespace platform {

bool clientAreaAnimationEnabled() noexcept {
    const char* value = std::getenv("VANTREL_CLIENT_AREA_ANIMATION");
    return !(value && std::strcmp(value, "0") == 0);
}

}  // namespace platform
