/*
 * Turns the argument list into PublisherOptions. Each option is found by a scan for its name. The
 * three numbers are parsed as decimal prefixes, with defaults for absent or empty values. Their
 * bounds are checked into a separate flag, so the caller decides what a bad number means.
 */
#include "publisher/publisher_options.h"

#include <limits>

namespace tovask::vcam {

std::string findArgumentValue(const std::vector<std::string>& args, std::string_view name) {
    // A value is itself looked at as a possible name, so the walk steps by one.
    for (std::size_t k = 1; k + 1 < args.size(); ++k) {
        // The first match wins, so a repeated option keeps its first value.
        if (args[k] == name) return args[k + 1];
    }
    return {};
}

int32_t parseDecimalPrefix(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int64_t value = 0;
    bool saturated = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Once the value passes 2147483648, further digits are only skipped, so a long digit
        // string cannot overflow int64. 2147483648 itself is kept so that "-2147483648" comes out
        // exact.
        if (!saturated) {
            value = value * 10 + (text[i] - '0');
            if (value > int64_t(std::numeric_limits<int32_t>::max()) + 1) saturated = true;
        }
    }
    if (negative) value = -value;
    if (saturated || value > std::numeric_limits<int32_t>::max()) {
        if (negative) return std::numeric_limits<int32_t>::min();
        return std::numeric_limits<int32_t>::max();
    }
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

bool hasDiagnosticOption(const std::vector<std::string>& args) {
    for (std::size_t k = 1; k < args.size(); ++k) {
        for (const char* name : kDiagnosticOptions) {
            if (args[k] == name) return true;
        }
    }
    return false;
}

PublisherOptions readPublisherOptions(const std::vector<std::string>& args, bool& numbersValid) {
    PublisherOptions o;
    o.spoutName = findArgumentValue(args, "--spout-name");
    o.spoutLibrary = findArgumentValue(args, "--spout-library");
    const std::string instance = findArgumentValue(args, "--instance");
    const std::string fps = findArgumentValue(args, "--fps");
    const std::string seconds = findArgumentValue(args, "--seconds");
    o.stopEvent = findArgumentValue(args, "--stop-event");
    o.upstreamStopEvent = findArgumentValue(args, "--upstream-stop-event");
    o.safeExitProof = findArgumentValue(args, "--safe-exit-proof");
    o.safeExitSession = findArgumentValue(args, "--safe-exit-session");
    o.userStopEvent = findArgumentValue(args, "--user-stop-event");
    o.supervisorStatus = findArgumentValue(args, "--supervisor-status");
    o.publisherStatus = findArgumentValue(args, "--publisher-status");

    // An --instance of 1 to 4 becomes index 0 to 3. Absent, it defaults to 2, which is index 1,
    // the struct's default.
    const int32_t instanceNumber = instance.empty() ? 2 : parseDecimalPrefix(instance);
    const int32_t rate = fps.empty() ? 60 : parseDecimalPrefix(fps);
    const int32_t limit = seconds.empty() ? 0 : parseDecimalPrefix(seconds);
    // Compared unsigned, so 0 and negative values fail.
    numbersValid = uint32_t(instanceNumber) - 1u <= 3u && uint32_t(rate) - 1u <= 119u && uint32_t(limit) <= 86400u;
    // The fields are set even when the check failed; only numbersValid tells the caller.
    o.instanceIndex = uint32_t(instanceNumber) - 1u;
    o.fps = uint32_t(rate);
    o.seconds = uint32_t(limit);
    return o;
}

}  // namespace tovask::vcam
