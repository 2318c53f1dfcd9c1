// The output-size panel's arithmetic, apart from its window: the unit list's
// commands and display units, the range a typed width or height may take,
// the text shown for a stored value, and how a typed value changes the
// panel's copy of the job's output size. wnd_scale.cpp drives it.
#pragma once

#include <string>

#include "platform/win/types.h"

class CScaleInfo;

namespace views {

// Unit command 32863..32869 to the display unit (CUnitValue numbering);
// -1 for any other command, and the reverse.
int unit_from_command(int command);
int command_from_unit(int unit);

// What a width (or height) is measured against: the frame's length along it
// in 1/1200 inch, the job's output resolution and the scanner's maximum.
struct ScaleBasis {
    int frame_length = 1200;
    int resolution = 100;
    int max_resolution = 300;
};

struct ValueRange {
    float minimum = 0.0f;
    float maximum = 0.0f;
};

// The output size may shrink or grow only as far as the scan resolution it
// implies stays between 1 dpi and the scanner's maximum; the range is in
// the display unit, and never starts below 1.
ValueRange scale_value_range(const ScaleBasis& basis, int display_unit);
float clamp_to_range(float value, const ValueRange& range);

// A value stored in unit, converted to the display unit and written as the
// panel's edit shows it.
float convert_scale_value(float value, int unit, const ScaleBasis& basis, int to_unit);
std::string scale_value_text(float value, int unit, const ScaleBasis& basis, int display_unit);

enum class ScaleSide { Width, Height };

// A typed width (or height) in unit into the copy: it becomes the master
// dimension; locked, the other side follows the frame's proportions;
// unlocked, the other side is carried into the new unit when the unit
// changed. frame is the frame's width and height in 1/1200 inch. True when
// the other side was set, so that its field is to be written again.
bool apply_scale_value(CScaleInfo& scale, ScaleSide side, float value, int unit, SIZE frame, int resolution);

}  // namespace views
