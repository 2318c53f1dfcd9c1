// Frame arithmetic: resolution snapping, kept lines of a base-resolution
// scanner, and the rotation of a frame rectangle with pi taken as 22/7.
#include <gtest/gtest.h>

#include "engine/frame_geometry.h"

namespace {

struct SnapCase {
    uint16_t requested;
    uint8_t optical;
    std::vector<uint16_t> list;
    uint16_t expected;
};

TEST(ResolutionSnap, GoesUpToTheNextListedResolution) {
    const std::vector<uint16_t> list = {2400, 1200, 600, 300, 150, 75};
    const SnapCase cases[] = {
        {400, 24, list, 600},
        {50, 24, list, 75},
        {600, 24, list, 600},
        {151, 24, list, 300},
        {2400, 24, list, 2400},
        // Never above the optical maximum, whatever the list.
        {2400, 12, list, 1200},
        // Above the largest listed and within the optics: kept.
        {1800, 24, {1200, 600}, 1800},
        {20, 24, {}, 25},
        {40, 24, {}, 40},
    };
    for (const SnapCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.requested << " dpi, optical " << int{c.optical});
        EXPECT_EQ(engine::snap_resolution(c.requested, c.optical, static_cast<uint16_t>(c.list.size()),
                                          c.list.data()),
                  c.expected);
    }
}

struct KeptCase {
    int32_t span;
    uint32_t resolution, base, optical;
    uint32_t expected;
};

TEST(KeptLines, DropsLinesEvenlyBelowTheBaseResolution) {
    const KeptCase cases[] = {
        {3000, 300, 600, 1200, 750},    // 600 for the whole inches, 150 of 300
        {2400, 600, 600, 1200, 1200},   // base equal to the resolution: nothing dropped
        {0, 300, 600, 1200, 0},
        {601, 600, 1200, 1200, 301},
        {2401, 300, 1200, 1200, 600},
        // The base below the resolution: the optical resolution counts.
        {1200, 1200, 600, 1200, 1200},
    };
    for (const KeptCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.span << " at " << c.resolution << " base " << c.base);
        EXPECT_EQ(engine::CountKeptLines(c.span, c.resolution, c.base, c.optical, engine::Axis::Vertical),
                  c.expected);
    }
}

TEST(KeptLines, ThePatternStopsAtTheFirstDropBeyondTheSpan) {
    uint8_t flags[602] = {};
    engine::BuildLineSkipPattern(flags, 7, 450, 600);
    // 600 / 150 = every fourth position dropped: 4, then 8 ends the pattern.
    const uint8_t expected[9] = {0, 1, 1, 1, 0, 1, 1, 1, 0};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(flags[i], expected[i]) << i;
}

TEST(FrameRotation, TurnsCornersAboutTheCentreWithTheScannersPi) {
    const int32_t in[4] = {0, 0, 1200, 600};
    int32_t out[4];
    engine::RotateFrameRect(in, 90, out);
    EXPECT_EQ(out[0], 299);
    EXPECT_EQ(out[1], -300);
    EXPECT_EQ(out[2], 900);
    EXPECT_EQ(out[3], 900);
    const engine::FramePoint p = engine::RotatePoint({10, 0}, {0, 0}, 180);
    EXPECT_EQ(p.x, -9);  // cos of 180 x 22/7/180 is just above -1
    EXPECT_EQ(p.y, 0);
}

}  // namespace
