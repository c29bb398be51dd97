#pragma once

// The Chinese texts the user sees for outcomes of the main-canvas output.

#include <cstdint>
#include <string>
#include <string_view>

namespace tovask {

// One guidance sentence for the text of any failure of the output, recording
// or 4K canvas code. Never fails.
std::wstring userFacingErrorText(std::wstring_view failureText);

struct OutputHealthText {
    std::wstring title;
    std::wstring detail;
    bool attention = false;  // false only for a normal output
};

OutputHealthText outputHealthText(bool connected, bool confirmedFrame, bool waitingForOutputSlot,
                                  double recentFramesPerSecond, uint64_t lastFrameAgeMs);

// "1920 × 1080 · 60 fps · RGB"; empty when any value is below 1.
std::wstring outputParameterText(int32_t width, int32_t height, int32_t fps);

}  // namespace tovask
