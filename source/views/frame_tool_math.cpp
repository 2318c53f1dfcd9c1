/*
 * Computes the rectangles and zoom of the preview's mouse tools from plain input values, without
 * touching a window or keeping state. A drag starts in grab_frame, which settles the handle, the
 * fixed anchor and any aspect lock. Given those in its input, propose_frame_rect works out the
 * rectangle for a mouse position, and frame_rect_acceptable tells whether such a rectangle lies
 * inside the area and is large enough. The zoom release and the colour picker are separate,
 * single-step calculations.
 */
#include "source/views/frame_tool_math.h"

#include "source/twain/common/common_helpers.h"

#include <algorithm>

namespace views {
namespace {

int width_of(const RECT& r) {
    return r.right - r.left;
}
int height_of(const RECT& r) {
    return r.bottom - r.top;
}

void normalise(RECT& r) {
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
}

void shift(RECT& r, int dx, int dy) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
}

void clip_to(RECT& r, const RECT& area) {
    r.left = std::max(r.left, area.left);
    r.top = std::max(r.top, area.top);
    r.right = std::min(r.right, area.right);
    r.bottom = std::min(r.bottom, area.bottom);
}

float ratio_of(const RECT& r) {
    const int h = height_of(r);
    // A flat rectangle has no ratio, so 1 stands in and the division by zero is avoided.
    return h == 0 ? 1.0f : static_cast<float>(width_of(r)) / static_cast<float>(h);
}

bool is_edge_or_corner(int handle) {
    return handle >= 1 && handle <= 8;
}

// A frame moved against an edge stops flush with it rather than shrinking.
RECT keep_inside(RECT q, const RECT& area) {
    if (q.left < area.left)
        shift(q, area.left - q.left, 0);
    else if (q.right > area.right)
        shift(q, area.right - q.right, 0);
    if (q.top < area.top)
        shift(q, 0, area.top - q.top);
    else if (q.bottom > area.bottom)
        shift(q, 0, area.bottom - q.bottom);
    // Only matters for a frame larger than the area: -10 to 150 in an area of 0 to 100 is shifted
    // to 0 to 160, then cut to 0 to 100.
    clip_to(q, area);
    return q;
}

// Dragging a side edge sets left and right from the pointer and the anchor, so crossing the anchor
// flips the frame instead of giving a negative width. A locked ratio makes the height follow,
// growing down from the top.
RECT resize_across(const MoveInput& in) {
    RECT q = in.base;
    q.left = std::min(in.point.x, in.anchor.x);
    q.right = std::max(in.point.x, in.anchor.x);
    normalise(q);
    if (!in.aspect_lock) {
        clip_to(q, in.area);
        return q;
    }
    q.bottom = q.top + static_cast<int>(width_of(q) / in.aspect_ratio);
    if (q.bottom > in.area.bottom) {
        q.bottom = in.area.bottom;
        // The height was cut at the area's bottom, so the width is recomputed from it, keeping the
        // anchored side fixed.
        const int w = static_cast<int>(height_of(q) * in.aspect_ratio);
        if (in.point.x < in.anchor.x)
            q.left = q.right - w;
        else
            q.right = q.left + w;
    }
    return q;
}

RECT resize_up_down(const MoveInput& in) {
    RECT q = in.base;
    q.top = std::min(in.point.y, in.anchor.y);
    q.bottom = std::max(in.point.y, in.anchor.y);
    normalise(q);
    if (!in.aspect_lock) {
        clip_to(q, in.area);
        return q;
    }
    q.right = q.left + static_cast<int>(height_of(q) * in.aspect_ratio);
    if (q.right > in.area.right) {
        q.right = in.area.right;
        const int h = static_cast<int>(width_of(q) / in.aspect_ratio);
        if (in.point.y < in.anchor.y)
            q.top = q.bottom - h;
        else
            q.bottom = q.top + h;
    }
    return q;
}

RECT resize_corner(const MoveInput& in) {
    RECT q = normalised_rect(in.point, in.anchor);
    clip_to(q, in.area);
    if (!in.aspect_lock)
        return q;
    int w = width_of(q);
    int h = height_of(q);
    // Shrinks the side that is too long for the ratio, so the result stays within the clipped box:
    // 300 x 100 at ratio 2 becomes 200 x 100.
    if (w >= h * in.aspect_ratio)
        w = static_cast<int>(h * in.aspect_ratio);
    else
        h = static_cast<int>(w / in.aspect_ratio);
    if (in.point.y < in.anchor.y)
        q.top = q.bottom - h;
    else
        q.bottom = q.top + h;
    if (in.point.x < in.anchor.x)
        q.left = q.right - w;
    else
        q.right = q.left + w;
    return q;
}

}  // namespace

