/*
 * Converts between pixels and hue, saturation and lightness, and checks the text of the edits. The
 * wheel may be an ellipse: x distances are divided by the aspect to get back to a circle, or
 * multiplied by it to place a point. Lightness runs from 0 to 200 here, with 100 as neutral. The
 * functions keep no state; those that deal with positions take the Geometry from make_geometry.
 */
#include "source/dialogs/hsl_wheel.h"

#include <cmath>
#include <cstdlib>

#include "source/jobs/tone/hsl_color.h"

namespace hsl_wheel {
namespace {

constexpr float kPi = 3.1415926f;
constexpr float kTwoPi = 6.2831852f;
constexpr int kSwatchSize = 12;
constexpr int kMarkerHalf = 5;
constexpr int kEditCharacters = 9;

int width_of(const RECT& r) { return r.right - r.left; }
int height_of(const RECT& r) { return r.bottom - r.top; }

}  // namespace

Geometry make_geometry(const RECT& wheel, const RECT& bar) {
    Geometry g;
    g.centre = POINT{wheel.left + width_of(wheel) / 2, wheel.top + height_of(wheel) / 2};
    // The wheel must be at least 26 pixels high, or the radius is not positive and the divisions
    // by it fail.
    g.radius = static_cast<float>(height_of(wheel) / 2 - 12);
    g.aspect = static_cast<float>(width_of(wheel)) / static_cast<float>(height_of(wheel));
    const LONG bar_right = bar.right + 1;
    g.strip = RECT{bar.left, bar.bottom + 2, bar_right, bar.bottom + 12};
    return g;
}

POINT hue_sat_to_point(const Geometry& g, int hue, int saturation) {
    // Hues above 180 become negative angles, so 270 turns into -90 degrees.
    const float angle = static_cast<float>(hue <= 180 ? hue : hue - 360) / 180.0f * kPi;
    const float d = static_cast<float>(saturation) / 100.0f * g.radius;
    // With radius 88, hue 90 and saturation 50 give a point 44 pixels above the centre; y is
    // subtracted because it grows downwards.
    return POINT{g.centre.x + static_cast<int>(d * g.aspect * std::cos(angle) + 0.5f),
                 g.centre.y - static_cast<int>(d * std::sin(angle) + 0.5f)};
}

HueSat point_to_hue_sat(const Geometry& g, int x, int y) {
    const int dx = static_cast<int>(static_cast<float>(x - g.centre.x) / g.aspect);
    const int dy = g.centre.y - y;
    // The centre has no angle, so it is given hue 0.
    if (dx == 0 && dy == 0)
        return HueSat{0, 0};
    float angle = std::atan2(static_cast<float>(dy), static_cast<float>(dx));
    if (angle < 0.0f)
        angle += kTwoPi;
    int hue = static_cast<int>(angle / kPi * 180.0f + 0.5f);
    // Rounding can reach 360 from 359.5 degrees on, which is the same hue as 0.
    if (hue == 360)
        hue = 0;
    float distance = std::sqrt(static_cast<float>(dx * dx + dy * dy));
    if (distance > g.radius)
        distance = g.radius;
    return HueSat{hue, static_cast<int>(distance / g.radius * 100.0f + 0.5f)};
}

bool on_wheel(const Geometry& g, int x, int y) {
    const float dx = static_cast<float>(x - g.centre.x) / g.aspect;
    const float dy = static_cast<float>(y - g.centre.y);
    return std::sqrt(dx * dx + dy * dy) / g.radius * 100.0f <= 100.0f;
}

std::array<RECT, 6> swatch_rects(const Geometry& g) {
    const float ra = g.radius * g.aspect;
    // 0.866 is the sine of 60 degrees: the swatches sit at 0, 60, 120, 180, 240 and 300 degrees,
    // in that order.
    const int k = static_cast<int>(g.radius * 0.866f);
    const LONG cx = g.centre.x, cy = g.centre.y;
    const LONG right = static_cast<LONG>(cx + ra), half_right = static_cast<LONG>(cx + ra / 2.0f);
    const LONG left = static_cast<LONG>(cx - ra), half_left = static_cast<LONG>(cx - ra / 2.0f);
    const LONG s = kSwatchSize;
    return {RECT{right, cy - 6, right + s, cy + 6},
            RECT{half_right, cy - k - s, half_right + s, cy - k},
            RECT{half_left - s, cy - k - s, half_left, cy - k},
            RECT{left - s, cy - 6, left, cy + 6},
            RECT{half_left - s, cy + k, half_left, cy + k + s},
            RECT{half_right, cy + k, half_right + s, cy + k + s}};
}

// Splits the strip into 201 equal parts, one per lightness; 402 pixels wide, lightness 100 lies
// 200 pixels in.
int lightness_to_x(const Geometry& g, int lightness) {
    return g.strip.left + static_cast<int>(static_cast<float>(width_of(g.strip)) * lightness / 201.0f + 0.5f);
}

// The reverse of lightness_to_x, without a clamp: an x outside the strip can give a result outside
// 0..200.
int x_to_lightness(const Geometry& g, int x) {
    return static_cast<int>(static_cast<float>(x - g.strip.left) / static_cast<float>(width_of(g.strip)) * 201.0f +
                            0.5f);
}

RECT lightness_marker_rect(const Geometry& g, int lightness) {
    const int x = lightness_to_x(g, lightness);
    return RECT{x - kMarkerHalf, g.strip.top, x + kMarkerHalf, g.strip.top + 2 * kMarkerHalf};
}

int adjust_lightness(int lightness, int component) {
    // Below 100 the component fades to black, above it to white: 200 becomes 100 at lightness 50
    // and 227 at 150.
    const int value = lightness < 100 ? component * lightness / 100
                                      : component + (255 - component) * (lightness - 100) / 100;
    return Clamp(value, 0, 255);
}

bool marker_pen_is_white(int lightness) { return lightness <= 99; }

// Cuts the text at the first character that does not fit and returns false if it did: "12a3"
// becomes "12".
bool filter_signed_integer(std::string& text) {
    size_t keep = 0;
    while (keep < text.size()) {
        const char c = text[keep];
        const bool digit = c >= '0' && c <= '9';
        if (!digit && !(keep == 0 && c == '-'))
            break;
        ++keep;
    }
    if (keep == text.size())
        return true;
    text.resize(keep);
    return false;
}

EditValue read_edit(const std::string& text, int low, int high) {
    // Nine characters keep the number within an int; empty text reads as 0.
    const int read = std::atoi(text.substr(0, kEditCharacters).c_str());
    if (read > high)
        return EditValue{high, std::to_string(high)};
    if (read < low)
        return EditValue{low, std::to_string(low)};
    // An empty rewritten text tells the caller to leave the edit as typed.
    return EditValue{read, {}};
}

Hsl picked_colour_to_hsl(COLORREF colour) {
    int hue = 0, saturation = 0, lightness = 0;
    RgbToHsl(GetRValue(colour), GetGValue(colour), GetBValue(colour), &hue, &saturation, &lightness);
    // The edits clamp what the conversion gives, as typed numbers are.
    return Hsl{read_edit(std::to_string(hue), 0, 359).value, read_edit(std::to_string(saturation), 0, 100).value,
               read_edit(std::to_string(lightness), -100, 100).value + 100};
}

}  // namespace hsl_wheel
