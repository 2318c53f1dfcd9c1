// The line-delay reassembly's fine-mode averaging against a plain mean:
// every count a scanner can report (the high nibble of the inquiry byte),
// both sample sizes, colour and grey, samples up to full scale.
#include "devices/core/line_delay.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "devices/core/colour_reassembly.h"
#include "devices/core/inquiry_parse.h"

namespace {

struct AverageCase {
    uint8_t colour_mode;  // 1 colour, 2 grey
    uint8_t bits;
    uint32_t pixels;
};

TEST(LineDelayAverage, EveryCountGivesTheTruncatedMean) {
    const AverageCase cases[] = {{2, 8, 7}, {1, 8, 5}, {2, 16, 3}, {1, 16, 4}};
    for (const AverageCase& c : cases) {
        for (uint32_t average = 1; average <= 15; ++average) {
            SCOPED_TRACE(testing::Message() << "mode " << int(c.colour_mode) << ", " << int(c.bits)
                                            << " bits, A = " << average);
            ScanFrameParameters frame{};
            frame.PixelsPerLine = c.pixels;
            frame.Lines = 3;
            frame.ResolutionX = frame.ResolutionY = 600;
            frame.ColorMode = c.colour_mode;
            frame.BitsPerSample = c.bits;
            frame.FineScan = 1;
            std::vector<uint8_t> inquiry(512, 0);
            inquiry[devcore::kInquiryLineDelays] = static_cast<uint8_t>(average << 4);
            devcore::LineDelayReassembly reassembly;
            reassembly.setup(frame, inquiry.data());
            ASSERT_TRUE(reassembly.fine());
            const uint32_t lines = reassembly.total_lines();
            const uint32_t b = reassembly.bytes_per_line();
            ASSERT_EQ(frame.Lines, average * lines);

            // Raw samples mostly near full scale, where a sum is largest,
            // and none alike across a line's copies.
            const size_t sample_bytes = c.bits > 8 ? 2 : 1;
            const size_t samples = b / sample_bytes;
            const uint32_t top = c.bits > 8 ? 0xFFFF : 0xFF;
            std::vector<uint8_t> raw(static_cast<size_t>(frame.Lines) * b);
            std::vector<uint8_t> want(static_cast<size_t>(lines) * b);
            for (uint32_t line = 0; line < lines; ++line)
                for (size_t i = 0; i < samples; ++i) {
                    uint32_t sum = 0;
                    for (uint32_t k = 0; k < average; ++k) {
                        const uint32_t v = top - (line * 7 + static_cast<uint32_t>(i) * 3 + k * 11) % (i % 3 == 0 ? 2 : 97);
                        sum += v;
                        uint8_t* at = raw.data() + (static_cast<size_t>(line) * average + k) * b + i * sample_bytes;
                        if (sample_bytes == 1) {
                            at[0] = static_cast<uint8_t>(v);
                        } else {
                            at[0] = static_cast<uint8_t>(v >> 8);
                            at[1] = static_cast<uint8_t>(v);
                        }
                    }
                    const uint32_t mean = sum / average;
                    uint8_t* at = want.data() + static_cast<size_t>(line) * b + i * sample_bytes;
                    if (sample_bytes == 1) {
                        at[0] = static_cast<uint8_t>(mean);
                    } else {
                        at[0] = static_cast<uint8_t>(mean >> 8);
                        at[1] = static_cast<uint8_t>(mean);
                    }
                }
            size_t served = 0;
            const devcore::RawReader reader = [&](uint8_t* buffer, uint32_t length) {
                if (length > raw.size() - served)
                    return -1;
                std::memcpy(buffer, raw.data() + served, length);
                served += length;
                return 0;
            };
            std::vector<uint8_t> got(want.size(), 0xA5);
            ASSERT_EQ(reassembly.read(got.data(), static_cast<uint32_t>(got.size()), reader), QVD_OK);
            EXPECT_EQ(served, raw.size());
            EXPECT_EQ(got, want);
        }
    }
}

}  // namespace
