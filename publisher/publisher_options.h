#pragma once

// The publisher's command line: every option is a name followed by its value.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovask::vcam {

enum ExitCode : int {
    kExitOk = 0,
    kExitBadArguments = 1,  // also: the upstream stop event cannot be opened
    kExitRefused = 2,       // a diagnostic option, or the stop or user-stop event cannot be opened
    kExitSpoutLibrary = 4,  // the Spout library cannot be loaded or bound
};

inline constexpr const char* kDiagnosticOptions[] = {"--diagnostic-log", "--diagnostic-session",
                                                     "--cpu-wall-diagnostics"};

// The value after the first argument (position 1 on) that equals `name`; empty
// when there is none. A name in the last position has no value.
std::string findArgumentValue(const std::vector<std::string>& args, std::string_view name);

// wcstol with base 10: leading blanks and a sign, digits up to the first other
// character, 0 without digits, saturating at the 32-bit range.
int32_t parseDecimalPrefix(std::string_view text);

bool hasDiagnosticOption(const std::vector<std::string>& args);

struct PublisherOptions {
    std::string spoutName;
    std::string spoutLibrary;
    uint32_t instanceIndex = 1;
    uint32_t fps = 60;
    uint32_t seconds = 0;
    std::string stopEvent;
    std::string upstreamStopEvent;
    std::string userStopEvent;
    std::string safeExitProof;
    std::string safeExitSession;
    std::string supervisorStatus;
    std::string publisherStatus;
};

// Reads every option; `numbersValid` tells whether instance, fps and seconds
// are in bounds (defaults apply to absent or empty values).
PublisherOptions readPublisherOptions(const std::vector<std::string>& args, bool& numbersValid);

}  // namespace tovask::vcam
