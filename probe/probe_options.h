#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tovask::vcam {

struct ProbeOptions {
    uint32_t instance = 1;
    int32_t seconds = 15;
    uint32_t expectWidth = 2160;  // a portrait 4K frame by default
    uint32_t expectHeight = 3840;
    uint32_t minFps = 15;
    bool acceptAnySize = false;
    std::string dumpBmpPath;
};

// The last occurrence of `name` followed by a value, converted like wcstol and
// clamped unsigned (0 becomes the minimum, negatives the maximum).
uint32_t parseClampedOption(const std::vector<std::string>& args, std::string_view name, uint32_t defaultValue,
                            uint32_t minimum, uint32_t maximum);
ProbeOptions readProbeOptions(const std::vector<std::string>& args);

}  // namespace tovask::vcam
