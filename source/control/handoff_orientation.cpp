#include "source/control/handoff_orientation.h"

#include <cmath>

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
    const double degrees = static_cast<double>(rotation_degrees) + handoff_orientation(flip_rotate_id).angle_offset;
    double angle = std::fmod(degrees, 360.0);
    if (angle < 0)
        angle += 360.0;
    long milli = std::lround(angle * 1000.0);
    if (milli >= 360000)
        milli -= 360000;
    return static_cast<int>(milli);
}

bool handoff_needs_crop(int angle_milli) { return angle_milli % 90000 != 0; }
