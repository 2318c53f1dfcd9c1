// The numbers behind the preview dialogs: what a size field keeps of typed
// text, the limits of whole units, the conversions to 1/1200 inch and the
// moves of the resolution bar.
#include "source/dialogs/preview_dialog_values.h"

#include <gtest/gtest.h>

#include "platform/ui/controls.h"

namespace {

using namespace preview_dialogs;

// A point survives only if it is the first one typed and no character before it was dropped. So
// "1a.5" gives "15", and in "x.7." the second point does not step in for the lost first one. A
// minus sign is dropped like a letter.
TEST(PreviewSizeFilter, KeepsDigitsAndOnlyAnHonestFirstPoint) {
    const struct {
        const char* typed;
        const char* kept;
    } cases[] = {
        {"215.90", "215.90"}, {"1a.5", "15"},   {"1.5.2", "1.52"}, {"-3", "3"},   {"", ""},
        {".5", ".5"},         {"a", ""},        {"12 ", "12"},     {"3..", "3."}, {"x.7.", "7"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(filter_number_text(c.typed), c.kept) << c.typed;
}

// Unit 1034 is the one row whose factor follows the resolution: 300 per inch at 300 dpi and 100 at
// 100 dpi. The other factors stay fixed whatever dpi is passed.
TEST(PreviewSizeUnits, FactorsNumbersAndNames) {
    const struct {
        int id;
        int dpi;
        double per_inch;
        bool whole;
        int name;
    } cases[] = {
        {1031, 300, 1.0, false, 20061}, {1032, 300, 2.54, false, 20062}, {1033, 300, 25.4, false, 20063},
        {1034, 300, 300.0, true, 20064}, {1034, 100, 100.0, true, 20064}, {1035, 300, 6.0, true, 20065},
        {1036, 300, 72.0, true, 20066},
        // An id no unit has is read as inches.
        {6037, 300, 1.0, false, 20061},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const SizeUnit& unit = size_unit(c.id);
        EXPECT_DOUBLE_EQ(units_per_inch(unit, c.dpi), c.per_inch);
        EXPECT_EQ(unit.whole, c.whole);
        EXPECT_EQ(unit.name_text, c.name);
    }
}

// The whole limits are rounded inwards, so a whole number between them never leaves the real
// range: 50.5 goes up to 51 and 51.9 down to 51. The unrounded limits are kept beside them for
// units with fractions.
TEST(PreviewSizeLimits, WholeUnitsDropTheMaximumsFractionAndRoundTheMinimumUp) {
    const struct {
        double minimum, maximum;
        int whole_minimum, whole_maximum;
    } cases[] = {
        {50.5, 850.0, 51, 850},  // 0.505 inch and 8.5 inch at 100 dpi
        {3.0, 51.9, 3, 51},
        {0.0, 0.4, 0, 0},
        {2.01, 2.99, 3, 2},  // no whole number fits: the clamp gives the maximum
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.minimum);
        const FieldLimits limits = field_limits(c.minimum, c.maximum);
        EXPECT_EQ(limits.whole_minimum, c.whole_minimum);
        EXPECT_EQ(limits.whole_maximum, c.whole_maximum);
        EXPECT_DOUBLE_EQ(limits.minimum, c.minimum);
        EXPECT_DOUBLE_EQ(limits.maximum, c.maximum);
    }
}

// Rounding inwards can leave a minimum of 3 above a maximum of 2. The maximum is tested first, so
// 4 becomes 2, while 1 is not above the maximum and is raised to 3, even though 3 exceeds it.
TEST(PreviewSizeLimits, AboveTheMaximumWinsOverBelowTheMinimum) {
    EXPECT_EQ(clamp_to_limits(4, 3, 2), 2);
    EXPECT_EQ(clamp_to_limits(1, 3, 2), 3);
    EXPECT_DOUBLE_EQ(clamp_to_limits(300.0, 10.0, 215.9), 215.9);
    EXPECT_DOUBLE_EQ(clamp_to_limits(0.0, 12.7, 215.9), 12.7);
    EXPECT_DOUBLE_EQ(clamp_to_limits(100.25, 12.7, 215.9), 100.25);
}

// A length is value / per_inch * 1200: 51 pixels at 100 per inch give 612, and 1.999 inches give
// 2398.8, kept as 2398. A factor of zero gives 0 instead of a division.
TEST(PreviewSizeConversion, ToTheUnitAndBackIn1200ths) {
    const struct {
        double value, per_inch;
        int length;
    } cases[] = {
        {2.0, 1.0, 2400},   {215.9, 25.4, 10200}, {5.08, 2.54, 2400}, {51.0, 100.0, 612},
        {36.0, 72.0, 600},  {3.0, 6.0, 600},      {1.999, 1.0, 2398},  // the fraction is dropped
        {7.0, 0.0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(from_unit(c.value, c.per_inch), c.length);
    }
    // The way back keeps the fraction, 606 / 1200 * 100 = 50.5. Rounding is left to the limits and
    // the text, which shows two decimals or none.
    EXPECT_DOUBLE_EQ(to_unit(10200, 25.4), 215.9);
    EXPECT_DOUBLE_EQ(to_unit(606, 100.0), 50.5);
    EXPECT_EQ(size_text(215.9, false), "215.90");
    EXPECT_EQ(size_text(51.0, true), "51");
}

// A line step moves by 1 and a page step by 10, held to 50..300: 296 + 10 stops at 300 and 55 - 10
// at 50. The thumb value counts only for the two thumb codes. The other rows pass 0 there, which
// would show up as a wrong position if it were used.
TEST(PreviewResolutionBar, StepsStopAtTheEnds) {
    const struct {
        const char* name;
        int code, position, thumb;
        int expected;
    } cases[] = {
        {"line right", SB_LINERIGHT, 100, 0, 101},  {"line left", SB_LINELEFT, 100, 0, 99},
        {"line left at the minimum", SB_LINELEFT, 50, 0, 50},
        {"page right", SB_PAGERIGHT, 100, 0, 110}, {"page left", SB_PAGELEFT, 100, 0, 90},
        {"page right from the maximum minus 4", SB_PAGERIGHT, 296, 0, 300},
        {"page left near the minimum", SB_PAGELEFT, 55, 0, 50},
        {"thumb track", SB_THUMBTRACK, 100, 173, 173}, {"thumb position", SB_THUMBPOSITION, 100, 222, 222},
        {"left end", SB_LEFT, 180, 0, 50}, {"right end", SB_RIGHT, 180, 0, 300},
        {"end of scroll", SB_ENDSCROLL, 180, 0, 180},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resolution_bar_position(c.code, c.position, c.thumb, 50, 300), c.expected) << c.name;
}

}  // namespace
