/*
 * Checks the arithmetic behind the preview's readouts with plain values and no window: where the
 * cursor is, what the picker shows, which resolution fits the client area and which other frames
 * get an outline. Each test walks a table of inputs and expected results, so a new rule is a new
 * row. In the cursor and fitting tables, document coordinates run at 1200 to the inch.
 */
#include "source/views/preview_readout.h"
#include "source/views/frame_outlines.h"

#include "source/jobs/tone/lk_table.h"

#include <gtest/gtest.h>

namespace {

using namespace views;

// X is measured from the middle of the width and goes negative to its left, while y is measured
// from the top edge. With a width of 10200 the middle is 5100, so x = 6300 is 1200 units or one
// inch to the right, 2.54 cm.
TEST(PreviewReadout, CursorPositionCountsFromTheMiddleOfTheAreaInEachUnit) {
    const int area_width = 10200;  // 8.5 inch
    struct Case {
        int unit;
        POINT document;
        double x;
        double y;
        // Expected true for pixels, picas and points. The flag does not round the value itself:
        // 10200 in picas is 4.25 * 6 = 25.5 and still comes back as 25.5.
        bool whole;
    };
    const Case cases[] = {
        {kUnitInch, {5100, 2400}, 0.0, 2.0, false},
        {kUnitInch, {0, 0}, -4.25, 0.0, false},
        {kUnitCm, {6300, 1200}, 2.54, 2.54, false},
        {kUnitMm, {5100, 600}, 0.0, 12.7, false},
        {kUnitPixel, {7500, 1200}, 150.0, 75.0, true},  // at 75 dpi
        {kUnitPica, {5100, 3000}, 0.0, 15.0, true},
        {kUnitPica, {10200, 0}, 25.5, 0.0, true},
        {kUnitPoint, {5700, 100}, 36.0, 6.0, true},
        {9999, {5100, 1200}, 0.0, 1.0, false},  // an unknown unit counts inches
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.unit << " at " << c.document.x);
        // The 75 matters to the pixel row: (7500 - 5100) / 1200 * 75 = 150. The other units give
        // the same result at any resolution.
        const CursorReadout r = cursor_readout(c.document, area_width, c.unit, 75);
        EXPECT_NEAR(r.x, c.x, 1e-9);
        EXPECT_NEAR(r.y, c.y, 1e-9);
        EXPECT_EQ(r.whole, c.whole);
    }
    // 1031 to 1036 map to 0 to 5; the ids on either side fall back to 0, the index of 1031.
    const int indices[][2] = {{1030, 0}, {1031, 0}, {1032, 1}, {1033, 2},
                              {1034, 3}, {1035, 4}, {1036, 5}, {1037, 0}};
    for (const auto& c : indices)
        EXPECT_EQ(ruler_unit_index(c[0]), c[1]) << c[0];
}

