/*
 * Stateless look-ups from a tool command or a frame handle to a tool number or cursor id, where
 * unexpected input gets a default answer and not an error.
 */
#include "source/views/frame_cursors.h"

namespace views {

int tool_from_command(int command) {
    if (command < 6820 || command > 6826)
        return kNoTool;
    return command - 6820 + kFrameTool;
}

int handle_cursor(int handle) {
    switch (handle) {
    case 1:
    case 5:
        return kCursorSizeWE;
    case 2:
    case 6:
        return kCursorSizeNWSE;
    case 4:
    case 8:
        return kCursorSizeNESW;
    case 3:
    case 7:
        return kCursorSizeNS;
    case 9:
        return kCursorMove;
    default:
        return kCursorCross;
    }
}

int rotated_handle_cursor(int handle, float angle) {
    if (handle == 9)
        return kCursorMove;
    if (handle < 1 || handle > 8)
        return kCursorRotate;
    int degrees = static_cast<int>(angle) % 360;
    if (degrees < 0)
        degrees += 360;
    const int steps = degrees / 45;
    // Handle pairs by the arrow they show upright, in the order the arrows
    // follow one another as the frame turns clockwise by 45 degrees.
    static constexpr int kBase[9] = {0, 2, 3, 0, 1, 2, 3, 0, 1};
    static constexpr int kArrows[4] = {kCursorSizeNS, kCursorSizeNESW, kCursorSizeWE,
                                       kCursorSizeNWSE};
    // Handle 2 upright has base 3, the NWSE arrow; turned by 90 degrees it becomes 3 + 2 = 5,
    // modulo 4 is 1, the NESW arrow.
    return kArrows[(kBase[handle] + steps) % 8 % 4];
}

int corner_drag_cursor(int dx_from_anchor, int dy_from_anchor) {
    // Widened before multiplying so large distances cannot overflow. With y growing downwards,
    // offsets of opposite sign lie on the NESW diagonal.
    const long long product = static_cast<long long>(dx_from_anchor) * dy_from_anchor;
    return product < 0 ? kCursorSizeNESW : kCursorSizeNWSE;
}

}  // namespace views
