// The output size of a turned separation job: which settings make the
// program shrink one dimension, by how much, the crop of the scaled image,
// and the settings kept in percent afterwards with the size they give.
#include <gtest/gtest.h>

#include <vector>

#include "source/control/binu_blocks.h"
#include "source/control/handoff_scale.h"
#include "source/control/separation_output.h"
#include "source/jobs/job.h"
#include "source/twain/common/unit_value.h"

namespace {

// An inch by half an inch, an inch and a half in from the bed's corner.
constexpr RECT kFrame{2400, 1200, 3600, 1800};
constexpr int kDpi = 300;

CScaleInfo settings(bool locked, int unit, float width, float height) {
    CScaleInfo s;
    s.SetLocked(locked ? 1 : 0).SetUnit(unit).SetWidth(width).SetHeight(height);
    return s;
}

TEST(HandoffScale, OnlyUnequalUnlockedTurnedSettingsShrinkOneDimension) {
    struct Case {
        const char* what;
        CScaleInfo settings;
        float rotation;
        bool scaled_crop;
        bool to_percent;
        int record_x;
        int record_y;
        float x_percent;
        float y_percent;
    };
    const int pct = CUnitValue::kPercent;
    const Case cases[] = {
        {"inactive", settings(false, pct, 100, 100), 30, false, false, 100, 100, 100, 100},
        {"wider than tall", settings(false, pct, 150, 75), 30, true, true, 100, 50, 150, 75},
        {"taller than wide", settings(false, pct, 50, 80), 30, true, true, 62, 100, 50, 80},
        {"unequal, not turned", settings(false, pct, 150, 75), 0, false, false, 100, 100, 150, 75},
        {"locked and turned", settings(true, pct, 150, 150), 30, false, true, 100, 100, 150, 150},
        {"locked, not turned", settings(true, pct, 150, 150), 0, false, false, 100, 100, 150, 150},
        // Two inches of a one-inch side, half an inch of a half-inch one.
        {"inches", settings(false, CUnitValue::kInch, 2.0f, 0.5f), -12.5f, true, true, 100, 50, 200, 100},
        // 600 by 300 pixels at 300 dpi: twice each side, so equal.
        {"pixels, equal", settings(false, CUnitValue::kPixel, 600, 300), 30, false, false, 100, 100, 200, 200},
        {"pixels, unequal", settings(false, CUnitValue::kPixel, 300, 300), 30, true, true, 50, 100, 100, 200},
        // The engine scans both at 150 %: nothing is left for the program.
        {"equal in whole percent", settings(false, pct, 150.4f, 150.2f), 30, false, false, 100, 100, 150.4f, 150.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const HandoffScale scale = handoff_scale(c.settings, kFrame, c.rotation, kDpi);
        EXPECT_EQ(scale.scaled_crop, c.scaled_crop);
        EXPECT_EQ(scale.to_percent, c.to_percent);
        EXPECT_EQ(scale.record_x, c.record_x);
        EXPECT_EQ(scale.record_y, c.record_y);
        EXPECT_FLOAT_EQ(scale.x_percent, c.x_percent);
        EXPECT_FLOAT_EQ(scale.y_percent, c.y_percent);
        const CScaleInfo percent = handoff_scale_in_percent(c.settings, scale);
        EXPECT_EQ(percent.GetUnit(), CUnitValue::kPercent);
        EXPECT_FLOAT_EQ(percent.GetWidth(), c.x_percent);
        EXPECT_FLOAT_EQ(percent.GetHeight(), c.y_percent);
        EXPECT_EQ(percent.GetLocked(), c.settings.GetLocked());
    }
}

TEST(HandoffScale, TheCropIsTakenFromTheScaledTurnedBox) {
    // The frame turned by 30 degrees twice is about 1720 by 1639 (1/1200
    // inch; the turned boxes take whole units outward); at 300 dpi, 150 %
    // across and 75 % down, about 646 by 307 pixels, the output of 448 by
    // 112 centred in it.
    HandoffScale wide = handoff_scale(settings(false, CUnitValue::kPercent, 150, 75), kFrame, 30, kDpi);
    struct Case {
        const char* what;
        float rotation;
        int orientation;
        int width;
        int height;
        RECT crop;  // right or bottom 0: empty
    };
    const Case cases[] = {
        {"across", 30, 6871, 448, 112, {98, 97, 546, 209}},
        {"on its side", 30, 6872, 112, 448, {97, 98, 209, 546}},
        // Wider than the box: starts at its edge and ends at its other one.
        {"wider than the box", 30, 6871, 700, 112, {0, 97, 646, 209}},
        {"a quarter turn in all", 90, 6871, 112, 448, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RECT crop = handoff_scaled_crop(kFrame, c.rotation, c.orientation, c.width, c.height, wide, kDpi);
        EXPECT_NEAR(crop.left, c.crop.left, 1);
        EXPECT_NEAR(crop.top, c.crop.top, 1);
        EXPECT_NEAR(crop.right, c.crop.right, 2);
        EXPECT_NEAR(crop.bottom, c.crop.bottom, 2);
        if (c.crop.right != 0 && c.width <= 646)
            EXPECT_EQ(crop.right - crop.left, c.width);
    }
}

std::vector<uint8_t> fixed(float x) {
    std::vector<uint8_t> out;
    binu::put_fixed(out, x);
    return out;
}

std::vector<uint8_t> bytes_at(const std::vector<uint8_t>& block, size_t at) {
    // After the length word.
    return std::vector<uint8_t>(block.begin() + 2 + static_cast<long>(at), block.begin() + 6 + static_cast<long>(at));
}

TEST(HandoffScale, ThePlanTellsTheProgramItsScalesAndKeepsTheSettingsInPercent) {
    struct Case {
        const char* what;
        CScaleInfo settings;
        float rotation;
        float record_x;  // the block's values, as fractions
        float record_y;
        bool scaled_crop;
        int unit_after;
    };
    const Case cases[] = {
        {"unequal inches, turned", settings(false, CUnitValue::kInch, 2.0f, 0.5f), 30, 1.0f, 0.5f, true,
         CUnitValue::kPercent},
        {"unequal percent, not turned", settings(false, CUnitValue::kPercent, 150, 75), 0, 1.0f, 1.0f, false,
         CUnitValue::kPercent},
        {"locked millimetres, turned", settings(true, CUnitValue::kMillimetre, 38.1f, 19.05f), 30, 1.0f, 1.0f,
         false, CUnitValue::kPercent},
        {"locked millimetres, not turned", settings(true, CUnitValue::kMillimetre, 38.1f, 19.05f), 0, 1.0f, 1.0f,
         false, CUnitValue::kMillimetre},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CJob job;
        job.SetScanRect(kFrame.left, kFrame.top, kFrame.right, kFrame.bottom);
        job.SetCustomResolution(kDpi);
        job.SetScanMode(32826);
        job.SetFileFormat(1, 0);
        job.SetRotation(c.rotation);
        job.SetScale(c.settings);
        const int x_dpi = job.GetOutputXDpi();
        const int y_dpi = job.GetOutputYDpi();
        const control::SeparationPlan plan = control::PlanSeparationJob(job, 100, false);
        const std::vector<uint8_t>& block3 = plan.blocks[2];
        ASSERT_GT(block3.size(), 46u);
        EXPECT_EQ(bytes_at(block3, 8), fixed(c.record_x));
        EXPECT_EQ(bytes_at(block3, 12), fixed(c.record_y));
        if (c.scaled_crop) {
            // Two inches of the turned box's 1720 less the 600 pixels of
            // the output, halved: about 130 pixels in from the left.
            const std::vector<uint8_t> left = bytes_at(block3, 28);
            EXPECT_NEAR(left[0] << 8 | left[1], 130, 2);
        }
        EXPECT_EQ(job.GetScaleInfo().GetUnit(), c.unit_after);
        // The same size afterwards, whatever unit holds it.
        EXPECT_EQ(job.GetOutputXDpi(), x_dpi);
        EXPECT_EQ(job.GetOutputYDpi(), y_dpi);
    }
}

}  // namespace
