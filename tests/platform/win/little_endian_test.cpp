#include "platform/win/little_endian.h"

#include <gtest/gtest.h>

namespace {

// Distinct bytes with the high bit set in the top one catch a swapped order,
// a narrow width and a sign extension at once; the odd offset catches a
// read that assumes alignment.
TEST(LittleEndian, ReadsLowByteFirstAtAnyOffset) {
    const uint8_t bytes[] = {0x00, 0x11, 0xA2, 0xB3, 0xF4, 0x05};
    EXPECT_EQ(platform::le_u16(bytes + 1), 0xA211u);
    EXPECT_EQ(platform::le_u16(bytes + 3), 0xF4B3u);
    EXPECT_EQ(platform::le_u32(bytes + 1), 0xF4B3A211u);
    EXPECT_EQ(platform::le_u32(bytes + 2), 0x05F4B3A2u);
}

}  // namespace
