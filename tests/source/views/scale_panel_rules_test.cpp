// The output-size panel's arithmetic: unit commands, the valid range of a
// typed value, the shown text and how a typed value moves the other side.
#include <gtest/gtest.h>

#include "source/twain/common/scale_info.h"
#include "source/views/scale_panel_rules.h"

namespace {

using views::ScaleBasis;
using views::ScaleSide;

// Checks the size panel's arithmetic through plain function calls, with no window: commands to
// unit numbers and back, the range of a typed value, its shown text, and its effect on a
// CScaleInfo. Frame sizes are in 1/1200 inch, and a unit number means the same in all the tests: 0
// is inches, 2 millimetres, 5 pixels and 6 percent. Apart from the clamp test, each walks a table
// of literal results, and SCOPED_TRACE or a streamed value names the failing row.
TEST(ScalePanelUnits, CommandsAndUnitsMapBothWays) {
    struct Case {
        int command;
        int unit;
    };
    // The commands are consecutive but the units are not: 32866 gives 5 and 32867 goes back to 3,
    // so subtracting a base from the command would not do.
    const Case cases[] = {{32863, 0}, {32864, 1}, {32865, 2}, {32866, 5}, {32867, 3}, {32868, 4}, {32869, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(views::unit_from_command(c.command), c.unit);
        EXPECT_EQ(views::command_from_unit(c.unit), c.command);
    }
    // The neighbours just below and above the block must fail too. Failure is -1 because 0 is
    // itself a valid unit.
    for (int outside : {32862, 32870, 0, -1})
        EXPECT_EQ(views::unit_from_command(outside), -1) << outside;
    for (int outside : {-1, 7, 100})
        EXPECT_EQ(views::command_from_unit(outside), -1) << outside;
}

// The limits are scales of 100 / resolution and 100 x maximum / resolution percent, converted to
// the unit, with the lower one raised to 1 if it falls below. One inch at 10 dpi with a maximum of
// 20 allows 10 % to 200 %, so 2.54 to 50.8 mm.
TEST(ScalePanelRange, KeepsTheImpliedResolutionBetweenOneDpiAndTheMaximum) {
    struct Case {
        const char* what;
        ScaleBasis basis;
        int unit;
        float minimum, maximum;
    };
    const Case cases[] = {
        {"percent at 100 dpi, maximum 2400", {1200, 100, 2400}, 6, 1.0f, 2400.0f},
        // 2 x (100 / 300) / 100 = 0.0067 inch, raised to 1; 400 % of 2 inches.
        {"inches of a 2-inch frame at 300 dpi, maximum 1200", {2400, 300, 1200}, 0, 1.0f, 8.0f},
        {"percent at 300 dpi, maximum 1200", {2400, 300, 1200}, 6, 1.0f, 400.0f},
        {"pixels of a 1-inch frame at 100 dpi, maximum 600", {1200, 100, 600}, 5, 1.0f, 600.0f},
        {"millimetres of a 1-inch frame at 10 dpi, maximum 20", {1200, 10, 20}, 2, 2.54f, 50.8f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const views::ValueRange range = views::scale_value_range(c.basis, c.unit);
        EXPECT_NEAR(range.minimum, c.minimum, 0.01f);
        EXPECT_NEAR(range.maximum, c.maximum, 0.01f);
    }
}

TEST(ScalePanelRange, ClampsIntoTheRange) {
    const views::ValueRange range{1.0f, 2400.0f};
    EXPECT_EQ(views::clamp_to_range(5000.0f, range), 2400.0f);
    EXPECT_EQ(views::clamp_to_range(0.0f, range), 1.0f);
    // A value inside the range keeps its fraction; dropping decimals is left to the text.
    EXPECT_EQ(views::clamp_to_range(150.5f, range), 150.5f);
}

// The value is converted from its own unit to the display unit before it is formatted. One inch is
// 72 in unit 4 and 6 in unit 3, and both are shown without decimals, like pixels and percent.
TEST(ScalePanelText, ShowsThreeDecimalsForLengthsAndWholeNumbersOtherwise) {
    struct Case {
        float value;
        int unit;
        ScaleBasis basis;
        int display;
        const char* shown;
    };
    const Case cases[] = {
        {100.0f, 6, {2400, 300, 1200}, 0, "2.000"},   // 100 % of a 2-inch frame
        {2.0f, 0, {2400, 300, 1200}, 2, "50.800"},
        {2.0f, 0, {2400, 300, 1200}, 5, "600"},       // 2 inches at 300 dpi
        {150.9f, 6, {1200, 100, 2400}, 6, "150"},     // truncated, not rounded
        {1.0f, 0, {1200, 100, 2400}, 4, "72"},
        {1.0f, 0, {1200, 100, 2400}, 3, "6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(views::scale_value_text(c.value, c.unit, c.basis, c.display), c.shown);
    }
}

// With the lock on, the other side follows the frame's proportions for a length, 1.5 x 2400 / 1200
// = 3, but copies the value for percent. With the lock off it keeps its physical size and is only
// re-expressed when the unit changes: 50 % of 4800 is 2 inches.
TEST(ScalePanelApply, LockAndUnitDecideWhatHappensToTheOtherSide) {
    struct Case {
        const char* what;
        int locked;
        int unit_before;
        float width_before, height_before;
        ScaleSide side;
        float value;
        int unit;
        SIZE frame;
        int resolution;
        float width, height;
        int height_master;
    };
    const Case cases[] = {
        {"locked inches on a 1200 x 2400 frame: the height doubles the width", 1, 0, 1.0f, 2.0f, ScaleSide::Width, 1.5f,
         0, {1200, 2400}, 300, 1.5f, 3.0f, 0},
        {"locked percent: both sides take the value", 1, 6, 100.0f, 100.0f, ScaleSide::Width, 250.0f, 6, {1200, 2400},
         300, 250.0f, 250.0f, 0},
        {"locked height in inches: the width halves", 1, 0, 1.0f, 2.0f, ScaleSide::Height, 4.0f, 0, {1200, 2400}, 300,
         2.0f, 4.0f, 1},
        {"unlocked, percent to inch: the height is converted", 0, 6, 100.0f, 50.0f, ScaleSide::Width, 3.0f, 0,
         {2400, 4800}, 300, 3.0f, 2.0f, 0},
        {"unlocked, same unit: the other side stays", 0, 6, 100.0f, 50.0f, ScaleSide::Width, 70.0f, 6, {2400, 4800},
         300, 70.0f, 50.0f, 0},
        {"unlocked, percent to pixel height: the width is converted", 0, 6, 50.0f, 100.0f, ScaleSide::Height, 300.0f,
         5, {2400, 1200}, 300, 300.0f, 300.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CScaleInfo scale;
        scale.SetLocked(c.locked).SetUnit(c.unit_before).SetWidth(c.width_before).SetHeight(c.height_before);
        // Starts the flag at the opposite of what the row expects, so the check below passes only
        // if apply_scale_value writes it.
        scale.SetYMaster(c.side == ScaleSide::Width ? 1 : 0);
        views::apply_scale_value(scale, c.side, c.value, c.unit, c.frame, c.resolution);
        EXPECT_NEAR(scale.GetWidth(), c.width, 0.001f);
        EXPECT_NEAR(scale.GetHeight(), c.height, 0.001f);
        EXPECT_EQ(scale.GetUnit(), c.unit);
        EXPECT_EQ(scale.GetYMaster(), c.height_master);
        EXPECT_EQ(scale.GetLocked(), c.locked);
    }
}

}  // namespace
