// The numeric frame dialog's arithmetic: the angle it opens with and takes
// from typing, the dial's points and the angles read from a pointer, the
// number filter, lengths in each unit, the lock's proportions, and the
// checks OK runs, in their order.
#include "source/dialogs/frame_numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "source/twain/text/text_ids.h"

namespace {

using frame_dialog::FrameEntry;
using frame_dialog::FrameLimits;

// Compares angles as text with two decimals, so an expected 272.86 needs no tolerance of its own.
// The minimum width of 3 never pads, because two decimals already take four characters.
std::string two_places(float degrees) {
    char text[32];
    std::snprintf(text, sizeof text, "%3.2f", static_cast<double>(degrees));
    return text;
}

// Opening drops the fraction toward zero first and wraps into 0 to 359 afterwards: -30.5 becomes
// -30 and then 330, where rounding down would give 329. In the same way -725 becomes -5 and then
// 355, and -0.5 opens as 0, not 359.
TEST(FrameDialogAngle, OpensOnWholeDegreesAndWrapsTypedAnglesAbove360) {
    const struct {
        float job;
        std::string opens;
    } opening[] = {
        {-30.5f, "330.00"}, {45.7f, "45.00"}, {0.0f, "0.00"},     {-360.0f, "0.00"},
        {720.9f, "0.00"},   {359.99f, "359.00"}, {-0.5f, "0.00"}, {-725.0f, "355.00"},
    };
    for (const auto& c : opening) {
        SCOPED_TRACE(c.job);
        EXPECT_EQ(two_places(frame_dialog::opening_angle(c.job)), c.opens);
    }
    // Typed angles follow a gentler rule than the opening one. 360 itself stays and so does 359.5
    // with its fraction; above 360 the value wraps and loses its fraction, so 370.5 becomes 10 and
    // 720 becomes 0.
    const struct {
        float typed;
        bool changed;
        float kept;
    } typed[] = {
        {370.5f, true, 10.0f}, {360.0f, false, 360.0f}, {359.5f, false, 359.5f},
        {725.0f, true, 5.0f},  {720.0f, true, 0.0f},    {0.0f, false, 0.0f},
    };
    for (const auto& c : typed) {
        SCOPED_TRACE(c.typed);
        // The angle is wrapped in place through the pointer, so a copy goes in. The rows marked
        // false also prove that an accepted angle is left as it was typed.
        float value = c.typed;
        EXPECT_EQ(frame_dialog::wrap_typed_angle(&value), c.changed);
        EXPECT_FLOAT_EQ(value, c.kept);
    }
}

TEST(FrameDialogDial, SquareSitsOnThePlaceholderWithItsCentre) {
    // The placeholder is taller than wide, as dialog units make it.
    const RECT square = frame_dialog::dial_square(RECT{300, 80, 345, 129});
    EXPECT_EQ(square.left, 300);
    EXPECT_EQ(square.top, 80);
    // The width of 45 serves for both sides, so the bottom is 80 + 45 = 125 and not the
    // placeholder's 129.
    EXPECT_EQ(square.right, 345);
    EXPECT_EQ(square.bottom, 125);
    const POINT centre = frame_dialog::dial_centre(square);
    // Both middles fall on a half and are cut down: (300 + 345) / 2 = 322.5 gives 322, and (80 +
    // 125) / 2 = 102.5 gives 102.
    EXPECT_EQ(centre.x, 322);
    EXPECT_EQ(centre.y, 102);
}

// The dial's radius is 500 units and y grows downwards, which makes growing angles run clockwise.
// At 45 degrees the offset is 500 x 0.7071 = 353.55, cut to 353, hence 853. At 330 degrees it is
// 433 to the right and 250 up.
TEST(FrameDialogDial, PointsOfAnglesGrowClockwiseFromTheRight) {
    const POINT centre{500, 500};
    const struct {
        float angle;
        POINT point;
    } cases[] = {
        // Truncated toward the centre, so a quarter turn lands one short.
        {0.0f, {1000, 500}}, {90.0f, {500, 999}}, {180.0f, {1, 500}}, {270.0f, {500, 1}},
        {45.0f, {853, 853}}, {330.0f, {933, 250}}, {10.0f, {992, 586}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        const POINT p = frame_dialog::dial_point(centre, c.angle);
        EXPECT_EQ(p.x, c.point.x);
        EXPECT_EQ(p.y, c.point.y);
    }
    // Another centre moves every point with it.
    const POINT moved = frame_dialog::dial_point(POINT{488, 511}, 45.0f);
    // The offset 353 is the one found around 500, so the centre is added after the cut and does
    // not change the rounding.
    EXPECT_EQ(moved.x, 488 + 353);
    EXPECT_EQ(moved.y, 511 + 353);
}

// The pointer gives a direction, and the line is then drawn at the full 500 units however near the
// pointer was. For the steep case the offset (10, -200) is 200.25 long; scaled to 500 it is
// (24.97, -499.4), cut to (24, -499), which is the point (524, 1). On the axes the full 500 is
// reached, unlike in dial_point, where a quarter turn lands one short.
TEST(FrameDialogDial, PointerGivesTheAngleAndALineOfFullLength) {
    const POINT centre{500, 500};
    const struct {
        const char* name;
        POINT pointer;
        std::string angle;
        POINT point;
    } cases[] = {
        {"right", {700, 500}, "0.00", {1000, 500}},
        {"below", {500, 520}, "90.00", {500, 1000}},
        {"left", {3, 500}, "180.00", {0, 500}},
        {"above", {500, -900}, "270.00", {500, 0}},
        {"below right", {600, 600}, "45.00", {853, 853}},
        {"above left", {400, 400}, "225.00", {147, 147}},
        {"above right, steep", {510, 300}, "272.86", {524, 1}},
        // Outside the square the direction is all that counts.
        {"far below left", {-2000, 3000}, "135.00", {147, 853}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const frame_dialog::DialTurn turn = frame_dialog::angle_from_point(c.pointer, centre);
        EXPECT_EQ(two_places(turn.angle), c.angle);
        EXPECT_EQ(turn.point.x, c.point.x);
        EXPECT_EQ(turn.point.y, c.point.y);
    }
}

TEST(FrameDialogDial, AngleOfAnAnglesPointIsThatAngle) {
    const POINT centre{489, 511};
    // The angles lie close to the axes, on both sides of 0 and of 180, where a mistaken quadrant
    // or sign would show at once. At 1 degree the offset (499.92, 8.73) is cut to (499, 8), which
    // reads back as 0.92 degrees and stays within the tolerance.
    for (const float angle : {1.0f, 44.0f, 91.0f, 179.0f, 181.0f, 268.0f, 300.0f, 359.0f}) {
        SCOPED_TRACE(angle);
        const frame_dialog::DialTurn turn =
            frame_dialog::angle_from_point(frame_dialog::dial_point(centre, angle), centre);
        // The point's truncation to whole units costs at most a tenth of a degree.
        EXPECT_NEAR(turn.angle, angle, 0.12f);
    }
}

// Unwanted characters are taken out one by one and the rest closes up, so "3,5" becomes 35: the
// comma does not count as a decimal point. Of several points the first stays, which makes "1.2.3"
// into 1.23. Empty text is accepted unchanged.
TEST(FrameDialogFilter, KeepsAPlainUnsignedDecimalNumber) {
    const struct {
        const char* text;
        const char* kept;
        bool changed;
    } cases[] = {
        {"-5", "5", true},
        {"1.2.3", "1.23", true},
        // Pasted at once, the point follows a removed letter and goes too.
        {"12a.5", "125", true},
        // Typed key by key, the letter is gone before the point arrives.
        {"12.5", "12.5", false},
        {".5", ".5", false},
        {"", "", false},
        {"5-", "5", true},
        {"3,5", "35", true},
        {" 7", "7", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const frame_dialog::FilteredText f = frame_dialog::filter_number(c.text);
        EXPECT_EQ(f.text, c.kept);
        // The flag is checked apart from the text, since it tells the caller whether anything was
        // removed.
        EXPECT_EQ(f.changed, c.changed);
    }
}

// Lengths are held in 1/1200 inch. Unit 5 depends on the resolution: 1800 x 300 / 1200 = 450. The
// other units ignore it, so 2400 still shows as 5.080 in unit 1 at 0 dpi. Unit 5 at 0 dpi gives 0
// in both directions instead of dividing by zero. Units 3, 4 and 5 show whole numbers, cut and not
// rounded: 1199 in unit 3 is 5.995 and shows 5.
TEST(FrameDialogUnits, LengthsShowInEachUnitAndComeBack) {
    const struct {
        int length, unit, dpi;
        const char* text;
    } shown[] = {
        {1800, 5, 300, "450"},  {1200, 1, 300, "2.540"}, {1200, 3, 300, "6"},    {1200, 0, 300, "1.000"},
        {1200, 2, 300, "25.400"}, {1200, 4, 300, "72"},  {1199, 3, 300, "5"},    {1800, 5, 0, "0"},
        {0, 0, 300, "0.000"},   {2400, 1, 0, "5.080"},
    };
    for (const auto& c : shown) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(frame_dialog::length_text(c.length, c.unit, c.dpi), c.text);
    }
    const struct {
        float value;
        int unit, dpi;
        float length;
    } entered[] = {
        {450.0f, 5, 300, 1800.0f}, {2.54f, 1, 300, 1200.0f}, {6.0f, 3, 0, 1200.0f},
        {72.0f, 4, 0, 1200.0f},    {10201.0f, 5, 1200, 10201.0f}, {450.0f, 5, 0, 0.0f},
    };
    for (const auto& c : entered) {
        SCOPED_TRACE(c.value);
        // The way back is computed in float, where 2.54 has no exact form, so a hundredth of a
        // unit is allowed.
        EXPECT_NEAR(frame_dialog::to_1200(c.value, c.unit, c.dpi), c.length, 1e-2f);
    }
}

// The other side is typed x other_side / side, as in 450 x 600 / 1800 = 150. The two opening sides
// enter as a ratio, so the result is in whatever unit the typed value had.
TEST(FrameDialogLock, OtherSideFollowsTheOpeningProportions) {
    const struct {
        float typed;
        int side, other_side;
        bool kept;
        float other;
    } cases[] = {
        {2.0f, 2400, 1200, true, 1.0f},  // a width on a frame twice as wide as high
        {1.0f, 1200, 2400, true, 2.0f},  // a height on the same frame
        {450.0f, 1800, 600, true, 150.0f},
        {3.0f, 0, 1200, false, -1.0f},   // no proportion to keep
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The start value shows that a refusal leaves the output alone: with an opening side of 0
        // there is no ratio, and -1 must still be there afterwards.
        float other = -1.0f;
        EXPECT_EQ(frame_dialog::locked_side(c.typed, c.side, c.other_side, &other), c.kept);
        EXPECT_FLOAT_EQ(other, c.other);
    }
}

TEST(FrameDialogChecks, RefuseTheFirstFaultInOrderAndTakeTheRest) {
    // An 8.5 x 11.7 inch area, frames at least 0.1 inch.
    const FrameLimits limits{RECT{0, 0, 10200, 14040}, SIZE{120, 120}};
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    // An entry holds left, top, width and height in 1/1200 inch, while the frame handed back holds
    // its four edges. Turned frames are judged by the box around their corners but handed back
    // unturned. At 45 degrees 80 x 80 covers 113 and fails the minimum of 120, while 100 x 100
    // covers 141 and passes. At 30 degrees 2400 x 1200 covers 2678 in width, so around its centre
    // at 1300 it reaches to -39.
    const struct {
        const char* name;
        FrameEntry entry;
        float angle;
        int refusal;
        RECT frame;
    } cases[] = {
        {"flush with the area", {0, 0, 10200, 1200}, 0, 0, {0, 0, 10200, 1200}},
        {"1/1200 inch further", {0, 0, 10201, 1200}, 0, text::kTextMsgWidthOutOfRange, {}},
        {"flush at the bottom", {0, 12840, 1200, 1200}, 0, 0, {0, 12840, 1200, 14040}},
        {"past the bottom", {0, 12841, 1200, 1200}, 0, text::kTextMsgHeightOutOfRange, {}},
        {"left of the area", {-1, 0, 1200, 1200}, 0, text::kTextMsgWidthOutOfRange, {}},
        {"above the area", {0, -1, 1200, 1200}, 0, text::kTextMsgHeightOutOfRange, {}},
        {"beyond the largest coordinate", {32000, 0, 1000, 1200}, 0, text::kTextMsgWidthOutOfRange, {}},
        {"out of range before no width", {-1, 0, 0, 1200}, 0, text::kTextMsgWidthOutOfRange, {}},
        {"height out of range before no width", {0, 32000, 0, 1000}, 0, text::kTextMsgHeightOutOfRange, {}},
        {"no width", {0, 0, 0, 1200}, 0, text::kTextWidthUnderRange, {}},
        {"a negative height", {0, 0, 1200, -5}, 0, text::kTextHeightUnderRange, {}},
        // Truncated to nothing, though turned it would cover the minimum.
        {"under a unit wide, turned", {0, 0, 0.6f, 3469}, 5, text::kTextWidthUnderRange, {}},
        {"under a unit high, turned", {0, 3469, 3469, 0.57f}, 5, text::kTextHeightUnderRange, {}},
        {"one unit high, turned", {100, 3469, 3469, 1.0f}, 5, 0, {100, 3469, 3569, 3470}},
        {"narrower than the minimum", {0, 0, 119, 1200}, 0, text::kTextWidthUnderRange, {}},
        {"lower than the minimum", {0, 0, 1200, 119}, 0, text::kTextHeightUnderRange, {}},
        {"both too small: width first", {0, 0, 100, 100}, 0, text::kTextWidthUnderRange, {}},
        // Turned, the frame covers more than its sides: what it covers counts.
        {"small, turned, still too small", {500, 500, 80, 80}, 45, text::kTextWidthUnderRange, {}},
        {"small, turned, covering enough", {500, 500, 100, 100}, 45, 0, {500, 500, 600, 600}},
        {"turned corners leave the left", {100, 100, 2400, 1200}, 30, text::kTextMsgWidthOutOfRange, {}},
        {"the same unturned fits", {100, 100, 2400, 1200}, 0, 0, {100, 100, 2500, 1300}},
        {"turned corners leave the bottom", {5000, 12800, 1200, 1200}, 45, text::kTextMsgHeightOutOfRange, {}},
        {"fractions dropped", {10.7f, 0.2f, 1199.9f, 1200.5f}, 0, 0, {10, 0, 1209, 1200}},
        {"no number", {kNaN, 0, 1200, 1200}, 0, text::kTextMsgWidthOutOfRange, {}},
        {"no number for the height", {0, 0, 1200, kNaN}, 0, text::kTextMsgHeightOutOfRange, {}},
    };
    // In the fractions row each number is cut before the sum: 10.7 and 1199.9 give 10 + 1199 =
    // 1209, where cutting the sum would give 1210. The rows without a number matter because NaN
    // compares false with everything, so a check that merely looked for values too large would let
    // it pass.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // -7 is in no expected frame, so an edge still holding it was not written.
        RECT frame{-7, -7, -7, -7};
        EXPECT_EQ(frame_dialog::check_frame(c.entry, c.angle, limits, &frame), c.refusal);
        if (c.refusal != 0) {
            EXPECT_EQ(frame.left, -7) << "a refused frame is not handed back";
            // Refused rows carry an empty frame as filler, which must not be compared.
            continue;
        }
        EXPECT_EQ(frame.left, c.frame.left);
        EXPECT_EQ(frame.top, c.frame.top);
        EXPECT_EQ(frame.right, c.frame.right);
        EXPECT_EQ(frame.bottom, c.frame.bottom);
    }
}

}  // namespace
