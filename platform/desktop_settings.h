#pragma once

// The user's desktop preferences that widgets follow.

namespace platform {

// Whether the system animates controls inside windows (the "client-area
// animation" setting). A failed query counts as on. On Linux there is no such
// setting: VANTREL_CLIENT_AREA_ANIMATION=0 turns it off, anything else leaves it on.
bool clientAreaAnimationEnabled() noexcept;

}  // namespace platform
