// The numbers behind the two preview dialogs: the units a custom preview
// size is typed in, the filter that keeps a size field a number, the limits
// each field is held to, and the moves of the preview resolution bar. Kept
// apart from the windows so each rule can be checked on its own.
#pragma once

#include <string>

namespace preview_dialogs {

// The view units of the preferences, as the size dialog shows them.
struct SizeUnit {
    int id;           // 1031 inch .. 1036 point
    double per_inch;  // units in one inch; 0 for pixels, which use the dpi
    bool whole;       // whole numbers ("%d") rather than real ("%.2f")
    int name_text;    // text id of the unit's name
};

// The unit of id; an unknown id is taken as inches.
const SizeUnit& size_unit(int unit_id);
// Units in one inch: the resolution for pixels, the table's factor else.
double units_per_inch(const SizeUnit& unit, int dpi);

// Keeps the digits and the first decimal point, as long as nothing was
// removed before that point; every other character goes.
std::string filter_number_text(const std::string& text);

// Above the maximum gives the maximum, else below the minimum the minimum,
// so limits that cross (no whole number between them) give the maximum.
template <typename Number>
Number clamp_to_limits(Number value, Number minimum, Number maximum) {
    if (value > maximum)
        return maximum;
    if (value < minimum)
        return minimum;
    return value;
}

// A size field's limits in the unit. Whole units drop the maximum's
// fraction and round the minimum up, so a whole value never leaves the
// scanner's limits.
struct FieldLimits {
    double minimum;
    double maximum;
    int whole_minimum;
    int whole_maximum;
};
FieldLimits field_limits(double minimum_in_unit, double maximum_in_unit);

// A length in 1/1200 inch as the unit shows it, and back (fraction dropped).
double to_unit(int length_1200, double per_inch);
int from_unit(double value, double per_inch);

// The text a size field shows for a value.
std::string size_text(double value, bool whole);

// The preview resolution bar: the position a scroll request leads to from
// the bar's position; thumb is the dragged position. Lines move by 1 and
// pages by 10, never past the minimum or the largest position.
int resolution_bar_position(int code, int position, int thumb, int minimum, int largest);

}  // namespace preview_dialogs
