// The information window's rules as tables: the picker lines of every
// notation, the order in which gamma, inversion, the window's tables and
// the colour transform make the two sides, the cursor, frame and
// free-space lines, and the picker menu after a mode or job change.
#include "source/views/info_window_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "source/jobs/tone/lk_table.h"

namespace {

using views::PickerLines;
using views::PickerSides;

// Both samples have four bytes whatever the notation; notations with three channels leave the last
// at 0 and expect an empty fourth line.
struct LinesCase {
    int type;
    BYTE before[4];
    BYTE after[4];
    PickerLines lines;
};

TEST(InfoWindowRules, PickerLinesOfEachNotation) {
    // The a and b values fit byte * 240 / 255 - 120, so 0 to 255 spans -120 to 120: a byte of 1
    // gives -119.06, shown as -119, and 127 gives -0.47, shown as 0. HSL lightness runs from -100
    // for black to 100 for white, which puts pure red and pure blue at 0. Grey is ink like CMYK: a
    // green of 51 leaves 204 / 255 = 80%.
    const LinesCase cases[] = {
        {views::kPickerRgb, {10, 20, 30, 0}, {40, 50, 60, 0}, {"R:10/40", "G:20/50", "B:30/60", ""}},
        // Each byte holds 255 minus the ink; halves round up only past .5.
        {views::kPickerCmyk, {0, 255, 127, 191}, {255, 0, 128, 64},
         {"C:100%/0%", "M:0%/100%", "Y:50%/50%", "K:25%/75%"}},
        // lcms2's 8-bit Lab: L* scaled to 255, a* and b* about 128.
        {views::kPickerLab, {128, 128, 128, 0}, {255, 0, 255, 0}, {"L:50/100", "a:0/-120", "b:0/120", ""}},
        {views::kPickerLab, {0, 255, 1, 0}, {26, 127, 129, 0}, {"L:0/10", "a:120/0", "b:-119/1", ""}},
        {views::kPickerHsl, {255, 0, 0, 0}, {0, 0, 255, 0}, {"H:0/240", "S:100%/100%", "L:0/0", ""}},
        {views::kPickerHsl, {255, 255, 255, 0}, {0, 0, 0, 0}, {"H:0/0", "S:0%/0%", "L:100/-100", ""}},
        // Grey reads the green component alone.
        {views::kPickerGrey, {0, 51, 0, 0}, {255, 255, 9, 0}, {"K:80%/0%", "", "", ""}},
    };
    for (const LinesCase& c : cases) {
        SCOPED_TRACE(c.type);
        PickerSides sides;
        std::copy(c.before, c.before + 4, sides.before);
        std::copy(c.after, c.after + 4, sides.after);
        // Compares the four lines together, so text left over in a line the notation does not use
        // fails as well.
        EXPECT_EQ(views::picker_lines(c.type, sides), c.lines);
    }
}

TEST(InfoWindowRules, CaptionsOfEachNotation) {
    const struct {
        int type;
        PickerLines captions;
    } cases[] = {
        {views::kPickerRgb, {"R:", "G:", "B:", ""}},  {views::kPickerCmyk, {"C:", "M:", "Y:", "K:"}},
        {views::kPickerLab, {"L:", "a:", "b:", ""}},  {views::kPickerHsl, {"H:", "S:", "L:", ""}},
        {views::kPickerGrey, {"K:", "", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(views::picker_captions(c.type), c.captions);
    }
}

// Tables that do not commute with one another, so any step taken out of
// its order changes a byte: gamma halves, the red table adds 100 and the
// transform turns the channels round and marks the fourth byte.
class PickerSidesTest : public ::testing::Test {
protected:
    // Green and blue stay as constructed, and the expected bytes below rely on them passing values
    // through unchanged. The inputs hold pointers to the fixture's own tables, which live as long
    // as the test.
    void SetUp() override {
        for (int i = 0; i < 256; ++i) {
            *gamma.At(i) = i / 2;
            *red.At(i) = std::min(255, i + 100);
        }
        inputs.gamma = &gamma;
        inputs.red = &red;
        inputs.green = &green;
        inputs.blue = &blue;
        inputs.invert = true;
        // Stands in for a colour transform that works in place on one pixel. It records the fourth
        // byte before touching anything and the number of target bytes asked for, and writes the
        // fourth byte only for a four-byte target.
        inputs.transform = [this](BYTE* p, int n) {
            fourth_on_entry.push_back(p[3]);
            targets.push_back(n);
            const BYTE first = p[0];
            p[0] = p[1];
            p[1] = p[2];
            p[2] = first;
            if (n == 4)
                p[3] = 7;
        };
    }
    // Widened to int so that a mismatch prints numbers and not characters.
    static std::vector<int> bytes(const BYTE* side, int count) { return std::vector<int>(side, side + count); }

    CLkTable gamma{256}, red{256}, green{256}, blue{256};
    views::PickerInputs inputs;
    std::vector<int> fourth_on_entry;
    std::vector<int> targets;
    // Once a transform is due, the after side is worked out from the before sample, and the bytes
    // in after are not used. They are far from any expected result, so taking them by mistake
    // would show.
    const BYTE before[3] = {200, 100, 50};
    const BYTE after[3] = {1, 2, 3};
};

// Traced for the after side: {200, 100, 50} inverted is {55, 155, 205}, and gamma halves it to
// {27, 77, 102}. RGB turns that to {77, 102, 27} and then adds 100 to the first byte, giving 177.
// Lab and CMYK add first, {127, 77, 102}, and then turn, giving {77, 102, 127}.
TEST_F(PickerSidesTest, EachNotationTakesItsStepsInItsOrder) {
    inputs.match_mode = true;
    const struct {
        int type;
        std::vector<int> before, after;
        int target_bytes;
    } cases[] = {
        // before: turn(gamma); after: tables(turn(gamma(inverted))).
        {views::kPickerRgb, {50, 25, 100, 0}, {177, 102, 27, 0}, 3},
        {views::kPickerHsl, {50, 25, 100, 0}, {177, 102, 27, 0}, 3},
        {views::kPickerGrey, {50, 25, 100, 0}, {177, 102, 27, 0}, 3},
        // after: turn(tables(gamma(inverted))).
        {views::kPickerLab, {50, 25, 100, 0}, {77, 102, 127, 0}, 3},
        {views::kPickerCmyk, {50, 25, 100, 7}, {77, 102, 127, 7}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // The fixture's log runs on through the loop, so it is emptied to hold this notation's
        // calls alone.
        targets.clear();
        const PickerSides sides = views::picker_sides(c.type, before, after, inputs);
        EXPECT_EQ(bytes(sides.before, 4), c.before);
        EXPECT_EQ(bytes(sides.after, 4), c.after);
        // Two entries, one transform for the before side and one for the after side, both with the
        // same byte count.
        EXPECT_EQ(targets, std::vector<int>(2, c.target_bytes));
    }
}

TEST_F(PickerSidesTest, OutsideTheMatchModeOnlyCmykAndLabAreTransformed) {
    inputs.match_mode = false;
    for (int type : {views::kPickerRgb, views::kPickerHsl, views::kPickerGrey}) {
        SCOPED_TRACE(type);
        const PickerSides sides = views::picker_sides(type, before, after, inputs);
        EXPECT_EQ(bytes(sides.before, 4), (std::vector<int>{200, 100, 50, 0}));
        EXPECT_EQ(bytes(sides.after, 4), (std::vector<int>{1, 2, 3, 0}));
    }
    // Has to come before the Lab call below, which does run the transform and fills the log.
    EXPECT_TRUE(targets.empty());
    const PickerSides lab = views::picker_sides(views::kPickerLab, before, after, inputs);
    EXPECT_EQ(bytes(lab.after, 3), (std::vector<int>{77, 102, 127}));
}

TEST_F(PickerSidesTest, TheFourthByteIsClearBeforeEveryTransform) {
    inputs.match_mode = true;
    for (int type : {views::kPickerRgb, views::kPickerCmyk, views::kPickerLab, views::kPickerHsl})
        views::picker_sides(type, before, after, inputs);
    // Four notations with two sides each make eight calls. The CMYK transform leaves a 7 behind,
    // so a buffer carried over uncleared would show it here.
    EXPECT_EQ(fourth_on_entry, std::vector<int>(8, 0));
}

TEST_F(PickerSidesTest, AFailedTransformLeavesTheGammaSampleAndADefinedK) {
    inputs.match_mode = true;
    inputs.invert = false;
    // A transform that changes nothing, as a failed one would. The sides then hold the gamma
    // sample, and on the after side the red table still adds its 100, so 200 becomes 100 and then
    // 200 again.
    inputs.transform = [](BYTE*, int) {};
    const PickerSides sides = views::picker_sides(views::kPickerCmyk, before, after, inputs);
    EXPECT_EQ(bytes(sides.before, 4), (std::vector<int>{100, 50, 25, 0}));
    EXPECT_EQ(bytes(sides.after, 4), (std::vector<int>{200, 50, 25, 0}));
    // The untouched fourth byte is 0, and as a byte holds 255 minus the ink, K reads as full ink
    // on both sides.
    EXPECT_EQ(views::picker_lines(views::kPickerCmyk, sides)[3], "K:100%/100%");
    // An empty function must be skipped and not called; the remaining steps still apply.
    inputs.transform = nullptr;
    const PickerSides none = views::picker_sides(views::kPickerRgb, before, after, inputs);
    EXPECT_EQ(bytes(none.after, 3), (std::vector<int>{200, 50, 25}));
}

// Whole values are cut towards zero, so -3.9 reads -3. Others are rounded to one decimal and
// padded to five characters, and a longer number such as 1234.6 widens the line instead of losing
// digits.
TEST(InfoWindowRules, CursorLines) {
    const struct {
        char axis;
        double value;
        bool whole;
        const char* text;
    } cases[] = {
        {'X', 12.7, true, "X:12"}, {'Y', -3.9, true, "Y:-3"}, {'X', 1.26, false, "X:  1.3"},
        {'Y', -12.34, false, "Y:-12.3"}, {'X', 1234.56, false, "X:1234.6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(views::cursor_line(c.axis, c.value, c.whole), c.text);
    }
}

// Frame coordinates count 1200 to the inch: 1300 / 1200 = 1.0833. The same width gives 1.0833 *
// 300 = 325 pixels, 1.0833 * 72 = 78 in unit 1036, and 6.5 in unit 1035, where 6 to the inch are
// counted and the line shows 6.
TEST(InfoWindowRules, FrameLinesInEachUnit) {
    // 1.0833 x 1.5 inches, turned by 12.5 degrees.
    const RECT frame{600, 300, 1900, 2100};
    const struct {
        int unit;
        int dpi;
        const char* width;
        const char* height;
    } cases[] = {
        {1031, 300, "W:  1.1", "H:  1.5"},
        {1032, 300, "W:  2.8", "H:  3.8"},
        {1033, 300, "W: 27.5", "H: 38.1"},
        // Pixels at the job's own resolution.
        {1034, 300, "W:325", "H:450"},
        {1034, 1200, "W:1300", "H:1800"},
        {1035, 300, "W:6", "H:9"},
        {1036, 300, "W:78", "H:108"},
        // An unknown unit counts as inches.
        {4711, 300, "W:  1.1", "H:  1.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        const views::FrameLines lines = views::frame_lines(frame, 12.5f, c.unit, c.dpi);
        EXPECT_EQ(lines.width, c.width);
        EXPECT_EQ(lines.height, c.height);
        EXPECT_EQ(lines.angle, "R: 12.5");
    }
}

// The limit itself still reads in kilobytes; 1025 is the first value divided by 1024. The 5ull
// keeps the large product out of int arithmetic, where it would overflow.
TEST(InfoWindowRules, FreeSpaceSwitchesToMegabytesAbove1024Kilobytes) {
    const struct {
        uint64_t kilobytes;
        const char* text;
    } cases[] = {
        {0, "0.00 KB"}, {1, "1.00 KB"}, {1024, "1024.00 KB"}, {1025, "1.00 MB"}, {1536, "1.50 MB"},
        // Beyond 32 bits of kilobytes: 5 TB.
        {5ull * 1024 * 1024 * 1024, "5242880.00 MB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kilobytes);
        EXPECT_EQ(views::free_space_text(c.kilobytes), c.text);
    }
}

// Lab needs the match mode, and CMYK needs the match mode and a CMYK job; a chosen notation that
// loses its condition falls back to RGB. RGB, HSL and grey never depend on either, so inserted
// lists just the extra entries.
TEST(InfoWindowRules, PickerMenuFallsBackWhenTheModeOrTheJobChanges) {
    const int rgb = views::kPickerRgb, cmyk = views::kPickerCmyk, lab = views::kPickerLab;
    const int hsl = views::kPickerHsl, grey = views::kPickerGrey;
    const struct {
        int type;
        bool match;
        bool cmyk_job;
        std::vector<int> inserted;
        int kept;
    } cases[] = {
        {cmyk, true, true, {cmyk, lab}, cmyk},
        {lab, true, true, {cmyk, lab}, lab},
        {cmyk, true, false, {lab}, rgb},  // the job left the CMYK modes
        {lab, true, false, {lab}, lab},
        {hsl, true, false, {lab}, hsl},
        {cmyk, false, true, {}, rgb},     // the mode left matching
        {lab, false, false, {}, rgb},
        {grey, false, true, {}, grey},
        {hsl, false, false, {}, hsl},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << (c.match ? " match" : "") << (c.cmyk_job ? " cmyk" : ""));
        const views::PickerMenuPlan plan = views::picker_menu_plan(c.type, c.match, c.cmyk_job);
        EXPECT_EQ(plan.inserted, c.inserted);
        EXPECT_EQ(plan.picker_type, c.kept);
    }
}

TEST(InfoWindowRules, NumericDialogUnitsAndLabelFont) {
    // The dialog orders its units differently from the command ids: pixels, 1034, come last at
    // index 5. An unknown unit gets index 0, the same as inches.
    const int units[][2] = {{1031, 0}, {1032, 1}, {1033, 2}, {1034, 5}, {1035, 3}, {1036, 4}, {0, 0}};
    for (const auto& u : units) EXPECT_EQ(views::numeric_unit_index(u[0]), u[1]) << u[0];
    // The size is limited to 11 and returned negative whatever sign came in, which GDI reads as
    // character height and not cell height. Zero stays zero, GDI's default height.
    const int heights[][2] = {{8, -8}, {11, -11}, {13, -11}, {-9, -9}, {-14, -11}, {0, 0}};
    for (const auto& h : heights) EXPECT_EQ(views::label_font_height(h[0]), h[1]) << h[0];
}

// The dialog's coordinates start at the scan area's corner, so 240 and 120 come off the frame:
// left 1240 becomes 1000 and top 620 becomes 500. The bounds are the area's size, 10440 - 240 =
// 10200 wide.
TEST(InfoWindowRules, TheNumericDialogWorksFromTheScanAreasCorner) {
    const RECT area{240, 120, 10440, 14160};
    const RECT frame{1240, 620, 3640, 2420};
    const struct {
        bool line_art;
        float rotation;
        bool angle_enabled;
        float angle;
    } cases[] = {{false, 33.5f, true, 33.5f}, {true, 33.5f, false, 0.0f}};
    // Line art cannot be turned: its angle is switched off and passed as 0 even though the job
    // still holds 33.5.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line_art);
        const views::NumericFrameRequest request =
            views::numeric_frame_request(frame, area, c.line_art, c.rotation, 1033);
        EXPECT_EQ(request.frame.left, 1000);
        EXPECT_EQ(request.frame.top, 500);
        EXPECT_EQ(request.frame.right, 3400);
        EXPECT_EQ(request.frame.bottom, 2300);
        EXPECT_EQ(request.bounds.left, 0);
        EXPECT_EQ(request.bounds.top, 0);
        EXPECT_EQ(request.bounds.right, 10200);
        EXPECT_EQ(request.bounds.bottom, 14040);
        EXPECT_EQ(request.angle_enabled, c.angle_enabled);
        EXPECT_FLOAT_EQ(request.angle, c.angle);
        EXPECT_EQ(request.unit_index, 2);
        // The way back adds the corner again and must return the frame exactly, or a dialog closed
        // with OK and no edits would shift it.
        const RECT back = views::frame_on_area(request.frame, area);
        EXPECT_EQ(back.left, frame.left);
        EXPECT_EQ(back.top, frame.top);
        EXPECT_EQ(back.right, frame.right);
        EXPECT_EQ(back.bottom, frame.bottom);
    }
}

}  // namespace
