#pragma once

// Shared by both activation backends: tells a test's observer of a grant.

#include <cstdint>

namespace platform::detail {

void reportForegroundGrant(uint32_t pid);

}  // namespace platform::detail
