/*
 * Converts between document units of 1/1200 inch and what is shown: cursor positions, ruler units,
 * sample colours and a fitting resolution. unit_factor is the common base for measurements, and
 * map_to_display carries a sample through the tables to its screen colour for picker_values.
 */
#include "source/views/preview_readout.h"

#include "source/jobs/tone/lk_table.h"
#include "source/twain/common/common_helpers.h"

#include <algorithm>

namespace views {
namespace {

COLORREF grey_colour(int level) {
    return RGB(level, level, level);
}

// The value is the table index and the entry is clamped, so the result fits a colour channel.
int table_entry(const CLkTable* table, int value) {
    if (table == nullptr)
        return value;
    return std::clamp(*table->At(value), 0, 255);
}

}  // namespace

// View units per inch; inch and unknown units share the factor 1.
double unit_factor(int unit, int pixel_dpi) {
    switch (unit) {
    case kUnitCm:
        return 2.54;
    case kUnitMm:
        return 25.4;
    case kUnitPixel:
        return pixel_dpi;
    case kUnitPica:
        return 6.0;
    case kUnitPoint:
        return 72.0;
    default:
        return 1.0;
    }
}

int ruler_unit_index(int unit) {
    if (unit < kUnitInch || unit > kUnitPoint)
        return 0;
    return unit - kUnitInch;
}

// x counts from the middle of the area and is negative to its left, while y counts from the top.
// In inches, x 3000 on an area 10200 wide gives (3000 - 5100) / 1200 = -1.75.
CursorReadout cursor_readout(POINT document, int area_width, int unit, int pixel_dpi) {
    const double f = unit_factor(unit, pixel_dpi);
    CursorReadout readout;
    readout.x = (document.x * f - area_width * f / 2.0) / 1200.0;
    readout.y = document.y * f / 1200.0;
    readout.whole = unit == kUnitPixel || unit == kUnitPica || unit == kUnitPoint;
    return readout;
}

// The tables act on the channels before grey is formed, so they also shift which samples pass the
// 128 threshold of a one-bit display.
COLORREF map_to_display(COLORREF sample, const DisplayMapping& mapping) {
    const int red = table_entry(mapping.red, GetRValue(sample));
    const int green = table_entry(mapping.green, GetGValue(sample));
    const int blue = table_entry(mapping.blue, GetBValue(sample));
    if (mapping.colour_view)
        return RGB(red, green, blue);
    int level = RgbToGray(red, green, blue);
    if (mapping.display_bits == 1)
        level = level < 128 ? 0 : 255;
    return grey_colour(level);
}

// For line art only the before value is forced to black or white; the after value is the sample as
// it came. Grey shows one level on both sides, and only the remaining kind uses the mapping.
PickerValues picker_values(COLORREF sample, SampleKind kind, const DisplayMapping& mapping) {
    PickerValues values;
    const int level = ColorRefToGray(&sample);
    switch (kind) {
    case SampleKind::LineArt:
        values.before = level < 128 ? grey_colour(0) : grey_colour(255);
        values.after = sample;
        break;
    case SampleKind::Grey:
        values.before = grey_colour(level);
        values.after = values.before;
        break;
    case SampleKind::Other:
        values.before = sample;
        values.after = map_to_display(sample, mapping);
        break;
    }
    return values;
}

// The smaller resolution lets both sides fit, and truncation keeps it from exceeding the room.
// With a ruler of 20, 520 x 680 pixels and an area of 10200 x 13200 give 500 / 8.5 = 58 and 660 /
// 11 = 60, so the result is 58.
int fit_display_dpi(int cx, int cy, int ruler_width, int area_width, int area_height) {
    if (area_width <= 0 || area_height <= 0)
        return 0;
    const int dpi_x = static_cast<int>((cx - ruler_width) / (area_width / 1200.0));
    const int dpi_y = static_cast<int>((cy - ruler_width) / (area_height / 1200.0));
    return std::min(dpi_x, dpi_y);
}

}  // namespace views
