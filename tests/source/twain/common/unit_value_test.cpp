#include "source/twain/common/unit_value.h"

#include <gtest/gtest.h>

TEST(CUnitValue, ConvertsBetweenLengthsPixelsAndPercent) {
    struct Case { int unit; float value; float reference; int dpi; int to; float expected; };
    const Case cases[] = {
        {2, 25.4f, 4.0f, 300, 0, 1.0f},   // mm to inch
        {0, 1.0f, 4.0f, 300, 3, 6.0f},    // inch to pica
        {0, 1.0f, 4.0f, 300, 6, 25.0f},   // inch to percent of 4 inches
        {0, 1.0f, 4.0f, 300, 5, 300.0f},  // inch to pixels at 300 dpi
        {6, 50.0f, 4.0f, 300, 1, 5.08f},  // percent to cm
        {6, 50.0f, 4.0f, 300, 5, 600.0f}, // percent to pixels
        {5, 150.0f, 3.0f, 300, 6, 16.666666f},
        {5, 150.0f, 3.0f, 300, 4, 36.0f}, // pixels to points
        {4, 72.0f, 2.0f, 200, 2, 25.4f},
        {1, 7.5f, 2.0f, 200, 1, 7.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " in unit " << c.unit << " to " << c.to);
        const CUnitValue v(c.unit, c.value, c.reference, c.dpi);
        EXPECT_NEAR(v.Convert(c.to), c.expected, 1e-4f);
    }
    const CUnitValue mm(2, 25.4f, 1.0f, 1);
    EXPECT_NEAR(CUnitValue(0, mm.ToInch(), 1.0f, 1).ToPica(), 6.0f, 1e-5f);
}

TEST(CUnitValue, RefusesUnitsOutsideTheTableOnly) {
    CUnitValue v(0, 2.0f, 4.0f, 300);
    EXPECT_FALSE(v.Set(7, 1.0f, 4.0f, 300));
    EXPECT_FALSE(v.Set(-1, 1.0f, 4.0f, 300));
    // Nothing changed: still 2 inches of 4, at 300 dpi.
    EXPECT_FLOAT_EQ(v.ToPercent(), 50.0f);
    EXPECT_FLOAT_EQ(v.ToPixel(), 600.0f);
    EXPECT_FLOAT_EQ(v.Convert(9), 0.0f);
    EXPECT_FLOAT_EQ(v.Convert(-3), 0.0f);
    // A reference or dpi of 0 is taken.
    EXPECT_TRUE(v.Set(1, 1.0f, 0.0f, 300));
    EXPECT_TRUE(v.Set(1, 1.0f, 4.0f, 0));
    EXPECT_TRUE(v.SetDpi(0));
    EXPECT_TRUE(v.SetReference(0.0f));
    // Never given a reference or a resolution: no conversion through them.
    const CUnitValue unset;
    EXPECT_FLOAT_EQ(unset.ToPixel(), 0.0f);
    EXPECT_FLOAT_EQ(unset.ToPercent(), 0.0f);
}

TEST(CUnitValue, AZeroReferenceOrDpiStopsOnlyTheConversionsThatNeedIt) {
    struct Case { const char* name; int unit; float value; float reference; int dpi; int to; float expected; };
    const Case cases[] = {
        {"inch to pixels, no reference", 0, 1.5f, 0.0f, 300, 5, 450.0f},
        {"pixels to inch, no reference", 5, 450.0f, 0.0f, 300, 0, 1.5f},
        {"inch to cm, neither", 0, 1.0f, 0.0f, 0, 1, 2.54f},
        {"pica to point, neither", 3, 6.0f, 0.0f, 0, 4, 72.0f},
        {"percent to inch, no dpi", 6, 50.0f, 4.0f, 0, 0, 2.0f},
        {"inch to percent, no reference", 0, 1.0f, 0.0f, 300, 6, 0.0f},
        {"percent to cm, no reference", 6, 50.0f, 0.0f, 300, 1, 0.0f},
        {"inch to pixels, no dpi", 0, 1.0f, 4.0f, 0, 5, 0.0f},
        {"pixels to percent, no dpi", 5, 300.0f, 4.0f, 0, 6, 0.0f},
        {"percent to pixels, no reference", 6, 50.0f, 0.0f, 300, 5, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(CUnitValue(c.unit, c.value, c.reference, c.dpi).Convert(c.to), c.expected, 1e-4f);
        // The setters behave as the constructor does.
        CUnitValue later(c.unit, c.value, 1.0f, 1);
        later.SetReference(c.reference);
        later.SetDpi(c.dpi);
        EXPECT_NEAR(later.Convert(c.to), c.expected, 1e-4f);
    }
}

TEST(FormatUnitValue, LengthsGetThreeDecimalsCountsAWholeNumber) {
    struct Case { float value; int unit; const char* text; };
    const Case cases[] = {
        {12.3456f, 1, "12.346"}, {12.9f, 5, "12"}, {-12.9f, 6, "-12"}, {3.0f, 0, "3.000"},
        {7.25f, 9, "7.250"}, {99.99f, 3, "99"}, {1e30f, 4, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatUnitValue(c.value, c.unit), c.text);
    }
}
