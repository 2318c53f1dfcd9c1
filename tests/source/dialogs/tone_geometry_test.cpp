/*
 * Runs tables of worked values through the arithmetic behind the tone controls, with no window or
 * message involved. Strip positions are checked against levels and shifts, and midtones against
 * gammas, in both directions, because rounding and limits make the way back differ from the way
 * out. The rest covers typed numbers and the histogram's vertical scale. The tests share no state,
 * so a failing row points straight at one formula.
 */
#include "source/dialogs/tone_geometry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace dialogs;

// The last pixel stands for level 255, so the span is width - 1. Level 128 on 151 pixels lies 128
// * 150 / 255 = 75 pixels in, at 82. Back, 75 * 255 / 150 = 127.5 has to round up to return 128.
TEST(LevelStrip, LevelsAndPixelsMapBothWaysOverTheWholeStrip) {
    struct Case { int left, width, level, x; };
    const Case cases[] = {
        {10, 256, 0, 10}, {10, 256, 255, 265}, {7, 151, 128, 82}, {7, 151, 255, 157}, {3, 11, 26, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << "+" << c.width << " level " << c.level);
        EXPECT_EQ(level_to_x(c.left, c.width, c.level), c.x);
        EXPECT_EQ(x_to_level(c.left, c.width, c.x), c.level);
    }
}

// The two halves of a row are separate checks. Shift 50 lies 150 * 201 / 200 = 150.75 pixels in,
// cut to 150, so it is drawn at 170. The way back divides by 200, so pixel 21 reads -99.
TEST(BalanceStrip, TheWayBackDividesByOnePixelLess) {
    // Strip [20, 221): +100 is drawn at the strip's right edge, and the last
    // pixel inside it (220) already reads +100.
    struct Case { int x_of_shift_in, shift_in, x_in, shift_of_x; };
    const Case cases[] = {
        {20, -100, 20, -100}, {221, 100, 220, 100}, {120, 0, 120, 0}, {170, 50, 170, 50}, {70, -50, 21, -99},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "shift " << c.shift_in << ", x " << c.x_in);
        EXPECT_EQ(shift_to_x(20, 221, c.shift_in), c.x_of_shift_in);
        EXPECT_EQ(x_to_shift(20, 221, c.x_in), c.shift_of_x);
    }
}

// Gamma is in hundredths, and the midtone lies at 0.5 to the power of gamma / 100 of the span.
// Gamma 10 gives 0.933 * 255, rounded to 238, and an empty span stays on the shadow.
TEST(Midtone, GammaPlacesTheMidtoneBetweenShadowAndHighlight) {
    struct Case { int gamma, shadow, highlight, midtone; };
    const Case cases[] = {
        {100, 0, 255, 128}, {1000, 0, 255, 0}, {10, 0, 255, 238}, {100, 40, 200, 120}, {100, 10, 10, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "gamma " << c.gamma << " in " << c.shadow << ".." << c.highlight);
        EXPECT_EQ(midtone_from_gamma(c.gamma, c.shadow, c.highlight), c.midtone);
    }
}

// The limits are 10 and 1000. Midtone 254 would come to less than 1 and is raised to 10, and 41 in
// 40..2000 would come to about 1094 and is cut to 1000.
TEST(Midtone, TheMidtoneGivesTheGammaHeldToATenthAndTen) {
    // A midtone on the shadow has no logarithm: it reads as the largest gamma.
    struct Case { int midtone, shadow, highlight, gamma; };
    const Case cases[] = {
        {128, 0, 255, 100}, {1, 0, 255, 800}, {254, 0, 255, 10}, {0, 0, 255, 1000}, {5, 5, 200, 1000},
        {41, 40, 2000, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "midtone " << c.midtone << " in " << c.shadow << ".." << c.highlight);
        EXPECT_EQ(gamma_from_midtone(c.midtone, c.shadow, c.highlight), c.gamma);
    }
}

// The ratio is the midtone's share of the span, 20 / 100 = 0.2 in the third row. An empty span has
// no share and reads as the middle, 0.5.
TEST(Midtone, ARatioNeverDividesByAnEmptySpan) {
    struct Case { int midtone, shadow, highlight; float ratio; };
    const Case cases[] = {{10, 10, 10, 0.5f}, {64, 0, 128, 0.5f}, {30, 10, 110, 0.2f}, {0, 0, 0, 0.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.midtone << " in " << c.shadow << ".." << c.highlight);
        EXPECT_FLOAT_EQ(midtone_ratio(c.midtone, c.shadow, c.highlight), c.ratio);
    }
}

// A minus counts only as the first character, and the text ends at the first character that does
// not fit. A lone "-" is kept, so a user can go on typing a negative number, and it reads as 0.
TEST(NumberText, SignedFilterKeepsTheLeadingNumber) {
    struct Case { const char* typed; const char* kept; int value; };
    const Case cases[] = {
        {"12a", "12", 12}, {"-5x", "-5", -5}, {"a12", "", 0}, {"--3", "-", 0},
        {"150", "150", 150}, {"", "", 0}, {"7-2", "7", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::string kept = filter_signed_number(c.typed);
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(leading_integer(kept), c.value);
    }
}

// "1e99" is read with its exponent and held to 100000000, since the true value would not fit an
// int. Text without a number gives 0.
TEST(NumberText, DecimalsReadAsTruncatedHundredths) {
    struct Case { const char* typed; int hundredths; };
    const Case cases[] = {{"20", 2000}, {"1.5", 150}, {"0.05", 5}, {"abc", 0}, {"1e99", 100000000}, {"", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(decimal_hundredths(c.typed), c.hundredths);
    }
}

// With a height of 63, the full scale is 63 * 0.95 / 1000 = 0.05985. If the fourth count is at
// most half the peak, it sets the scale instead, 63 / 500 = 0.126, and taller bars exceed the
// height. A fourth count of 0 must not be divided by, so it falls back to the full scale.
TEST(HistogramScale, OneSpikeScalesToTheFourthLargestCount) {
    struct Case { unsigned max, fourth; bool force; double scale; };
    const Case cases[] = {
        {0, 0, false, 0.0},           // nothing to draw
        {1000, 600, false, 0.05985},  // the fourth is close to the peak: 95 %
        {1000, 500, false, 0.126},    // at half the peak: scaled to the fourth
        {1001, 500, false, 0.126},    // the halving is an integer one
        {1000, 0, false, 0.05985},    // fewer than four distinct counts
        {1000, 100, true, 0.05985},   // forced to the full scale
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.max << "/" << c.fourth << (c.force ? " forced" : ""));
        EXPECT_NEAR(histogram_scale(c.max, c.fourth, 63, c.force), c.scale, 1e-9);
    }
}

}  // namespace
