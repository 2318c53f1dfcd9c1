/*
 * Checks the arithmetic behind the frame tool, the zoom tool and the colour pickers without a
 * window. The first three tests follow a drag: a press yields a handle, an anchor and an aspect
 * lock, a move turns handle and anchor into a proposed rectangle, and a last rule decides whether
 * a rectangle is taken. The tables share one handle numbering, in which 1 to 8 run round the
 * border from the left edge by way of the top, 9 is the inside and 10 a new rectangle.
 */
#include "source/views/frame_tool_math.h"

#include <gtest/gtest.h>

namespace {

using namespace views;

// The area that proposed rectangles are kept within and that acceptable ones must lie in; its
// edges themselves still count as inside.
const RECT kArea{0, 0, 6000, 9000};

::testing::AssertionResult same_rect(const RECT& got, const RECT& want) {
    // Compared field by field so that a mismatch can print both rectangles whole.
    if (got.left == want.left && got.top == want.top && got.right == want.right &&
        got.bottom == want.bottom)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "{" << got.left << "," << got.top << "," << got.right << "," << got.bottom
           << "} != {" << want.left << "," << want.top << "," << want.right << ","
           << want.bottom << "}";
}

// The anchor is the corner that stays put during the drag. A corner handle anchors the opposite
// corner; an edge handle anchors a corner on the opposite edge, so handle 1 on the left gives
// right and top, {2200, 2000}. Handles 9 and 10 carry no anchor and report {0, 0}.
TEST(FrameToolMath, PressesGrabTheFrameFirstThenThePreviewRectangleElseANewRectangle) {
    const RECT frame{1000, 2000, 2200, 2600};  // 2 : 1
    const RECT preview{300, 400, 5300, 7700};
    struct Case {
        const char* name;
        int preview_hit;
        int frame_hit;
        bool rotated;
        bool shift;
        bool lock_before;
        int handle;
        bool preview_edit;
        POINT anchor;
        bool lock;
        float ratio;
    };
    // Shift takes its ratio from the frame, 1200 / 600 = 2.0, even when a new rectangle is
    // started, but on the preview rectangle it sets the lock and leaves the ratio at 1.0. With the
    // frame turned, a frame_hit of 6 is not taken, and the press falls to the preview rectangle or
    // to handle 10.
    const Case cases[] = {
        {"frame corner", 0, 6, false, false, false, 6, false, {1000, 2000}, false, 1.0f},
        {"frame wins over preview", 5, 9, false, false, false, 9, false, {0, 0}, false, 1.0f},
        {"preview edge", 3, 0, false, false, false, 3, true, {300, 7700}, false, 1.0f},
        {"preview inside is no handle", 9, 0, false, false, false, 10, false, {0, 0}, false,
         1.0f},
        {"nothing hit", 0, 0, false, false, false, 10, false, {0, 0}, false, 1.0f},
        {"shift on a frame corner", 0, 2, false, true, false, 2, false, {2200, 2600}, true, 2.0f},
        {"shift on a new rectangle", 0, 0, false, true, false, 10, false, {0, 0}, true, 2.0f},
        {"shift on the preview", 4, 0, false, true, false, 4, true, {300, 7700}, true, 1.0f},
        {"turned frame missed, preview", 7, 0, true, false, false, 7, true, {300, 400}, false,
         1.0f},
        {"turned frame missed", 0, 6, true, false, false, 10, false, {0, 0}, false, 1.0f},
        {"lock kept through a regrab", 0, 6, false, false, true, 6, false, {1000, 2000}, true,
         0.5f},
        {"edges anchor across", 0, 1, false, false, false, 1, false, {2200, 2000}, false, 1.0f},
        {"bottom-left anchors top-right", 0, 8, false, false, false, 8, false, {2200, 2000},
         false, 1.0f},
        {"top-right anchors bottom-left", 0, 4, false, false, false, 4, false, {1000, 2600},
         false, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GrabInput in;
        in.preview_hit = c.preview_hit;
        in.frame_hit = c.frame_hit;
        in.frame_rotated = c.rotated;
        in.frame = frame;
        in.preview_rect = preview;
        in.shift_or_alt = c.shift;
        in.aspect_lock = c.lock_before;
        // A lock held from before starts at 0.5, which differs from the frame's own 2.0, so a
        // regrab that measured the frame again would show up in the result.
        in.aspect_ratio = c.lock_before ? 0.5f : 1.0f;
        const FrameGrab grab = grab_frame(in);
        EXPECT_EQ(grab.drag_handle, c.handle);
        EXPECT_EQ(grab.editing_preview_rect, c.preview_edit);
        EXPECT_EQ(grab.anchor.x, c.anchor.x);
        EXPECT_EQ(grab.anchor.y, c.anchor.y);
        EXPECT_EQ(grab.aspect_lock, c.lock);
        EXPECT_FLOAT_EQ(grab.aspect_ratio, c.ratio);
    }
}

TEST(FrameToolMath, MovesProposeRectanglesByHandle) {
    // 1200 by 600, so its shape agrees with the ratio of 2.0 that every row passes in.
    const RECT frame{1000, 2000, 2200, 2600};      // 2 : 1
    // Has 400 left below it, so a locked drag to the right runs out of height before it runs out
    // of width.
    const RECT low_frame{1000, 8000, 2200, 8600};  // near the bottom
    const RECT right_frame{5000, 2000, 5600, 2300};  // near the right
    struct Case {
        const char* name;
        int handle;
        RECT base;
        POINT point;
        bool lock;
        RECT dragged;
        bool downward;
        RECT moved;
        RECT want;
    };
    const RECT none{0, 0, 0, 0};
    // Under a lock, the side that meets the area's border sets the other one. Dragging low_frame's
    // right edge to 3400 asks for 2400 by 1200, but only 1000 is left down to 9000, so the width
    // falls back to 2000 and the right edge to 3000. A locked corner gives the largest 2 : 1
    // rectangle inside the dragged box: 1600 by 1800 becomes 1600 by 800.
    const Case cases[] = {
        {"move stops flush right", 9, frame, {}, false, none, true, {5500, 2000, 6700, 2600},
         {4800, 2000, 6000, 2600}},
        {"move stops flush top-left", 9, frame, {}, false, none, true, {-300, -100, 900, 500},
         {0, 0, 1200, 600}},
        {"a frame wider than the area is clipped", 9, frame, {}, false, none, true,
         {-100, 0, 6100, 600}, {0, 0, 6000, 600}},
        {"right edge out", 5, frame, {3000, 2500}, false, none, true, none,
         {1000, 2000, 3000, 2600}},
        {"right edge past its anchor", 5, frame, {400, 2500}, false, none, true, none,
         {400, 2000, 1000, 2600}},
        {"left edge clipped", 1, frame, {-500, 2500}, false, none, true, none,
         {0, 2000, 2200, 2600}},
        {"right edge locked", 5, frame, {3000, 0}, true, none, true, none,
         {1000, 2000, 3000, 3000}},
        {"right edge locked at the bottom", 5, low_frame, {3400, 0}, true, none, true, none,
         {1000, 8000, 3000, 9000}},
        {"left edge locked at the bottom", 1, low_frame, {0, 0}, true, none, true, none,
         {200, 8000, 2200, 9000}},
        {"bottom edge", 7, frame, {0, 3000}, false, none, true, none, {1000, 2000, 2200, 3000}},
        {"bottom edge locked at the right", 7, right_frame, {0, 2600}, true, none, true, none,
         {5000, 2000, 6000, 2500}},
        {"top edge locked at the right", 3, right_frame, {0, 1700}, true, none, true, none,
         {5000, 1800, 6000, 2300}},
        {"corner", 6, frame, {2600, 3800}, false, none, true, none, {1000, 2000, 2600, 3800}},
        {"corner locked keeps the width", 6, frame, {2600, 3800}, true, none, true, none,
         {1000, 2000, 2600, 2800}},
        {"corner locked up and left", 2, frame, {1000, 400}, true, none, true, none,
         {1000, 2000, 2200, 2600}},
        {"corner locked keeps the height", 4, frame, {4000, 2300}, true, none, true, none,
         {1000, 2300, 1600, 2600}},
        {"corner out of the area", 8, frame, {-500, 9500}, false, none, true, none,
         {0, 2000, 2200, 9000}},
        {"new rectangle", 10, frame, {}, false, {3000, 4000, 2000, 4500}, true, none,
         {2000, 4000, 3000, 4500}},
        {"new square down", 10, frame, {}, true, {2000, 4000, 3000, 4500}, true, none,
         {2000, 4000, 3000, 5000}},
        {"new square up", 10, frame, {}, true, {2000, 4000, 3000, 4500}, false, none,
         {2000, 3500, 3000, 4500}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MoveInput in;
        in.handle = c.handle;
        in.base = c.base;
        in.area = kArea;
        in.point = c.point;
        // Handles 1 to 8 take the anchor a real press would give them. Rows for handle 9 supply
        // their rectangle in moved and rows for handle 10 in dragged, so those need no anchor.
        in.anchor = c.handle >= 1 && c.handle <= 8 ? grab_anchor(c.handle, c.base) : POINT{0, 0};
        in.aspect_lock = c.lock;
        // Set for the unlocked rows too, which must ignore it. The locked new rectangles also come
        // out square, 1000 by 1000, and not 2 : 1; downward then tells whether the top or the
        // bottom edge stays.
        in.aspect_ratio = 2.0f;
        in.dragged = c.dragged;
        in.downward = c.downward;
        in.moved = c.moved;
        EXPECT_TRUE(same_rect(propose_frame_rect(in), c.want));
    }
}

// Both limits are inclusive: 120 is enough and 119 is not, and a right edge at 6000 passes while
// 6001 fails. A rectangle with its left and right swapped is refused, not put in order.
TEST(FrameToolMath, OnlyRectanglesInsideTheAreaAndAtLeast120ASideAreTaken) {
    struct Case {
        RECT rect;
        bool taken;
    };
    const Case cases[] = {
        {{0, 0, 120, 120}, true},       {{0, 0, 119, 500}, false},
        {{0, 0, 500, 119}, false},      {{-1, 0, 500, 500}, false},
        {{0, -1, 500, 500}, false},     {{5880, 8880, 6000, 9000}, true},
        {{5881, 0, 6001, 500}, false},  {{100, 8881, 300, 9001}, false},
        {{300, 300, 200, 500}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(frame_rect_acceptable(c.rect, kArea), c.taken)
            << c.rect.left << "," << c.rect.top << "," << c.rect.right << "," << c.rect.bottom;
}

// A box of at most 5 pixels a side is a click and centres on the click point; a larger one centres
// on the box. The zoom grows by the smaller of the two fits into the 600 by 400 view: a box of 100
// by 380 allows 6 and 1.05, so 300 becomes 315, cut down from 315.8. A flat box of 6 by 0 is
// fitted by its width alone, 600 / 6 = 100 times.
TEST(FrameToolMath, ZoomToolClicksStepBy1Point5AndBoxesFillTheView) {
    struct Case {
        const char* name;
        RECT box;
        POINT click;
        int zoom;
        bool shift;
        POINT centre;
        int want;
    };
    const Case cases[] = {
        {"click", {50, 60, 53, 64}, {10, 20}, 100, false, {10, 20}, 150},
        {"5 pixels is still a click", {0, 0, 5, 5}, {7, 9}, 250, false, {7, 9}, 375},
        {"box, wide", {100, 50, 400, 150}, {7, 9}, 100, false, {250, 100}, 200},
        {"box, tall", {10, 20, 110, 400}, {7, 9}, 300, false, {60, 210}, 315},
        {"flat box", {100, 100, 106, 100}, {7, 9}, 100, false, {103, 100}, 10000},
        {"shift click", {50, 60, 53, 64}, {10, 20}, 100, true, {10, 20}, 66},
        {"shift box zooms out only by 1.5", {100, 50, 400, 150}, {7, 9}, 300, true, {250, 100},
         200},
        {"beyond the range is the view's to clamp", {0, 0, 1, 1}, {1, 1}, 4000, false, {1, 1},
         6000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ZoomStep step = zoom_tool_release(c.box, c.click, 600, 400, c.zoom, c.shift);
        EXPECT_EQ(step.centre.x, c.centre.x);
        EXPECT_EQ(step.centre.y, c.centre.y);
        EXPECT_EQ(step.zoom, c.want);
    }
}

TEST(FrameToolMath, PickersChangeTheColourSlotsOrOnlyTheGreySlot) {
    // The first three values are the colour slots and the last one the grey slot. With true the
    // picked colour replaces the three; with false its green component, 34, goes into the grey
    // slot and the others stay.
    const QChannel current(250, 240, 230, 255, 245);
    const COLORREF picked = RGB(12, 34, 56);
    EXPECT_TRUE(picked_end_points(current, picked, true) == QChannel(12, 34, 56, 255, 245));
    EXPECT_TRUE(picked_end_points(current, picked, false) == QChannel(250, 240, 230, 255, 34));
}

}  // namespace
