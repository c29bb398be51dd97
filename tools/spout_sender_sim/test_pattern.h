#pragma once

// The sender simulator's frames: every pixel is a function of the frame
// counter and its position, and the first pixel holds the counter itself, so a
// consumer can prove which whole frame it got.

#include <cstddef>
#include <cstdint>

namespace simulators {

// Pixel (x, y) of frame `counter` as the BGRA bytes of one little-endian word.
inline uint32_t patternPixel(uint32_t counter, uint32_t x, uint32_t y) {
    if (x == 0 && y == 0) return counter;
    const uint32_t b = (x + counter * 3) & 0xFF;  // moving bars
    const uint32_t g = (y + counter) & 0xFF;
    const uint32_t r = ((x >> 4) ^ (y >> 4) ^ counter) & 0xFF;
    return b | g << 8 | r << 16 | 0xFFu << 24;
}

// Rows are written and checked whole, in loops the compiler turns into vector
// code: at 3840 x 2160 a frame must be drawn and checked well within a period.
namespace detail {
inline uint32_t patternRowPixel(uint32_t x, uint32_t blue, uint32_t rowBits, uint32_t redKey) {
    return ((x + blue) & 0xFF) | rowBits | (((x >> 4) ^ redKey) & 0xFF) << 16;
}
}  // namespace detail

inline void fillPattern(uint8_t* rows, std::size_t rowPitch, uint32_t width, uint32_t height, uint32_t counter) {
    const uint32_t blue = counter * 3;
    for (uint32_t y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(rows + y * rowPitch);
        const uint32_t rowBits = ((y + counter) & 0xFF) << 8 | 0xFFu << 24;
        const uint32_t redKey = (y >> 4) ^ counter;
        for (uint32_t x = 0; x < width; ++x) row[x] = detail::patternRowPixel(x, blue, rowBits, redKey);
    }
    if (width > 0 && height > 0) *reinterpret_cast<uint32_t*>(rows) = counter;
}

// The counter of a frame whose every pixel fits its first one; 0 when none does.
inline uint32_t verifyPattern(const uint8_t* rows, std::size_t rowPitch, uint32_t width, uint32_t height) {
    if (width == 0 || height == 0) return 0;
    const uint32_t counter = *reinterpret_cast<const uint32_t*>(rows);
    const uint32_t blue = counter * 3;
    for (uint32_t y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(rows + y * rowPitch);
        const uint32_t rowBits = ((y + counter) & 0xFF) << 8 | 0xFFu << 24;
        const uint32_t redKey = (y >> 4) ^ counter;
        uint32_t differs = 0;
        for (uint32_t x = y == 0 ? 1 : 0; x < width; ++x)
            differs |= row[x] ^ detail::patternRowPixel(x, blue, rowBits, redKey);
        if (differs != 0) return 0;
    }
    return counter;
}

}  // namespace simulators
