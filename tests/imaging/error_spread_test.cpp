// Push-style error spreading on a hand-worked 3 x 2 RGB strip: the shares
// of each neighbour, truncated toward zero and held to 0..255, and the
// neighbours that lie outside the strip.
#include "imaging/error_spread.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using imaging::SampleStrip;

// Line 0: (10,20,30) (40,50,60) (250,70,5); line 1: (5,80,90)
// (100,252,110) (120,130,3).
std::vector<uint8_t> fixture() {
    return {10, 20, 30, 40, 50, 60, 250, 70, 5, 5, 80, 90, 100, 252, 110, 120, 130, 3};
}

TEST(ErrorSpread, SharesGoToTheUnvisitedNeighbours) {
    struct Case {
        const char* name;
        int x, y, sample, error;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        // 40 x 7/16 = 17, x 3/16 = 7, x 5/16 = 12, x 1/16 = 2; 250 + 17 holds at 255.
        {"all four, red, positive", 1, 0, 0, 40,
         {10, 20, 30, 40, 50, 60, 255, 70, 5, 12, 80, 90, 112, 252, 110, 122, 130, 3}},
        // The same shares taken away; 5 - 17 holds at 0.
        {"all four, blue, negative", 1, 0, 2, -40,
         {10, 20, 30, 40, 50, 60, 250, 70, 0, 5, 80, 83, 100, 252, 98, 120, 130, 1}},
        // Last column: no right and no lower-right; 252 + 6 holds at 255.
        {"last column", 2, 0, 1, 32, {10, 20, 30, 40, 50, 60, 250, 70, 5, 5, 80, 90, 100, 255, 110, 120, 140, 3}},
        // First column: no lower-left; 15 x 7/16 = 6, x 5/16 = 4, x 1/16 = 0.
        {"first column", 0, 0, 0, 15, {10, 20, 30, 46, 50, 60, 250, 70, 5, 9, 80, 90, 100, 252, 110, 120, 130, 3}},
        // Last line: only the right neighbour.
        {"last line", 0, 1, 1, -100, {10, 20, 30, 40, 50, 60, 250, 70, 5, 5, 80, 90, 100, 209, 110, 120, 130, 3}},
        {"outside the strip", 3, 0, 0, 100, fixture()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = fixture();
        bytes.push_back(0xEE);  // past the strip: never written
        imaging::spread_error(SampleStrip{bytes.data(), 3, 2, 3}, c.x, c.y, c.sample, c.error);
        EXPECT_EQ(bytes.back(), 0xEE);
        bytes.pop_back();
        EXPECT_EQ(bytes, c.expected);
    }
}

}  // namespace
