/*
 * Translates between the panel's unit commands and display units, bounds and formats typed sizes,
 * and writes them into a CScaleInfo. Unit conversion runs through convert_scale_value, which hands
 * CUnitValue the frame length in inches and the resolution, so the range, the shown text and an
 * unlocked side agree. Nothing is kept between calls. apply_scale_value stores the value as given,
 * so a caller that wants it limited runs clamp_to_range first, in the same unit.
 */
#include "source/views/scale_panel_rules.h"

#include "source/twain/common/scale_info.h"
#include "source/twain/common/unit_value.h"

namespace views {

namespace {

struct UnitCommand {
    int command;
    int unit;
};

// Both lookups scan this table and take the first match, so commands and units must each stay
// unique.
constexpr UnitCommand kUnitCommands[] = {
    {32863, CUnitValue::kInch},  {32864, CUnitValue::kCentimetre}, {32865, CUnitValue::kMillimetre},
    {32866, CUnitValue::kPixel}, {32867, CUnitValue::kPica},       {32868, CUnitValue::kPoint},
    {32869, CUnitValue::kPercent},
};

float inches(int length_1200) { return static_cast<float>(length_1200) / 1200.0f; }

}  // namespace

int unit_from_command(int command) {
    for (const UnitCommand& each : kUnitCommands) {
        if (each.command == command)
            return each.unit;
    }
    return -1;
}

int command_from_unit(int unit) {
    for (const UnitCommand& each : kUnitCommands) {
        if (each.unit == unit)
            return each.command;
    }
    return -1;
}

float convert_scale_value(float value, int unit, const ScaleBasis& basis, int to_unit) {
    return CUnitValue(unit, value, inches(basis.frame_length), basis.resolution).Convert(to_unit);
}

ValueRange scale_value_range(const ScaleBasis& basis, int display_unit) {
    // A resolution of 0 would divide by zero; the panel never stores one,
    // but the range then stays the plain 1 to 1.
    const float resolution = basis.resolution > 0 ? static_cast<float>(basis.resolution) : 1.0f;
    // Percent runs against resolution: at 200 dpi output and a 600 dpi maximum the range is 0.5 to
    // 300 percent before conversion.
    const float minimum_percent = 1.0f * 100.0f / resolution;
    const float maximum_percent = static_cast<float>(basis.max_resolution) * 100.0f / resolution;
    ValueRange range;
    range.minimum = convert_scale_value(minimum_percent, CUnitValue::kPercent, basis, display_unit);
    range.maximum = convert_scale_value(maximum_percent, CUnitValue::kPercent, basis, display_unit);
    if (range.minimum < 1.0f)
        range.minimum = 1.0f;
    return range;
}

float clamp_to_range(float value, const ValueRange& range) {
    if (value < range.minimum)
        return range.minimum;
    if (value > range.maximum)
        return range.maximum;
    return value;
}

std::string scale_value_text(float value, int unit, const ScaleBasis& basis, int display_unit) {
    return FormatUnitValue(convert_scale_value(value, unit, basis, display_unit), display_unit);
}

bool apply_scale_value(CScaleInfo& scale, ScaleSide side, float value, int unit, SIZE frame, int resolution) {
    const bool width = side == ScaleSide::Width;
    // Read before SetUnit overwrites it; the unlocked branch needs it to interpret the other
    // side's stored number.
    const int previous_unit = scale.GetUnit();
    scale.SetYMaster(width ? 0 : 1);
    scale.SetUnit(unit);
    if (width)
        scale.SetWidth(value);
    else
        scale.SetHeight(value);

    const LONG own_length = width ? frame.cx : frame.cy;
    const LONG other_length = width ? frame.cy : frame.cx;
    float other = width ? scale.GetHeight() : scale.GetWidth();
    // Locked, a percentage applies to both sides alike; other units scale by the frame: 2400 by
    // 3600 with width 4 gives height 3600 * 4 / 2400 = 6. An own length of 0 leaves the other
    // number unchanged.
    if (scale.IsLocked()) {
        if (unit == CUnitValue::kPercent)
            other = value;
        else if (own_length != 0)
            other = static_cast<float>(other_length) * value / static_cast<float>(own_length);
    } else if (unit != previous_unit) {
        // The basis takes the other side's own frame length, since a percentage of that side is
        // measured against it.
        const ScaleBasis basis{static_cast<int>(other_length), resolution, 0};
        other = convert_scale_value(other, previous_unit, basis, unit);
    } else {
        return false;
    }
    if (width)
        scale.SetHeight(other);
    else
        scale.SetWidth(other);
    return true;
}

}  // namespace views