RECT normalised_rect(POINT a, POINT b) {
    return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Returns a corner that stays put while the handle moves. An edge handle needs just one coordinate
// of it, such as base.right for handle 1.
POINT grab_anchor(int handle, const RECT& base) {
    switch (handle) {
    case 1:
    case 8:
        return POINT{base.right, base.top};
    case 2:
        return POINT{base.right, base.bottom};
    case 3:
    case 4:
        return POINT{base.left, base.bottom};
    case 5:
    case 6:
    case 7:
        return POINT{base.left, base.top};
    default:
        return POINT{0, 0};
    }
}

// Decides what a mouse press takes hold of. An upright frame's own handles win over the preview
// rectangle's; for a rotated frame only the preview rectangle's are considered. A press that hits
// neither starts a new rectangle.
FrameGrab grab_frame(const GrabInput& in) {
    FrameGrab grab;
    grab.aspect_lock = in.aspect_lock;
    grab.aspect_ratio = in.aspect_ratio;
    const bool preview_handle = is_edge_or_corner(in.preview_hit);
    if (in.frame_rotated) {
        if (preview_handle) {
            grab.drag_handle = in.preview_hit;
            grab.editing_preview_rect = true;
        }
    } else {
        grab.drag_handle = in.frame_hit;
        if (grab.drag_handle == kNoHandle && preview_handle) {
            grab.drag_handle = in.preview_hit;
            grab.editing_preview_rect = true;
        }
    }
    const RECT base = grab.editing_preview_rect ? in.preview_rect : in.frame;
    // Shift or Alt on the frame keeps its present proportions, replacing any ratio passed in.
    if (!grab.editing_preview_rect && in.shift_or_alt) {
        grab.aspect_lock = true;
        grab.aspect_ratio = ratio_of(base);
    }
    if (!grab.editing_preview_rect && grab.drag_handle == kNoHandle)
        grab.drag_handle = kNewRectHandle;
    if (is_edge_or_corner(grab.drag_handle))
        grab.anchor = grab_anchor(grab.drag_handle, base);
    const bool sized = is_edge_or_corner(grab.drag_handle) || grab.drag_handle == kNewRectHandle;
    // Reached only for the preview rectangle, as the frame case has already set its lock above;
    // here the keys force a square.
    if (sized && !grab.aspect_lock && in.shift_or_alt) {
        grab.aspect_lock = true;
        grab.aspect_ratio = 1.0f;
    }
    return grab;
}

RECT propose_frame_rect(const MoveInput& in) {
    switch (in.handle) {
    case kNewRectHandle: {
        RECT q = in.dragged;
        normalise(q);
        if (in.aspect_lock) {
            // A locked new rectangle becomes a square with its width as the side, extended in the
            // direction of the drag.
            if (in.downward)
                q.bottom = q.top + width_of(q);
            else
                q.top = q.bottom - width_of(q);
        }
        return q;
    }
    case kMoveHandle:
        return keep_inside(in.moved, in.area);
    case 1:
    case 5:
        return resize_across(in);
    case 3:
    case 7:
        return resize_up_down(in);
    case 2:
    case 4:
    case 6:
    case 8:
        return resize_corner(in);
    default:
        return in.base;
    }
}

bool frame_rect_acceptable(const RECT& rect, const RECT& area) {
    return rect.left >= area.left && rect.top >= area.top && rect.right <= area.right &&
           rect.bottom <= area.bottom && width_of(rect) >= kMinimumFrameSide &&
           height_of(rect) >= kMinimumFrameSide;
}

ZoomStep zoom_tool_release(const RECT& box, POINT click, int view_width, int view_height,
                           int zoom, bool shift_or_alt) {
    ZoomStep step;
    const int box_width = width_of(box);
    const int box_height = height_of(box);
    // A drag of at most 5 pixels both ways counts as a click, which centres on the click point and
    // zooms by 1.5.
    const bool is_box = box_width > 5 || box_height > 5;
    step.centre = is_box ? POINT{(box.left + box.right) / 2, (box.top + box.bottom) / 2} : click;
    double factor = 1.5;
    if (!shift_or_alt && is_box) {
        // A box fills the view in its tighter direction; a zero side cannot
        // be the tighter one.
        const double across = box_width > 0 ? static_cast<double>(view_width) / box_width : 1e9;
        const double down = box_height > 0 ? static_cast<double>(view_height) / box_height : 1e9;
        // The smaller factor keeps the whole box visible: a 200 x 300 box in an 800 x 600 view
        // gives 4 and 2, so a zoom of 100 becomes 200.
        factor = std::min(across, down);
    }
    step.zoom = static_cast<int>(shift_or_alt ? zoom / factor : zoom * factor);
    return step;
}

// Works on a copy and replaces only the channels of the active mode; the others keep their current
// values.
QChannel picked_end_points(const QChannel& current, COLORREF picked, bool colour_mode) {
    QChannel values(current);
    if (colour_mode) {
        *values.At(QChannel::kRed) = GetRValue(picked);
        *values.At(QChannel::kGreen) = GetGValue(picked);
        *values.At(QChannel::kBlue) = GetBValue(picked);
    } else {
        *values.At(QChannel::kGrey) = ColorRefToGray(&picked);
    }
    return values;
}

}  // namespace views
