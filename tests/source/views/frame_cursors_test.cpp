/*
 * Pins the pointer shapes and tool choices of the frame tools down as tables: a command id gives a
 * tool, a handle number gives a cursor, a handle with the frame's angle gives a turned cursor, and
 * a drag offset gives a diagonal arrow. The functions are called directly with plain values,
 * without a window or shared state, so the tests do not depend on their order. A failing row names
 * its input in the message.
 */
#include "source/views/frame_cursors.h"

#include <gtest/gtest.h>

namespace {

using namespace views;

TEST(FrameCursors, ToolCommandsNameTheSevenTools) {
    const int cases[][2] = {
        {6819, kNoTool},         {6820, kFrameTool},       {6821, kNewFrameTool},
        {6822, kZoomTool},       {6823, kHandTool},        {6824, kHighlightPicker},
        {6825, kShadowPicker},   {6826, kRotateTool},      {6827, kNoTool},
        {0, kNoTool},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tool_from_command(c[0]), c[1]) << c[0];
}

TEST(FrameCursors, UprightHandlesShowTheirArrow) {
    const int expected[] = {kCursorCross,    kCursorSizeWE,   kCursorSizeNWSE, kCursorSizeNS,
                            kCursorSizeNESW, kCursorSizeWE,   kCursorSizeNWSE, kCursorSizeNS,
                            kCursorSizeNESW, kCursorMove,     kCursorCross};
    for (int handle = 0; handle <= 10; ++handle)
        EXPECT_EQ(handle_cursor(handle), expected[handle]) << handle;
}

// Each full 45 degrees moves a handle on to the arrow of the next handle, and the four arrows
// repeat after handle 4. For example, -30 becomes 330, which is 7 steps, so handle 1 shows what
// handle 8 shows upright.
TEST(FrameCursors, TurnedHandlesTurnTheirArrowInStepsOf45Degrees) {
    struct Case {
        float angle;
        int handle;
        int cursor;
    };
    const Case cases[] = {
        // Upright, a turned frame's handles show what an upright one shows.
        {0.0f, 1, kCursorSizeWE},     {0.0f, 2, kCursorSizeNWSE},  {0.0f, 3, kCursorSizeNS},
        {0.0f, 4, kCursorSizeNESW},   {0.0f, 6, kCursorSizeNWSE},  {0.0f, 8, kCursorSizeNESW},
        // 44.9 is still the upright step; 45 is the next.
        {44.9f, 1, kCursorSizeWE},    {45.0f, 1, kCursorSizeNWSE}, {45.0f, 3, kCursorSizeNESW},
        {90.0f, 1, kCursorSizeNS},    {90.0f, 7, kCursorSizeWE},   {135.0f, 5, kCursorSizeNESW},
        {180.0f, 2, kCursorSizeNWSE}, {315.0f, 4, kCursorSizeNS},
        // Negative and over a full turn come back into 0..359.
        {-30.0f, 1, kCursorSizeNESW}, {-90.0f, 3, kCursorSizeWE},  {770.0f, 1, kCursorSizeNWSE},
        // Inside moves, nothing rotates, whatever the angle.
        {30.0f, 9, kCursorMove},      {30.0f, 0, kCursorRotate},   {200.0f, 0, kCursorRotate},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angle << " degrees, handle " << c.handle);
        EXPECT_EQ(rotated_handle_cursor(c.handle, c.angle), c.cursor);
    }
}

// Offsets of equal sign give the NWSE arrow and opposite signs NESW; a zero counts with the
// positive side. The product of the last pair would not fit in 32 bits.
TEST(FrameCursors, CornerDragArrowFollowsTheQuadrantOfTheAnchor) {
    const int cases[][3] = {
        {40, 30, kCursorSizeNWSE}, {-40, -30, kCursorSizeNWSE}, {40, -30, kCursorSizeNESW},
        {-40, 30, kCursorSizeNESW}, {0, 30, kCursorSizeNWSE},   {100000, -100000, kCursorSizeNESW},
    };
    for (const auto& c : cases)
        EXPECT_EQ(corner_drag_cursor(c[0], c[1]), c[2]) << c[0] << "," << c[1];
}

}  // namespace
