// Filled blocks, byte fills, and the narrowing and reversal of 16-bit
// samples, on small fixtures whose untouched neighbours are checked too.
#include "imaging/memory_utilities.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace imaging;

TEST(MemoryUtilities, FilledBlocksAndFills) {
    const std::unique_ptr<uint8_t[]> block = AllocFilled(32768, 255);
    ASSERT_NE(block, nullptr);
    for (size_t i = 0; i < 32768; ++i)
        ASSERT_EQ(block[i], 255) << i;
    EXPECT_NE(AllocFilled(0, 7), nullptr);

    std::vector<uint8_t> bytes(7, 0x11);
    FillBytes(bytes.data() + 1, 5, 0xC3);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x11, 0xC3, 0xC3, 0xC3, 0xC3, 0xC3, 0x11}));
    FillBytes(bytes.data(), 0, 0x00);
    EXPECT_EQ(bytes[0], 0x11);
}

TEST(MemoryUtilities, NarrowingKeepsTheLowByte) {
    const uint16_t samples[] = {0x1234, 0x00FF, 0xFF00, 0xABCD, 0x0001};
    std::vector<uint8_t> bytes(6, 0x5A);
    NarrowSamples(samples, bytes.data(), 5);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x34, 0xFF, 0x00, 0xCD, 0x01, 0x5A}));
}

TEST(MemoryUtilities, ReversingSamples) {
    struct Case {
        std::vector<uint16_t> in;
        size_t count;
        std::vector<uint16_t> out;
    };
    const Case cases[] = {
        {{0x0102, 0x0304, 0x0506, 0x0708, 0x090A}, 5, {0x090A, 0x0708, 0x0506, 0x0304, 0x0102}},
        {{1, 2, 3, 4, 99}, 4, {4, 3, 2, 1, 99}},
        {{1, 2}, 1, {1, 2}},
        {{1, 2}, 0, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        std::vector<uint16_t> v = c.in;
        ReverseSamples(v.data(), c.count);
        EXPECT_EQ(v, c.out);
    }
}

}  // namespace
