/*
 * Turns a job's orientation command and free rotation into one angle and, where that angle is not
 * a multiple of 90 degrees, a centred crop. The crop is built from the orientation table, the
 * angle and the twice-turned box, so all of them have to agree on what counts as a quarter turn.
 */
#include "source/control/handoff_orientation.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "source/jobs/scan_frame.h"

HandoffOrientation handoff_orientation(int flip_rotate_id) {
    HandoffOrientation o;
    switch (flip_rotate_id) {
    case 6872: o.angle_offset = -90; o.quarter_turn = true; break;
    case 6873: o.angle_offset = -180; break;
    case 6874: o.angle_offset = -270; o.quarter_turn = true; break;
    case 6875: o.mirror_horizontal = true; break;
    case 6876: o.mirror_vertical = true; break;
    case 6877: o.angle_offset = -90; o.mirror_horizontal = true; o.quarter_turn = true; break;
    case 6878: o.angle_offset = -270; o.mirror_horizontal = true; o.quarter_turn = true; break;
    default: break;
    }
    return o;
}

int handoff_angle_milli(float rotation_degrees, int flip_rotate_id) {
    // A rotation of 10 under 6872 gives 10 - 90 = -80; fmod keeps the sign, so 360 is added and
    // the result is 280000.
    const double degrees = static_cast<double>(rotation_degrees) + handoff_orientation(flip_rotate_id).angle_offset;
    double angle = std::fmod(degrees, 360.0);
    if (angle < 0)
        angle += 360.0;
    long milli = std::lround(angle * 1000.0);
    // Rounding can reach the full circle: 359.9996 degrees becomes 360000, which has to wrap to 0.
    if (milli >= 360000)
        milli -= 360000;
    return static_cast<int>(milli);
}

bool handoff_needs_crop(int angle_milli) { return angle_milli % 90000 != 0; }

SIZE handoff_turned_box(const RECT& frame, float rotation_degrees) {
    const RECT box = rotation_degrees != 0.0f ? CScanFrame(frame, rotation_degrees, 0.0f).GetBoundingRect() : frame;
    const RECT turned = CScanFrame(box, rotation_degrees, 0.0f).GetBoundingRect();
    return SIZE{turned.right - turned.left, turned.bottom - turned.top};
}

RECT handoff_crop(const RECT& frame, float rotation_degrees, int flip_rotate_id, int width, int height,
                  int x_dpi, int y_dpi) {
    if (!handoff_needs_crop(handoff_angle_milli(rotation_degrees, flip_rotate_id)))
        return RECT{};
    const SIZE turned = handoff_turned_box(frame, rotation_degrees);
    long turned_width = turned.cx;
    long turned_height = turned.cy;
    long frame_width = frame.right - frame.left;
    long frame_height = frame.bottom - frame.top;
    // A turned box of 3000 by 2000 around a frame of 1800 by 1400 becomes 2000 by 3000 around 1400
    // by 1800, so dx is 300 and dy 600; at 300 dpi the crop starts at 75, 150.
    if (handoff_orientation(flip_rotate_id).quarter_turn) {
        std::swap(turned_width, turned_height);
        std::swap(frame_width, frame_height);
    }
    const long dx = std::max((turned_width - frame_width) / 2, 0L);
    const long dy = std::max((turned_height - frame_height) / 2, 0L);
    RECT crop{};
    crop.left = static_cast<LONG>(static_cast<long long>(x_dpi) * dx / 1200);
    crop.top = static_cast<LONG>(static_cast<long long>(y_dpi) * dy / 1200);
    crop.right = crop.left + width;
    crop.bottom = crop.top + height;
    return crop;
}
