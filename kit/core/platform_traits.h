#pragma once

// What the kit may assume of the platform's window system.

namespace fluent {

struct PlatformTraits {
    // Top-level popups, menus and tool tips may be translucent and paint their
    // own shadow (set on every platform we ship).
    bool translucentTopLevelSurfaces = true;
};

constexpr PlatformTraits platformTraits() {
    return PlatformTraits{};
}

}  // namespace fluent
