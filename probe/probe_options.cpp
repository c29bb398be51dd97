/*
 * Reads the probe's command line: numeric options take their last value, each clamped to its
 * range, and the flags and the dump path are found by scanning the arguments.
 */
#include "probe/probe_options.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace tovask::vcam {

namespace {

// The value after the last occurrence of `name` that has a following argument.
std::optional<std::string> lastValue(const std::vector<std::string>& args, std::string_view name) {
    std::optional<std::string> value;
    // Starts at 1 so that the program name is never taken as an option. An option given as the
    // last argument, with no value after it, is ignored.
    for (std::size_t k = 1; k + 1 < args.size(); ++k) {
        if (args[k] == name) value = args[k + 1];
    }
    return value;
}

// Works like strtol: it skips leading whitespace (space and \t to \r), reads an optional sign, and
// reads digits until the first character that is not a digit. Text with no digits gives 0.
int32_t toInt32(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // The value saturates at 2^40, so a very long run of digits cannot overflow int64 before
        // it is clamped to int32.
        v = std::min<int64_t>(v * 10 + (text[i] - '0'), int64_t(1) << 40);
    }
    v = negative ? -v : v;
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

uint32_t parseClampedOption(const std::vector<std::string>& args, std::string_view name, uint32_t defaultValue,
                            uint32_t minimum, uint32_t maximum) {
    const auto text = lastValue(args, name);
    if (!text) return defaultValue;
    // A negative value, cast to uint32, becomes very large and clamps to the maximum. Example:
    // "--instance -3" gives 4294967293, which clamps to 4.
    return std::clamp(uint32_t(toInt32(*text)), minimum, maximum);
}

ProbeOptions readProbeOptions(const std::vector<std::string>& args) {
    ProbeOptions o;
    o.instance = parseClampedOption(args, "--instance", 1, 1, 4);
    // Seconds are clamped as a signed number, so a negative value becomes 1. Example: "--seconds
    // 500" gives 120.
    if (const auto seconds = lastValue(args, "--seconds")) o.seconds = std::clamp(toInt32(*seconds), 1, 120);
    o.expectWidth = parseClampedOption(args, "--expect-width", 2160, 16, 8192);
    o.expectHeight = parseClampedOption(args, "--expect-height", 3840, 16, 8192);
    o.minFps = parseClampedOption(args, "--min-fps", 15, 1, 120);
    for (std::size_t k = 1; k < args.size(); ++k) {
        if (args[k] == "--accept-any-size") o.acceptAnySize = true;
    }
    // The first "--dump-bmp" with a value.
    for (std::size_t k = 1; k + 1 < args.size(); ++k) {
        if (args[k] == "--dump-bmp") {
            o.dumpBmpPath = args[k + 1];
            break;
        }
    }
    return o;
}

}  // namespace tovask::vcam
