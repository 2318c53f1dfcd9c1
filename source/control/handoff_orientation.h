// How a job's orientation and rotation reach the separation hand-off: the
// angle the program is told to turn by, and whether the image lies on its
// side or mirrored.
#pragma once

#include "platform/win/types.h"

struct HandoffOrientation {
    int angle_offset = 0;  // degrees, added to the job's rotation
    bool quarter_turn = false;
    bool mirror_horizontal = false;
    bool mirror_vertical = false;
};

HandoffOrientation handoff_orientation(int flip_rotate_id);
// The job's rotation plus the orientation's offset, within 0 to 360, in
// thousandths of a degree.
int handoff_angle_milli(float rotation_degrees, int flip_rotate_id);
// A turn by a multiple of 90 degrees needs no crop: the program turns the
// whole image.
bool handoff_needs_crop(int angle_milli);

// The frame's bounding box when turned by the rotation, turned once more:
// the box the program's turn of the scanned frame fills, in 1/1200 inch.
SIZE handoff_turned_box(const RECT& frame, float rotation_degrees);

// The part of the turned image the program keeps, in output pixels, when
// the job is turned and not scaled: the frame (1/1200 inch) is centred in
// the box its turned bounding box takes when turned once more; width and
// height are the output's. Empty when the angle needs no crop.
RECT handoff_crop(const RECT& frame, float rotation_degrees, int flip_rotate_id, int width, int height,
                  int x_dpi, int y_dpi);
