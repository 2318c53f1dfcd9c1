#include "source/dialogs/frame_numbers.h"

#include <cmath>

#include "source/dialogs/preview_dialog_values.h"
#include "source/jobs/scan_frame.h"
#include "source/twain/common/unit_value.h"
#include "source/twain/text/text_ids.h"

namespace frame_dialog {

namespace {

// Pi to five places: the dial's points and the angles read from it use the
// same value, so a point and the angle it came from agree.
constexpr double kPi = 3.14159;

// The farthest a frame's edge may lie from the scan area's origin, in
// 1/1200 inch (over 27 inches, beyond every bed).
constexpr float kLargestCoordinate = 32766.0f;

float whole_degrees_modulo(double degrees) {
    const double whole = std::trunc(degrees);
    if (!std::isfinite(whole))
        return 0.0f;
    double reduced = std::fmod(whole, 360.0);
    if (reduced < 0.0)
        reduced += 360.0;
    // fmod keeps the sign of a whole turn below zero; "-0.00" means nothing.
    return reduced == 0.0 ? 0.0f : static_cast<float>(reduced);
}

}  // namespace

float opening_angle(float degrees) { return whole_degrees_modulo(degrees); }

bool wrap_typed_angle(float* degrees) {
    if (!(*degrees > 360.0f))
        return false;
    *degrees = whole_degrees_modulo(*degrees);
    return true;
}

RECT dial_square(const RECT& placeholder) {
    return RECT{placeholder.left, placeholder.top, placeholder.right,
                placeholder.top + (placeholder.right - placeholder.left)};
}

POINT dial_centre(const RECT& square) {
    return POINT{(square.left + square.right) / 2, (square.top + square.bottom) / 2};
}

POINT dial_point(POINT centre, float degrees) {
    const double radians = degrees * kPi / 180.0;
    return POINT{centre.x + static_cast<int>(std::trunc(kDialRadius * std::cos(radians))),
                 centre.y + static_cast<int>(std::trunc(kDialRadius * std::sin(radians)))};
}

DialTurn angle_from_point(POINT pointer, POINT centre) {
    const double dx = pointer.x - centre.x;
    const double dy = pointer.y - centre.y;
    const double r = std::sqrt(dx * dx + dy * dy);
    double q = dy / r;
    // Rounding can put the quotient a hair outside arcsin's domain.
    if (q > 1.0)
        q = 1.0;
    if (q < -1.0)
        q = -1.0;
    const double e = std::asin(q) * 180.0 / kPi;
    double angle = e;
    if (dx < 0.0)
        angle = 180.0 - e;
    else if (dy < 0.0)
        angle = 360.0 + e;
    const POINT point{centre.x + static_cast<int>(std::trunc(dx * kDialRadius / r)),
                      centre.y + static_cast<int>(std::trunc(dy * kDialRadius / r))};
    return DialTurn{static_cast<float>(angle), point};
}

FilteredText filter_number(const std::string& text) {
    std::string kept = preview_dialogs::filter_number_text(text);
    const bool changed = kept != text;
    return FilteredText{std::move(kept), changed};
}

std::string length_text(int length_1200, int unit, int dpi) {
    // The reference of percent plays no part: the dialog has no percent.
    const CUnitValue inches(CUnitValue::kInch, static_cast<float>(length_1200) / 1200.0f, 0.0f, dpi);
    return FormatUnitValue(inches.Convert(unit), unit);
}

float to_1200(float value, int unit, int dpi) { return CUnitValue(unit, value, 0.0f, dpi).ToInch() * 1200.0f; }

bool locked_side(float typed, int frame_side, int frame_other_side, float* other) {
    if (frame_side == 0)
        return false;
    *other = typed * static_cast<float>(frame_other_side) / static_cast<float>(frame_side);
    return true;
}

int check_frame(const FrameEntry& entry, float angle, const FrameLimits& limits, RECT* frame) {
    // Written as "not inside" so a value that is no number fails as well.
    if (!(entry.x >= 0.0f && entry.x + entry.width <= kLargestCoordinate))
        return text::kTextMsgWidthOutOfRange;
    if (!(entry.y >= 0.0f && entry.y + entry.height <= kLargestCoordinate))
        return text::kTextMsgHeightOutOfRange;
    // A side under 1/1200 inch has no length once truncated, and turned it
    // could still cover the minimum: such a frame would scan nothing.
    if (!(entry.width >= 1.0f))
        return text::kTextWidthUnderRange;
    if (!(entry.height >= 1.0f))
        return text::kTextHeightUnderRange;
    // Every value now lies within 0 .. 32766, so the truncations are safe.
    const int left = static_cast<int>(entry.x);
    const int top = static_cast<int>(entry.y);
    const RECT rect{left, top, left + static_cast<int>(entry.width), top + static_cast<int>(entry.height)};
    // A turned frame scans everything its corners reach.
    const RECT covered = angle != 0.0f ? CScanFrame(rect, angle, 0.0f).GetBoundingRect() : rect;
    if (covered.left < limits.bounds.left || covered.right > limits.bounds.right)
        return text::kTextMsgWidthOutOfRange;
    if (covered.top < limits.bounds.top || covered.bottom > limits.bounds.bottom)
        return text::kTextMsgHeightOutOfRange;
    if (covered.right - covered.left < limits.minimum.cx)
        return text::kTextWidthUnderRange;
    if (covered.bottom - covered.top < limits.minimum.cy)
        return text::kTextHeightUnderRange;
    *frame = rect;
    return 0;
}

}  // namespace frame_dialog
