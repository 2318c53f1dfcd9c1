// The arithmetic of the preview's frame tools, free of windows: what a press
// grabs, the rectangle a move proposes, whether it is taken, and where the
// zoom tool and the pickers land. All rectangles are in 1/1200 inch unless
// named client; frame_editor.h runs these against the control window.
#pragma once

#include "platform/win/types.h"
#include "source/jobs/tone/q_channel.h"

namespace views {

// Frame tool drag handles: 1..8 edges and corners as the hit test numbers
// them, 9 move, 10 drag out a new rectangle.
inline constexpr int kNoHandle = 0;
inline constexpr int kMoveHandle = 9;
inline constexpr int kNewRectHandle = 10;
// No frame is narrower or lower than a tenth of an inch.
inline constexpr int kMinimumFrameSide = 120;
// Handles are bands this many client pixels either side of an edge.
inline constexpr int kHandleTolerance = 8;

struct FrameGrab {
    int drag_handle = kNoHandle;
    bool editing_preview_rect = false;
    POINT anchor{0, 0};
    bool aspect_lock = false;
    float aspect_ratio = 1.0f;
};

struct GrabInput {
    int preview_hit = 0;         // preview rectangle's handle, 0 when not editable
    int frame_hit = 0;           // upright frame's handle; ignored for a turned frame
    bool frame_rotated = false;  // the press missed the turned frame
    RECT frame{0, 0, 0, 0};
    RECT preview_rect{0, 0, 0, 0};
    bool shift_or_alt = false;
    bool aspect_lock = false;    // the lock as it stands, kept through a regrab
    float aspect_ratio = 1.0f;
};
FrameGrab grab_frame(const GrabInput& in);

// The opposite point of base that stays put while handle 1..8 moves.
POINT grab_anchor(int handle, const RECT& base);

struct MoveInput {
    int handle = kNoHandle;
    RECT base{0, 0, 0, 0};     // what is being changed before this move
    RECT area{0, 0, 0, 0};     // the document area
    POINT point{0, 0};         // the mouse in document units
    POINT anchor{0, 0};
    bool aspect_lock = false;
    float aspect_ratio = 1.0f;
    RECT dragged{0, 0, 0, 0};  // handle 10: last point to point, normalised
    bool downward = true;      // handle 10: the drag goes down the screen
    RECT moved{0, 0, 0, 0};    // handle 9: base offset by the mouse
};
// The rectangle a move proposes; not yet checked against area or size.
RECT propose_frame_rect(const MoveInput& in);
// A proposal is taken only wholly inside the area and at least 120 a side.
bool frame_rect_acceptable(const RECT& rect, const RECT& area);

// The zoom tool's release: the box in client pixels (empty for a click),
// the clicked point, the view's size and the zoom in percent.
struct ZoomStep {
    POINT centre{0, 0};
    int zoom = 100;
};
ZoomStep zoom_tool_release(const RECT& box, POINT click, int view_width, int view_height,
                           int zoom, bool shift_or_alt);

// Highlight or shadow end points after a pick: colour jobs take the picked
// red, green and blue; other jobs change only the grey slot.
QChannel picked_end_points(const QChannel& current, COLORREF picked, bool colour_mode);

RECT normalised_rect(POINT a, POINT b);

}  // namespace views
