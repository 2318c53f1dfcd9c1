// The proof window's sums: the proportions kept of the output size, the
// display area, the picture's place on the screen, the window around it,
// the cut offsets, and where an oriented image lies in its square.
#include "source/views/proof_geometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace views_test {
namespace {

void expect_rect(const RECT& got, const RECT& want) {
    EXPECT_EQ(got.left, want.left);
    EXPECT_EQ(got.top, want.top);
    EXPECT_EQ(got.right, want.right);
    EXPECT_EQ(got.bottom, want.bottom);
}

TEST(ProofGeometry, TheOutputSizeKeepsOnlyItsProportions) {
    struct Case {
        const char* name;
        int unit;
        float width;
        float height;
        int locked;
        SIZE frame;  // 1/1200 inch
        int dpi;
        float want_width;
        float want_height;
    };
    const Case cases[] = {
        {"identity", 6, 100.0f, 100.0f, 0, {2400, 1200}, 300, 100.0f, 100.0f},
        {"unlocked 200 % x 100 %", 6, 200.0f, 100.0f, 0, {2400, 1200}, 300, 100.0f, 50.0f},
        {"unlocked 50 % x 150 %", 6, 50.0f, 150.0f, 0, {2400, 1200}, 300, 100.0f / 3.0f, 100.0f},
        {"locked 200 % x 200 %", 6, 200.0f, 200.0f, 1, {2400, 1200}, 300, 100.0f, 100.0f},
        {"locked 200 % x 100 %", 6, 200.0f, 100.0f, 1, {2400, 1200}, 300, 100.0f, 100.0f},
        {"equal percentages", 6, 150.0f, 150.0f, 0, {2400, 1200}, 300, 100.0f, 100.0f},
        // 4 in of a 2 in wide frame is 200 %, 1 in of a 1 in high one 100 %.
        {"inches", 0, 4.0f, 1.0f, 0, {2400, 1200}, 300, 100.0f, 50.0f},
        // 300 px at 300 dpi of a 1 in frame is 100 %, 1200 px of 2 in 200 %.
        {"pixels", 5, 300.0f, 1200.0f, 0, {1200, 2400}, 300, 50.0f, 100.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CScaleInfo scale;
        scale.SetUnit(c.unit).SetWidth(c.width).SetHeight(c.height).SetLocked(c.locked);
        const CScaleInfo kept = views::proof_output_scale(scale, c.frame, c.dpi);
        EXPECT_NEAR(kept.GetWidth(), c.want_width, 0.01f);
        EXPECT_NEAR(kept.GetHeight(), c.want_height, 0.01f);
        EXPECT_EQ(kept.GetUnit(), 6);
    }
}

TEST(ProofGeometry, TheDisplayAreaTakesThePercentagesCrosswiseForQuarterTurns) {
    CScaleInfo half_high;
    half_high.SetLocked(0).SetWidth(100.0f).SetHeight(50.0f);
    struct Case {
        int bytes_per_line;
        int lines;
        int x_dpi;
        int y_dpi;
        bool rotated90;
        RECT want;
    };
    const Case cases[] = {
        // 150 px at 100 dpi = 1.5 in = 1800; 80 lines at 100 dpi = 960, halved.
        {450, 80, 100, 100, false, {0, 0, 1800, 480}},
        {450, 80, 100, 100, true, {0, 0, 900, 960}},
        // Different resolutions across and down.
        {300, 50, 200, 100, false, {0, 0, 600, 300}},
        // 7 px at 300 dpi: 28 units, truncated.
        {21, 7, 300, 300, false, {0, 0, 28, 14}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bytes_per_line << " x " << c.lines << " turned " << c.rotated90);
        expect_rect(views::proof_display_area(c.bytes_per_line, c.lines, c.x_dpi, c.y_dpi, half_high, c.rotated90),
                    c.want);
    }
}

TEST(ProofGeometry, ThePictureFillsFourFifthsOfTheScreenAlongItsLongerSide) {
    const SIZE screen{1000, 800};  // box 800 x 640
    struct Case {
        RECT area;
        RECT want;
    };
    const Case cases[] = {
        // Taller than the box: the height fills it.
        {{0, 0, 1200, 2400}, {10, 40, 10 + 320, 40 + 640}},
        // Exactly the box's proportions: the height rule.
        {{0, 0, 800, 640}, {10, 40, 810, 680}},
        // Wider: the width fills it.
        {{0, 0, 4000, 1000}, {10, 40, 810, 40 + 200}},
        // Nothing to show.
        {{0, 0, 0, 100}, {10, 40, 10, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.area.right << " x " << c.area.bottom);
        expect_rect(views::proof_image_rect(c.area, screen), c.want);
    }
}

TEST(ProofGeometry, TheDisplayResolutionIsTheSmallerSidesAndNoneForNothing) {
    struct Case {
        RECT image;
        RECT area;
        int want;
    };
    const Case cases[] = {
        {{10, 40, 310, 240}, {0, 0, 1200, 1200}, 200},
        {{10, 40, 110, 440}, {0, 0, 1200, 2400}, 100},
        {{10, 40, 10, 40}, {0, 0, 1200, 1200}, 0},
        {{10, 40, 310, 240}, {0, 0, 0, 1200}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(views::proof_display_dpi(c.image, c.area), c.want);
}

TEST(ProofGeometry, ASmallPictureWidensTheWindowAndStaysInItsMiddle) {
    views::ProofFrameMetrics metrics;
    metrics.screen = SIZE{1000, 800};
    metrics.caption = 19;
    metrics.dialog_frame = 3;
    struct Case {
        const char* name;
        RECT image;
        RECT want_window;
        RECT want_image;
        bool enhance_moved;
    };
    const Case cases[] = {
        // 20 + 25 = 45 wide: 204 more, the picture 102 to the right; 30 +
        // 50 + 19 + 2 x 3 = 105 high, centred a little above the middle.
        {"tiny", {10, 40, 30, 70}, {375, 327, 624, 432}, {112, 40, 132, 70}, false},
        // 223 + 25 = 248, one short: the picture moves by 0 (half of 1).
        {"one short", {10, 40, 233, 70}, {375, 327, 624, 432}, {10, 40, 233, 70}, false},
        // Exactly 249: the Enhance button goes to the right edge.
        {"exactly wide enough", {10, 40, 234, 70}, {375, 327, 624, 432}, {10, 40, 234, 70}, true},
        {"large", {10, 40, 610, 440}, {187, 142, 812, 617}, {10, 40, 610, 440}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const views::ProofWindowFit fit = views::fit_proof_window(c.image, metrics);
        expect_rect(fit.window, c.want_window);
        expect_rect(fit.image, c.want_image);
        EXPECT_EQ(fit.move_enhance, c.enhance_moved);
        if (c.enhance_moved) {
            const LONG width = c.want_window.right - c.want_window.left;
            expect_rect(fit.enhance, RECT{width - 50, 6, width, 36});
        }
    }
}

TEST(ProofGeometry, ACutStartsInsideTheSourceAndTheCentreCutInTheMiddle) {
    struct Case {
        const char* name;
        RECT rect;
        POINT origin;
        int dpi;
        views::ProofCut want;
    };
    const Case cases[] = {
        {"inside", {1200, 600, 2400, 1800}, {0, 0}, 100, {100, 100, 300, 50}},
        {"left of and above the origin", {-120, -240, 1080, 960}, {0, 0}, 100, {100, 100, 0, 0}},
        {"moved origin", {1320, 1440, 1920, 2040}, {1200, 1200}, 100, {50, 50, 30, 20}},
        {"fractions truncate", {0, 0, 1201, 1199}, {0, 0}, 300, {300, 299, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const views::ProofCut cut = views::plan_proof_cut(c.rect, c.origin, c.dpi, c.dpi);
        EXPECT_EQ(cut.width, c.want.width);
        EXPECT_EQ(cut.height, c.want.height);
        EXPECT_EQ(cut.x_offset, c.want.x_offset);
        EXPECT_EQ(cut.y_offset, c.want.y_offset);
    }
    // A 600-unit frame in an 1100 x 900 box at 120 dpi: 50 px with margins
    // of 50 and 30 px, halved.
    const views::ProofCut centre =
        views::plan_centre_cut(RECT{250, 150, 850, 750}, RECT{0, 0, 1100, 900}, 120, 120);
    EXPECT_EQ(centre.width, 60);
    EXPECT_EQ(centre.height, 60);
    EXPECT_EQ(centre.x_offset, 25 * 3);
    EXPECT_EQ(centre.y_offset, 15);
}

TEST(ProofGeometry, TheOrientedCutFollowsTheImageToWhicheverMarginItWent) {
    // 7 x 4 in a square of 7: margins of 1 above and 2 below. Each row:
    // where the image lands once the square is oriented.
    struct Case {
        int orientation;
        int width;
        int height;
        int cut_x;
        int cut_y;
    };
    const Case cases[] = {
        {6871, 7, 4, 0, 1},
        {6872, 4, 7, 2, 0},  // turned clockwise: the top margin goes right
        {6873, 7, 4, 0, 2},  // half a turn: the larger margin comes on top
        {6874, 4, 7, 1, 0},
        {6875, 7, 4, 0, 1},
        {6876, 7, 4, 0, 2},
        {6877, 4, 7, 1, 0},
        {6878, 4, 7, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        const views::OrientedPlacement p = views::place_oriented(7, 4, c.orientation);
        EXPECT_EQ(p.side, 7);
        EXPECT_EQ(p.square_x, 0);
        EXPECT_EQ(p.square_y, 1);
        EXPECT_EQ(p.width, c.width);
        EXPECT_EQ(p.height, c.height);
        EXPECT_EQ(p.cut_x, c.cut_x);
        EXPECT_EQ(p.cut_y, c.cut_y);
    }
    // An even margin is the same on both sides.
    for (int orientation = 6871; orientation <= 6878; ++orientation) {
        const views::OrientedPlacement p = views::place_oriented(4, 6, orientation);
        EXPECT_EQ(p.cut_x + p.cut_y, 1) << orientation;
    }
}

}  // namespace
}  // namespace views_test
