// The turn-and-mirror mapping: angles and orientation ids, the quarter-turn
// formulas, mirrors, and where a mapped point still counts as inside.
#include "source/jobs/rotate_transform.h"

#include <gtest/gtest.h>

namespace image_test {
namespace {

// The orientation id adds its own turn to the free angle, and the sum is taken modulo 360. From
// the table, 6872 adds 270, 6873 adds 180 and 6874 adds 90, so -450 with 6871 ends at 270 and 720
// with 6873 at 180. An id that is not known, 4242 here, adds nothing and sets no mirror.
TEST(RotateTransform, OrientationIdsAddToTheAngle) {
    struct Case {
        float angle;
        int id;
        float cos;
        float sin;
        BOOL mirror_x;
        BOOL mirror_y;
    };
    const Case cases[] = {
        {0, 6871, 1, 0, FALSE, FALSE},   {0, 6872, 0, -1, FALSE, FALSE}, {0, 6873, -1, 0, FALSE, FALSE},
        {0, 6874, 0, 1, FALSE, FALSE},   {0, 6875, 1, 0, TRUE, FALSE},   {0, 6876, 1, 0, FALSE, TRUE},
        {0, 6877, 0, -1, TRUE, FALSE},   {0, 6878, 0, 1, TRUE, FALSE},   {-450, 6871, 0, -1, FALSE, FALSE},
        {90, 4242, 0, 1, FALSE, FALSE},  {720, 6873, -1, 0, FALSE, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angle << " " << c.id);
        const CRotateTransform t(4, 3, c.angle, c.id);
        // Compared exactly, not within a tolerance: a quarter turn has to give a true 0 or 1,
        // where the library cosine of a rounded pi/2 would leave a tiny remainder.
        EXPECT_EQ(t.cos_angle(), c.cos);
        EXPECT_EQ(t.sin_angle(), c.sin);
        EXPECT_EQ(t.mirror_x(), c.mirror_x);
        EXPECT_EQ(t.mirror_y(), c.mirror_y);
    }
    // 30 degrees and a quarter turn to the left make 120.
    const CRotateTransform t(4, 3, 30.0f, 6874);
    EXPECT_NEAR(t.cos_angle(), -0.5f, 1e-5);
    EXPECT_NEAR(t.sin_angle(), 0.8660254f, 1e-5);
}

TEST(RotateTransform, NormalMapsEveryPixelToItself) {
    const CRotateTransform t(5, 0, 12, 9, 0.0f, 6871);
    // The right and bottom edges are exclusive, so the centre is that of the last pixel: (5 + 12 -
    // 1) / 2 = 8 and (0 + 9 - 1) / 2 = 4.
    EXPECT_FLOAT_EQ(t.centre_x(), 8.0f);
    EXPECT_FLOAT_EQ(t.centre_y(), 4.0f);
    for (int y = 0; y < 9; ++y) {
        for (int x = 5; x < 12; ++x) {
            // -1 lies outside the rectangle, so an output that was not written shows up as a
            // mismatch.
            int sx = -1;
            int sy = -1;
            EXPECT_TRUE(t.MapNearest(x, y, &sx, &sy));
            EXPECT_EQ(sx, x);
            EXPECT_EQ(sy, y);
        }
    }
}

TEST(RotateTransform, QuarterTurnOfAFourByThreeImage) {
    // Centre (1.5, 1), total angle 270: X = 1.5 + (y - 1), Y = 1 - (x - 1.5).
    const CRotateTransform t(4, 3, 0.0f, 6872);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            int ix = 0;
            int iy = 0;
            float fx = 0;
            float fy = 0;
            // The result is ignored because some of these points have no full cell: (0, 0) maps to
            // X = 0.5, Y = 2.5, which lacks a row below.
            t.MapBilinear(x, y, &ix, &iy, &fx, &fy);
            const float X = 1.5f + (y - 1.0f);
            const float Y = 1.0f - (x - 1.5f);
            // Cell and fraction are checked as a sum, so this holds however a negative coordinate
            // is split.
            EXPECT_FLOAT_EQ(ix + fx, X);
            EXPECT_FLOAT_EQ(iy + fy, Y);
        }
    }
}

TEST(RotateTransform, MirrorsReflectAboutTheCentre) {
    const CRotateTransform horizontal(4, 3, 0.0f, 6875);
    const CRotateTransform vertical(4, 3, 0.0f, 6876);
    for (int x = 0; x < 4; ++x) {
        platform::CPoint p;
        EXPECT_TRUE(horizontal.MapPoint(x, 1, &p));
        // The centre lies at 1.5 across and 1 down, so column x goes to 3 - x and, further on, row
        // y to 2 - y.
        EXPECT_EQ(p.x, 3 - x);
        EXPECT_EQ(p.y, 1);
    }
    for (int y = 0; y < 3; ++y) {
        platform::CPoint p;
        EXPECT_TRUE(vertical.MapPoint(2, y, &p));
        EXPECT_EQ(p.x, 2);
        EXPECT_EQ(p.y, 2 - y);
    }
}

TEST(RotateTransform, InsideTestsOfTheNearestAndBilinearForms) {
    const CRotateTransform t(4, 3, 0.0f, 6871);
    int sx = 0;
    int sy = 0;
    EXPECT_TRUE(t.MapNearest(3, 2, &sx, &sy));
    EXPECT_FALSE(t.MapNearest(4, 2, &sx, &sy));  // the last column + 1
    // The outputs are written even when the point is outside, so callers must go by the result and
    // not by the values.
    EXPECT_EQ(sx, 4);
    // Rounding truncates toward zero: -0.5 still lands on row 0, -1.5 not.
    EXPECT_TRUE(t.MapNearest(0, -1, &sx, &sy));
    EXPECT_EQ(sy, 0);
    EXPECT_FALSE(t.MapNearest(0, -2, &sx, &sy));
    EXPECT_EQ(sy, -1);
    int ix = 0;
    int iy = 0;
    float fx = 0;
    float fy = 0;
    EXPECT_TRUE(t.MapBilinear(2, 1, &ix, &iy, &fx, &fy));
    EXPECT_FALSE(t.MapBilinear(3, 1, &ix, &iy, &fx, &fy));  // no column to its right
    // Below 0 the cell starts one further left.
    const CRotateTransform shifted(4, 3, 180.0f, 6871);
    // The half turn about (1.5, 1) takes x = 4 to 3 - 4 = -1. The cell then starts at -2 with
    // fraction 1, which still adds up to -1.
    EXPECT_FALSE(shifted.MapBilinear(4, 0, &ix, &iy, &fx, &fy));
    EXPECT_EQ(ix, -2);
    EXPECT_FLOAT_EQ(fx, 1.0f);
}

}  // namespace
}  // namespace image_test
