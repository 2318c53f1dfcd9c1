// Which tool the preview view runs and which cursor a frame handle shows.
// Cursor answers are ids: the standard IDC_ ones, or the view's own cursor
// resources, which never share a number with them.
#pragma once

namespace views {

// Tools by the preferences' tool command 6820..6826; 0 is no tool.
enum Tool {
    kNoTool = 0,
    kFrameTool = 1,
    kNewFrameTool = 2,
    kZoomTool = 3,
    kHandTool = 4,
    kHighlightPicker = 5,
    kShadowPicker = 6,
    kRotateTool = 7,
};
int tool_from_command(int command);

inline constexpr int kCursorSizeWE = 32644;
inline constexpr int kCursorSizeNWSE = 32642;
inline constexpr int kCursorSizeNESW = 32643;
inline constexpr int kCursorSizeNS = 32645;
inline constexpr int kCursorCross = 32515;
inline constexpr int kCursorHandOpen = 314;
inline constexpr int kCursorHandClosed = 315;
inline constexpr int kCursorHighlightPicker = 317;
inline constexpr int kCursorMove = 318;
inline constexpr int kCursorRotate = 320;
inline constexpr int kCursorShadowPicker = 321;
inline constexpr int kCursorZoomIn = 328;
inline constexpr int kCursorZoomOut = 329;

// A handle 1..9 of an upright frame (1 left edge, then clockwise; 9 inside).
int handle_cursor(int handle);
// A handle of a frame turned by angle degrees: the size arrows turn with it
// in 45-degree steps; 0 is the rotate cursor, 9 the move cursor.
int rotated_handle_cursor(int handle, float angle);
// The resize arrow of a corner drag, by the side of the anchor the point is on.
int corner_drag_cursor(int dx_from_anchor, int dy_from_anchor);

}  // namespace views
