/*
 * Decides how a turned job's output size is split between the engine's scan and the program's
 * later scaling, and computes the matching crop. handoff_scale comes first; its percentages feed
 * both the settings rewritten in percent and handoff_scaled_crop.
 */
#include "source/control/handoff_scale.h"

#include <algorithm>
#include <utility>

#include "source/control/handoff_orientation.h"
#include "source/jobs/job_math.h"
#include "source/twain/common/unit_value.h"

namespace {

float percent_of(int unit, float size, LONG frame_side, int dpi) {
    return CUnitValue(unit, size, static_cast<float>(frame_side) / 1200.0f, dpi).ToPercent();
}

}  // namespace

HandoffScale handoff_scale(const CScaleInfo& settings, const RECT& frame, float rotation_degrees, int dpi) {
    HandoffScale scale;
    // Inactive settings keep the defaults: 100 percent both ways and no scaled crop.
    if (!settings.IsActive())
        return scale;
    scale.x_percent = percent_of(settings.GetUnit(), settings.GetWidth(), frame.right - frame.left, dpi);
    scale.y_percent = percent_of(settings.GetUnit(), settings.GetHeight(), frame.bottom - frame.top, dpi);
    if (rotation_degrees == 0.0f)
        return scale;
    // Locked settings are only converted to percent; the record values stay 100 and no scaled crop
    // is asked for.
    if (settings.IsLocked()) {
        scale.to_percent = true;
        return scale;
    }
    // A size the percentages cannot stand for (an empty frame, a unit
    // without its reference) is left to the engine as it is, and so are
    // sides the engine scans at the same whole percentage.
    if (scale.x_percent <= 0.0f || scale.y_percent <= 0.0f ||
        jobs::truncate_to_int(scale.x_percent) == jobs::truncate_to_int(scale.y_percent))
        return scale;
    scale.scaled_crop = true;
    scale.to_percent = true;
    // Only the smaller side is reduced: with x at 150 and y at 100 percent, record_y is 66, cut
    // from 66.67, and record_x stays 100.
    if (scale.x_percent > scale.y_percent)
        scale.record_y = jobs::truncate_to_int(static_cast<double>(scale.y_percent) / scale.x_percent * 100.0);
    else
        scale.record_x = jobs::truncate_to_int(static_cast<double>(scale.x_percent) / scale.y_percent * 100.0);
    return scale;
}

CScaleInfo handoff_scale_in_percent(const CScaleInfo& settings, const HandoffScale& scale) {
    CScaleInfo percent = settings;
    percent.SetUnit(CScaleInfo::kUnitPercent).SetWidth(scale.x_percent).SetHeight(scale.y_percent);
    return percent;
}

RECT handoff_scaled_crop(const RECT& frame, float rotation_degrees, int flip_rotate_id, int width, int height,
                         const HandoffScale& scale, int dpi) {
    if (!handoff_needs_crop(handoff_angle_milli(rotation_degrees, flip_rotate_id)))
        return RECT{};
    const SIZE turned = handoff_turned_box(frame, rotation_degrees);
    // A box side of 2400 at 50 percent and 300 dpi is 300 pixels. The percentages belong to the
    // unswapped sides, so the quarter-turn swap has to come after this scaling.
    long long box_width = static_cast<long long>(static_cast<double>(turned.cx) * scale.x_percent / 100.0 * dpi / 1200.0);
    long long box_height = static_cast<long long>(static_cast<double>(turned.cy) * scale.y_percent / 100.0 * dpi / 1200.0);
    if (handoff_orientation(flip_rotate_id).quarter_turn)
        std::swap(box_width, box_height);
    const long long dx = std::max((box_width - width) / 2, 0LL);
    const long long dy = std::max((box_height - height) / 2, 0LL);
    RECT crop{};
    crop.left = static_cast<LONG>(dx);
    crop.top = static_cast<LONG>(dy);
    // An output larger than the box is cut to it: a width of 320 in a box of 300 gives dx 0 and a
    // right edge of 300.
    crop.right = static_cast<LONG>(std::min(dx + width, box_width));
    crop.bottom = static_cast<LONG>(std::min(dy + height, box_height));
    return crop;
}
