#include "source/twain/common/scale_info.h"

#include <gtest/gtest.h>

TEST(CScaleInfo, OnlyOneHundredPercentBothWaysIsInactive) {
    struct Case { int unit; float width; float height; bool active; };
    const Case cases[] = {
        {6, 100.0f, 100.0f, false},
        {6, 100.0f, 99.0f, true},
        {6, 101.0f, 100.0f, true},
        {5, 100.0f, 100.0f, true},
        {0, 100.0f, 100.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.unit << " " << c.width << " x " << c.height);
        CScaleInfo scale;
        scale.SetUnit(c.unit).SetWidth(c.width).SetHeight(c.height);
        EXPECT_EQ(scale.IsActive() != 0, c.active);
    }
}

TEST(CScaleInfo, DefaultsAreLockedPercentWithTheWidthMaster) {
    CScaleInfo scale;
    EXPECT_FALSE(scale.IsActive());
    EXPECT_EQ(scale.GetLocked(), 1);
    EXPECT_EQ(scale.GetUnit(), 6);
    EXPECT_EQ(scale.GetYMaster(), 0);
    scale.SetLocked(0).SetWidth(3.5f).SetHeight(2.25f).SetUnit(1).SetYMaster(1);
    scale.SetDefaults();
    EXPECT_EQ(scale, CScaleInfo());
}

TEST(CScaleInfo, EqualityLooksAtEveryMember) {
    const CScaleInfo base;
    CScaleInfo changed[5];
    changed[0].SetLocked(0);
    changed[1].SetWidth(100.5f);
    changed[2].SetHeight(7.0f);
    changed[3].SetUnit(2);
    changed[4].SetYMaster(1);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(changed[i], base);
        CScaleInfo copy;
        copy.Assign(changed[i]);
        EXPECT_EQ(copy, changed[i]);
    }
}
