// The image windows' arithmetic: conversions, the step table and its walk,
// scan-mode classes and display colours, handle zones, zoom and scroll steps.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "source/views/view_math.h"

namespace views_test {
namespace {

// Pins down the number work behind the image windows with tables of literal cases, without
// creating a window. The tests share no state; build_step_table and source_offset are exercised as
// a pair, the first filling a table that the second uses to turn a display position into an image
// position. Much of the arithmetic relies on integer truncation and half-open bounds, so many rows
// sit on either side of a limit.
TEST(ViewMath, DocumentUnitsBecomeDisplayPixelsTruncatedAfterRounding) {
    struct Case { int value, dpi, device; };
    // The result is value x dpi / 1200 plus one half, cut towards zero. 20 gives 0.5 + 0.5 = 1,
    // while 19 gives 0.975 and so 0. The half is added to negatives too: -1200 gives -30 + 0.5 =
    // -29.5, cut to -29, which does not mirror 1200.
    const Case cases[] = {{1, 30, 0}, {20, 30, 1}, {-1200, 30, -29}, {1200, 30, 30}, {2400, 45, 90}, {19, 30, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " at " << c.dpi);
        EXPECT_EQ(views::doc_to_device(c.value, c.dpi), c.device);
    }
    EXPECT_EQ(views::device_to_doc(30, 30), 1200);
    EXPECT_EQ(views::device_to_doc(1, 45), 27);  // (1200 + 22.5) / 45
}

// An entry is the difference between neighbouring truncated multiples of total / count. For 300
// over 45 these are 6, 13, 20 and 26, giving steps 6, 7, 7, 6, so the remainder is spread over the
// cycle and no drift builds up. With more steps than dots, as in 100 over 300, most entries are
// zero.
TEST(ViewMath, StepTableCyclesSumToTheImageResolution) {
    struct Case { int total, count; std::vector<int> head; };
    const Case cases[] = {
        {300, 30, {10, 10, 10, 10}},
        {300, 45, {6, 7, 7, 6, 7, 7}},
        {100, 300, {0, 0, 1, 0, 0, 1}},
        // Far below 1/256 of the resolution: whole steps, not their low byte.
        {4800, 10, {480, 480, 480}},
        {9000, 3, {3000, 3000, 3000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.total << " over " << c.count);
        std::vector<int> table;
        ASSERT_TRUE(views::build_step_table(c.total, c.count, &table));
        // Fatal, because the slice taken below would run past the end of a shorter table.
        ASSERT_EQ(table.size(), static_cast<size_t>(c.count));
        EXPECT_EQ(std::accumulate(table.begin(), table.end(), 0), c.total);
        EXPECT_EQ(std::vector<int>(table.begin(), table.begin() + static_cast<long>(c.head.size())), c.head);
        // Includes k == count, one past the last entry, where a full cycle must land on the total.
        for (int k = 0; k <= c.count; ++k)
            EXPECT_EQ(views::source_offset(k, c.total, table), k * c.total / c.count) << k;
    }
}

TEST(ViewMath, NoStepTableBelowOneDotPerInch) {
    for (int count : {0, -1, -300}) {
        // Stale entries at the start show that a failed build empties the table; source_offset
        // must then cope with an empty one.
        std::vector<int> table{1, 2, 3};
        EXPECT_FALSE(views::build_step_table(300, count, &table)) << count;
        EXPECT_TRUE(table.empty());
        EXPECT_EQ(views::source_offset(5, 300, table), 0);
    }
}

// The second argument of display_bits and is_diffused tells a true-colour screen from a palette
// one. On a palette screen the colour modes here drop to 8 bits and are diffused; 6247 is so on
// both kinds.
TEST(ViewMath, ScanModesShowTheirChannelAtTheirDepth) {
    struct Case { int mode; int klass; int channel; int bits_true; int bits_palette; bool diffused_true; };
    // klass: 0 colour, 1 grey, 2 line art.
    const Case cases[] = {
        {6247, 0, 1, 8, 8, true},     {32826, 0, 1, 24, 8, false}, {32827, 0, 1, 24, 8, false},
        {32828, 0, 1, 24, 8, false},  {32829, 0, 1, 24, 8, false}, {6248, 1, 0, 8, 8, false},
        {6249, 1, 1, 8, 8, false},    {6250, 1, 2, 8, 8, false},   {32830, 1, 1, 8, 8, false},
        {32832, 1, 1, 8, 8, false},   {32833, 1, 1, 8, 8, false},  {32834, 1, 1, 8, 8, false},
        {6251, 2, 0, 1, 1, false},    {6252, 2, 1, 1, 1, false},   {6253, 2, 2, 1, 1, false},
        {32831, 2, 1, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // One class number drives all three predicates, so a mode must match its own class and be
        // refused by the other two.
        EXPECT_EQ(views::is_colour_mode(c.mode), c.klass == 0);
        EXPECT_EQ(views::is_grey_mode(c.mode), c.klass == 1);
        EXPECT_EQ(views::is_line_art_mode(c.mode), c.klass == 2);
        EXPECT_EQ(views::grey_channel(c.mode), c.channel);
        EXPECT_EQ(views::display_bits(c.mode, true), c.bits_true);
        EXPECT_EQ(views::display_bits(c.mode, false), c.bits_palette);
        EXPECT_EQ(views::is_diffused(c.mode, true), c.diffused_true);
        EXPECT_EQ(views::is_diffused(c.mode, false), c.klass == 0);
    }
}

TEST(ViewMath, DisplayColoursFollowTheScanMode) {
    struct Case { uint32_t colour; int mode; uint32_t shown; };
    // Both line-art rows surround the deciding middle byte with FF, so judging by another byte or
    // by the average would turn the 127 row white.
    const Case cases[] = {
        {0xAA123456u, 32826, 0x00123456u},  // colour: top byte cleared
        {0x00123456u, 32830, 0x00343434u},  // grey: green everywhere
        {0x00FF80FFu, 32831, 0x00FFFFFFu},  // line art: 128 is white
        {0x00FF7FFFu, 6251, 0x00000000u},   // 127 is black
    };
    for (const Case& c : cases) EXPECT_EQ(views::display_colour(c.colour, c.mode), c.shown) << c.mode;
}

// The band of 5 reaches both ways from an edge and leaves out its far end: the wide rectangle is
// hit from x 5 to 64, its left band is 5 to 14 and its right band 55 to 64. Zones run clockwise
// from 1 at the left edge to 8 at the bottom-left corner; 9 is the inside and 0 a miss. Where side
// bands overlap they split at the middle, 10 + 4 / 2 = 12, which belongs to the right one.
TEST(ViewMath, HandleZonesAroundARectangle) {
    const RECT wide{10, 10, 60, 40};
    const RECT narrow{10, 10, 14, 40};  // 4 wide: the side bands meet
    struct Case { const RECT* rect; POINT p; int zone; };
    const Case cases[] = {
        {&wide, {4, 20}, 0},   {&wide, {5, 20}, 1},    {&wide, {5, 5}, 2},    {&wide, {30, 5}, 3},
        {&wide, {64, 5}, 4},   {&wide, {65, 5}, 0},    {&wide, {55, 20}, 5},  {&wide, {54, 20}, 9},
        {&wide, {55, 35}, 6},  {&wide, {30, 35}, 7},   {&wide, {14, 35}, 8},  {&wide, {15, 15}, 9},
        {&wide, {30, 44}, 7},  {&wide, {30, 45}, 0},   {&narrow, {11, 20}, 1}, {&narrow, {12, 20}, 5},
        {&narrow, {13, 20}, 5}, {&narrow, {11, 12}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y);
        EXPECT_EQ(views::hit_test_handles(*c.rect, c.p, 5), c.zone);
    }
    // -1 moves the left or top edge, 1 the right or bottom one, 0 neither. A miss and the inside
    // both give zero, so only the zone number tells them apart.
    const POINT directions[10] = {{0, 0}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {0, 0}};
    for (int zone = 0; zone < 10; ++zone) {
        EXPECT_EQ(views::zone_direction(zone).x, directions[zone].x) << zone;
        EXPECT_EQ(views::zone_direction(zone).y, directions[zone].y) << zone;
    }
}

TEST(ViewMath, ZoomStepsAndBarNeeds) {
    // A step is a factor of 1.5 cut to a whole number: 100 / 1.5 gives 66, and 133 x 1.5 = 199.5
    // gives 199. Stepping out and back in can therefore lose a little, as 66 x 1.5 is 99.
    EXPECT_EQ(views::zoom_out_step(100), 66);
    EXPECT_EQ(views::zoom_in_step(4000), 6000);
    EXPECT_EQ(views::zoom_out_step(150), 100);
    EXPECT_EQ(views::zoom_in_step(133), 199);
    struct Case { int aw, ah, vw, vh; bool h, v; };
    // An equal size fits, but one bar can force the other: the vertical bar leaves 400 - 16 = 384
    // for a width of 400, and the horizontal one leaves 284 for a height of 290.
    const Case cases[] = {
        {300, 200, 400, 300, false, false},
        {500, 200, 400, 300, true, false},
        {400, 400, 400, 300, true, true},   // exactly as wide, but the vertical bar takes width
        {400, 290, 400, 300, false, false},
        {401, 290, 400, 300, true, true},   // the horizontal bar takes height
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.aw << "x" << c.ah);
        const views::BarNeeds needs = views::scroll_bar_needs(c.aw, c.ah, c.vw, c.vh, 16, 16);
        EXPECT_EQ(needs.horizontal, c.h);
        EXPECT_EQ(needs.vertical, c.v);
    }
    struct Scroll { int code, old, track, expected; };
    // Codes 0 and 1 move by 30 and codes 2 and 3 by 100, a tenth and a third of the 300 passed in.
    // Codes 4 and 5 take the track position, 6 and 7 go to the limits, and 8 stays put. Results
    // are held to 0 to 200: 50 - 100 gives 0 and 190 + 30 gives 200.
    const Scroll scrolls[] = {
        {0, 50, 0, 20}, {1, 50, 0, 80}, {2, 50, 0, 0}, {3, 50, 0, 150}, {4, 50, 77, 77},
        {5, 50, 500, 200}, {6, 50, 0, 0}, {7, 50, 0, 200}, {8, 50, 0, 50}, {1, 190, 0, 200},
    };
    for (const Scroll& s : scrolls)
        EXPECT_EQ(views::scroll_position(s.code, s.old, s.track, 300, 0, 200), s.expected) << s.code;
}

}  // namespace
}  // namespace views_test