// The green channel decides wherever a single value is needed. Line art compares the sample's
// green with 128 for the before colour and leaves the after colour as sampled. Grey repeats green
// in both colours without going through a table, so 200 stays 200 and does not become 150.
TEST(PreviewReadout, BeforeAndAfterFollowTheScanMode) {
    // Tables that tell the channels apart: red inverts, green takes three quarters,
    // blue adds 10.
    CLkTable red(256), green(256), blue(256);
    // Blue entries pass 255 from index 246 on. The colour case reads index 250 and expects 255,
    // not 260, so the result must be capped.
    for (int i = 0; i < 256; ++i) {
        *red.At(i) = 255 - i;
        *green.At(i) = i * 3 / 4;
        *blue.At(i) = i + 10;
    }
    const DisplayMapping colour{&red, &green, &blue, true, 24};
    const DisplayMapping grey_view{&red, &green, &blue, false, 8};
    // Here the limit of 128 applies after the green table: 170 * 3 / 4 is 127 and gives black, 171
    // * 3 / 4 is 128 and gives white.
    const DisplayMapping one_bit{&red, &green, &blue, false, 1};
    const COLORREF sample = RGB(40, 200, 250);
    struct Case {
        const char* name;
        COLORREF sample;
        SampleKind kind;
        DisplayMapping mapping;
        COLORREF before;
        COLORREF after;
    };
    const Case cases[] = {
        {"line art, light", sample, SampleKind::LineArt, colour, RGB(255, 255, 255), sample},
        {"line art, 127 is black", RGB(255, 127, 255), SampleKind::LineArt, colour, 0,
         RGB(255, 127, 255)},
        {"line art, 128 is white", RGB(0, 128, 0), SampleKind::LineArt, colour,
         RGB(255, 255, 255), RGB(0, 128, 0)},
        {"grey takes green", sample, SampleKind::Grey, colour, RGB(200, 200, 200),
         RGB(200, 200, 200)},
        {"colour through the tables", sample, SampleKind::Other, colour, sample,
         RGB(215, 150, 255)},
        {"colour job in a grey view", sample, SampleKind::Other, grey_view, sample,
         RGB(150, 150, 150)},
        {"one-bit display, 127 is black", RGB(1, 170, 1), SampleKind::Other, one_bit,
         RGB(1, 170, 1), 0},
        {"one-bit display, 128 is white", RGB(1, 171, 1), SampleKind::Other, one_bit,
         RGB(1, 171, 1), RGB(255, 255, 255)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PickerValues v = picker_values(c.sample, c.kind, c.mapping);
        EXPECT_EQ(v.before, c.before);
        EXPECT_EQ(v.after, c.after);
    }
}

// The ruler is taken off both sides first, then the smaller of the two resolutions wins, rounded
// down. For 500 x 1100, 500 / 8.5 is 58.8 and 1100 / 11 is 100, so 58. A client smaller than the
// rulers, or an area without width, gives 0 and not a negative number or a division by zero.
TEST(PreviewReadout, DisplayDpiFitsTheTighterDirection) {
    struct Case {
        int cx, cy, ruler;
        int width, height;
        int dpi;
    };
    const Case cases[] = {
        {850, 1100, 0, 10200, 13200, 100},  // 8.5 x 11 inch at 100 both ways
        {500, 1100, 0, 10200, 13200, 58},   // the width is tighter
        {871, 1121, 21, 10200, 13200, 100},
        {871, 1121, 0, 10200, 13200, 101},  // rulers hidden: the full client
        {20, 20, 21, 10200, 13200, 0},      // smaller than the rulers
        {400, 300, 0, 0, 13200, 0},         // no area yet
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cx << " x " << c.cy << " ruler " << c.ruler);
        EXPECT_EQ(fit_display_dpi(c.cx, c.cy, c.ruler, c.width, c.height), c.dpi);
    }
}

// The result holds indices into the frames, with the first of several identical ones standing for
// the rest. Frames are identical when rectangle and angle both match. The current job is left out
// before twins are compared, so with frames a, a, b and current 0, index 1 is still drawn.
TEST(FrameOutlines, IdenticalFramesShowOneOutlineAndTheCurrentJobNone) {
    const FrameOutline a{{100, 100, 900, 700}, 0.0f};
    const FrameOutline turned{{100, 100, 900, 700}, 30.0f};
    const FrameOutline b{{1200, 300, 2000, 1300}, 0.0f};
    struct Case {
        const char* name;
        std::vector<FrameOutline> frames;
        int current;
        bool preview_running;
        std::vector<int> drawn;
    };
    const Case cases[] = {
        {"two identical", {b, a, a}, 0, false, {1}},
        {"three identical", {b, a, a, a}, 0, false, {1}},
        {"same rectangle, other angle", {b, a, turned}, 0, false, {1, 2}},
        {"the current job's twin still shows", {a, a, b}, 0, false, {1, 2}},
        {"current job between twins", {a, b, a}, 1, false, {0}},
        {"only the current job", {a}, 0, false, {}},
        {"nothing while a preview runs", {b, a, turned}, 0, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(other_frames_to_draw(c.frames, c.current, c.preview_running), c.drawn);
    }
}

}  // namespace
