// What the preview view reports as the cursor moves: its position in the
// chosen unit, counted across from the middle of the area, and the colour
// under it before and after the job's adjustments. Also the fit of the area
// into the client size. Free of windows so the numbers can be checked alone.
#pragma once

#include "platform/win/types.h"

class CLkTable;

namespace views {

// Unit commands of the rulers and the readout.
inline constexpr int kUnitInch = 1031;
inline constexpr int kUnitCm = 1032;
inline constexpr int kUnitMm = 1033;
inline constexpr int kUnitPixel = 1034;
inline constexpr int kUnitPica = 1035;
inline constexpr int kUnitPoint = 1036;

// Units per inch; the pixel unit counts at the given dpi.
double unit_factor(int unit, int pixel_dpi);
// The index the rulers take: 0 inch .. 5 point; 0 for an unknown unit.
int ruler_unit_index(int unit);

struct CursorReadout {
    double x = 0.0;      // from half the area's width
    double y = 0.0;      // from the area's top
    bool whole = false;  // pixel, pica and point show whole numbers
};
CursorReadout cursor_readout(POINT document, int area_width, int unit, int pixel_dpi);

// How a job's scan mode shows a sample.
enum class SampleKind { LineArt, Grey, Other };

struct DisplayMapping {
    const CLkTable* red = nullptr;  // 256 entries each
    const CLkTable* green = nullptr;
    const CLkTable* blue = nullptr;
    bool colour_view = true;        // the view shows a colour scan mode
    int display_bits = 24;
};
// The three tables, then grey (green) unless the view shows colour, cut to
// black or white on a one-bit display.
COLORREF map_to_display(COLORREF sample, const DisplayMapping& mapping);

struct PickerValues {
    COLORREF before = 0;
    COLORREF after = 0;
};
PickerValues picker_values(COLORREF sample, SampleKind kind, const DisplayMapping& mapping);

// The display dpi that fits the area (1/1200 inch) into a client of cx x cy
// with the rulers taking ruler_width off each; the tighter direction wins.
int fit_display_dpi(int cx, int cy, int ruler_width, int area_width, int area_height);

}  // namespace views
