// The sender simulator's frames, which every frame-path check relies on to
// prove a whole frame arrived.

#include "tools/spout_sender_sim/test_pattern.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(TestPattern, FramesFitTheirPixelFunctionAndAnyChangedPixelIsFound) {
    struct Case {
        uint32_t width, height, pitch, counter;
    };
    const Case cases[] = {
        {1, 1, 4, 7},            // the counter pixel alone
        {37, 5, 37 * 4, 1},      // an odd width: the vector loops' remainder
        {40, 33, 256, 300},      // padded rows (a staging texture's pitch)
        {20, 20, 80, 70000},     // a counter beyond one byte
        {3840, 2, 15360, 4242},  // a 4K row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " pitch " << c.pitch << " #" << c.counter);
        std::vector<uint8_t> frame(std::size_t(c.pitch) * c.height, 0xEE);
        simulators::fillPattern(frame.data(), c.pitch, c.width, c.height, c.counter);
        for (uint32_t y = 0; y < c.height; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(frame.data() + std::size_t(y) * c.pitch);
            for (uint32_t x = 0; x < c.width; ++x) ASSERT_EQ(row[x], simulators::patternPixel(c.counter, x, y));
        }
        ASSERT_EQ(simulators::verifyPattern(frame.data(), c.pitch, c.width, c.height), c.counter);

        // A pixel of another frame anywhere but the counter makes the frame torn.
        const std::size_t last = std::size_t(c.height - 1) * c.pitch + (c.width - 1) * 4;
        for (std::size_t at : {std::size_t(4), std::size_t(c.pitch) * (c.height / 2), last}) {
            if (at == 0 || at + 4 > frame.size() || (at % c.pitch) / 4 >= c.width) continue;
            auto changed = frame;
            changed[at] ^= 0x01;
            EXPECT_EQ(simulators::verifyPattern(changed.data(), c.pitch, c.width, c.height), 0u) << "byte " << at;
        }
        // The padding between rows is not part of the frame.
        if (c.pitch > c.width * 4) {
            auto padded = frame;
            padded[c.width * 4] ^= 0xFF;
            EXPECT_EQ(simulators::verifyPattern(padded.data(), c.pitch, c.width, c.height), c.counter);
        }
    }
    EXPECT_EQ(simulators::verifyPattern(nullptr, 0, 0, 0), 0u);
}

}  // namespace
