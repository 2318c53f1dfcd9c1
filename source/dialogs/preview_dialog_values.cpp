/*
 * Lengths are kept in 1/1200 inch and turned into the chosen unit only for showing and typing.
 * size_unit and units_per_inch supply the factor that to_unit and from_unit share, so both
 * directions must be given the same one. size_text makes the text for a field, and
 * filter_number_text strips what cannot belong to a number. The resolution bar is separate and
 * shares only the clamping.
 */
#include "source/dialogs/preview_dialog_values.h"

#include <cmath>
#include <cstdio>

#include "platform/ui/controls.h"
#include "source/twain/text/text_ids.h"

namespace preview_dialogs {

namespace {

// Inch must stay first, as size_unit falls back to the first row. The 0.0 of the pixel row tells
// units_per_inch to use the dpi.
constexpr SizeUnit kUnits[] = {
    {1031, 1.0, false, text::kTextMenuSettingUnitInch},
    {1032, 2.54, false, text::kTextMenuSettingUnitCm},
    {1033, 25.4, false, text::kTextMenuSettingUnitMm},
    {1034, 0.0, true, text::kTextMenuSettingUnitPixel},
    {1035, 6.0, true, text::kTextMenuSettingUnitPica},
    {1036, 72.0, true, text::kTextMenuSettingUnitPoint},
};

constexpr int kLineStep = 1;
constexpr int kPageStep = 10;

}  // namespace

const SizeUnit& size_unit(int unit_id) {
    for (const SizeUnit& unit : kUnits) {
        if (unit.id == unit_id)
            return unit;
    }
    return kUnits[0];
}

double units_per_inch(const SizeUnit& unit, int dpi) {
    return unit.per_inch != 0.0 ? unit.per_inch : static_cast<double>(dpi);
}

// "1.2.5" becomes "1.25", while "12a.5" becomes "125" because the point follows a removed letter.
std::string filter_number_text(const std::string& text) {
    std::string kept;
    bool removed = false;
    bool point_kept = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            kept += c;
            continue;
        }
        // A point after a removed character would join digits the user
        // never meant as one number's fraction.
        if (c == '.' && !point_kept && !removed) {
            kept += c;
            point_kept = true;
            continue;
        }
        removed = true;
    }
    return kept;
}

FieldLimits field_limits(double minimum_in_unit, double maximum_in_unit) {
    FieldLimits limits{minimum_in_unit, maximum_in_unit, 0, 0};
    limits.whole_maximum = static_cast<int>(maximum_in_unit);
    limits.whole_minimum = static_cast<int>(minimum_in_unit);
    // Limits of 2.3 and 8.7 become 3 and 8; a minimum of exactly 2.0 stays 2.
    if (static_cast<double>(limits.whole_minimum) != minimum_in_unit)
        ++limits.whole_minimum;
    return limits;
}

double to_unit(int length_1200, double per_inch) {
    return static_cast<double>(length_1200) / 1200.0 * per_inch;
}

int from_unit(double value, double per_inch) {
    // Pixels at a dpi of 0 would otherwise divide by zero.
    if (per_inch <= 0.0)
        return 0;
    return static_cast<int>(value / per_inch * 1200.0);
}

// Whole units cut the fraction, so 7.9 shows as "7", but real ones round, so 2.999 shows as
// "3.00".
std::string size_text(double value, bool whole) {
    char text[64];
    if (whole)
        std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    else
        std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// A page right from 295 with a largest position of 300 reaches 305 and is held to 300. An unlisted
// code, such as the end of a scroll, returns the position as it came, without clamping.
int resolution_bar_position(int code, int position, int thumb, int minimum, int largest) {
    int next = position;
    switch (code) {
    case SB_LINELEFT:
        next = position - kLineStep;
        break;
    case SB_LINERIGHT:
        next = position + kLineStep;
        break;
    case SB_PAGELEFT:
        next = position - kPageStep;
        break;
    case SB_PAGERIGHT:
        next = position + kPageStep;
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        next = thumb;
        break;
    case SB_LEFT:
        return minimum;
    case SB_RIGHT:
        return largest;
    default:
        return position;
    }
    return clamp_to_limits(next, minimum, largest);
}

}  // namespace preview_dialogs
