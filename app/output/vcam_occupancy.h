#pragma once

// Whether some other frame producer already feeds a Loomcam instance: a live
// state block in any pixel format, or a held producer lease. Any producer
// counts, not only our publisher.

#include <cstdint>
#include <optional>
#include <string>

namespace tovask {

// Engaged with a description of the occupant for the user; empty when free.
using VcamOccupancy = std::optional<std::wstring>;

// `instance` 1..4; 0 and anything above 4 probe instance 4. Never fails: an
// object that cannot be opened is simply absent.
VcamOccupancy probeVcamInstance(uint32_t instance) noexcept;

}  // namespace tovask
