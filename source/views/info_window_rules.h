// What the information window writes on its lines, free of windows so each
// rule can be checked alone: the picker lines of each colour notation and
// the samples they are made from, the cursor, frame and free-space lines,
// and how the pixel-picker menu is put together for the operator mode and
// the job. wnd_info.cpp puts the results on screen.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/win/types.h"

class CLkTable;

namespace views {

// The pixel picker's notations, as the commands of its menu.
inline constexpr int kPickerRgb = 32858;
inline constexpr int kPickerCmyk = 32859;
inline constexpr int kPickerLab = 32860;
inline constexpr int kPickerHsl = 32861;
inline constexpr int kPickerGrey = 32862;

using PickerLines = std::array<std::string, 4>;

// The bare captions a notation's four lines show until a sample arrives.
PickerLines picker_captions(int picker_type);

// The two samples behind the lines. Four bytes each: CMYK fills the fourth,
// every other notation leaves it 0.
struct PickerSides {
    BYTE before[4] = {};
    BYTE after[4] = {};
};
PickerLines picker_lines(int picker_type, const PickerSides& sides);

// The one-pixel colour transform of the match mode: pixel holds three bytes
// of RGB and room for target_bytes (3 or 4); a transform that fails leaves
// the bytes as they were.
using PixelTransform = std::function<void(BYTE* pixel, int target_bytes)>;

struct PickerInputs {
    bool match_mode = false;
    bool invert = false;              // the job's ImageInvert
    const CLkTable* gamma = nullptr;  // the display gamma table; null: identity
    const CLkTable* red = nullptr;    // the window's three tables; null: identity
    const CLkTable* green = nullptr;
    const CLkTable* blue = nullptr;
    PixelTransform transform;         // empty: every transform fails
};
// The sides from the preview's before and after samples. Outside the match
// mode RGB, HSL and grey show the samples as they come; in it, and always
// for CMYK and Lab, both sides are derived from the before sample.
PickerSides picker_sides(int picker_type, const BYTE before[3], const BYTE after[3], const PickerInputs& inputs);

// "X:12" for whole-numbered units, else "X:  1.5": the value truncated or
// in a field five wide with one decimal.
std::string cursor_line(char axis, double value, bool whole);

struct FrameLines {
    std::string width, height, angle;
};
// The frame (1/1200 inch) in the view unit 1031 to 1036; pixels count at
// the job's scan resolution.
FrameLines frame_lines(const RECT& frame, float degrees, int view_unit, int job_dpi);

// Kilobytes above 1024 in megabytes, else in kilobytes, two decimals.
std::string free_space_text(uint64_t kilobytes);

// The picker menu after a change of operator mode or job: the items put
// back at position 1 (in the order they then stand) and the notation left
// checked.
struct PickerMenuPlan {
    std::vector<int> inserted;
    int picker_type = kPickerRgb;
};
PickerMenuPlan picker_menu_plan(int picker_type, bool match_mode, bool cmyk_job);

// The numeric frame dialog's unit index for a view unit: inch, cm, mm,
// pica, point, pixel as 0 to 5.
int numeric_unit_index(int view_unit);

// What the numeric frame dialog opens with: the job's frame and the scan
// area's size taken from the area's top-left corner, a fixed angle of 0 for
// line art, and the unit of the view.
struct NumericFrameRequest {
    RECT frame{};
    RECT bounds{};
    bool angle_enabled = true;
    float angle = 0.0f;
    int unit_index = 0;
};
NumericFrameRequest numeric_frame_request(const RECT& frame, const RECT& scan_area, bool line_art, float rotation,
                                          int view_unit);
// The dialog's rectangle back on the scan area.
RECT frame_on_area(const RECT& dialog_frame, const RECT& scan_area);

// The label font's height: negative, and no taller than 11 pixels.
int label_font_height(int height);

}  // namespace views
