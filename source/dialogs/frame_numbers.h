// The numbers behind the numeric frame dialog: the angle as it opens and as
// typed, the dial's point for an angle and the angle for a pointer, the
// filter that keeps a field an unsigned number, lengths in the dialog's unit,
// the locked proportions, and the checks OK runs on the frame. Kept apart
// from the window so each rule can be checked on its own; see dlg_num.cpp.
#pragma once

#include <string>

#include "platform/win/types.h"

namespace frame_dialog {

// The dial's radius in dial space, where the square is 1000 wide.
inline constexpr int kDialRadius = 500;
inline constexpr int kDialExtent = 1000;

// The angle a frame opens with: whole degrees within 0 .. 359.
float opening_angle(float degrees);
// A typed angle above 360 taken to its whole degrees modulo 360; 360
// itself and everything below stay. True when the value changed.
bool wrap_typed_angle(float* degrees);

// The dial's square on its placeholder (as high as wide) and its centre.
RECT dial_square(const RECT& placeholder);
POINT dial_centre(const RECT& square);

// The end of the dial line for an angle, in dial space: 0 degrees right of
// the centre, 90 below, growing clockwise on the screen.
POINT dial_point(POINT centre, float degrees);

// The angle the pointer points at from the centre, 0 up to 360, and the
// dial's new end in that direction. The pointer must not be the centre.
struct DialTurn {
    float angle;
    POINT point;
};
DialTurn angle_from_point(POINT pointer, POINT centre);

// A field's text with every character removed that is not part of a plain
// unsigned decimal number; changed says whether anything went.
struct FilteredText {
    std::string text;
    bool changed;
};
FilteredText filter_number(const std::string& text);

// Units of the dialog: 0 inch, 1 cm, 2 mm, 3 pica, 4 point, 5 pixel (at
// dpi). A length in 1/1200 inch as the field shows it, and a field's value
// back in 1/1200 inch (not truncated).
std::string length_text(int length_1200, int unit, int dpi);
float to_1200(float value, int unit, int dpi);

// With the lock on, the other side for a typed side, in the proportions of
// the frame opened with; false (nothing to keep) when the typed side's
// length in that frame is 0.
bool locked_side(float typed, int frame_side, int frame_other_side, float* other);

// What the user typed, in 1/1200 inch, and what the frame must respect.
struct FrameEntry {
    float x, y, width, height;
};
struct FrameLimits {
    RECT bounds;
    SIZE minimum;
};
// 0 when the frame may be taken, with *frame its unturned rectangle; else
// the text id of the first check that failed. The angle is a finite one,
// as wrap_typed_angle leaves it.
int check_frame(const FrameEntry& entry, float angle, const FrameLimits& limits, RECT* frame);

}  // namespace frame_dialog
