// The colour wheel, hue swatches and lightness strip shared by the
// hue/saturation/lightness page and the neutralise page: where a hue and
// saturation sit on the wheel and back, the strip's lightness scale, and
// the filters the three edits run their text through.
#pragma once

#include <array>
#include <string>

#include "platform/win/types.h"

namespace hsl_wheel {

inline constexpr int kSwatchHues[6] = {0, 60, 120, 180, 240, 300};

struct Geometry {
    POINT centre{0, 0};
    float radius = 0.0f;  // pixels
    float aspect = 1.0f;  // horizontal distances are divided by it
    RECT strip{};         // the lightness marker's track under the bar
};

// From the rectangles of the hidden wheel and bar controls (client pixels).
Geometry make_geometry(const RECT& wheel, const RECT& bar);

// Hue 0 lies right of the centre and grows counter-clockwise.
POINT hue_sat_to_point(const Geometry& g, int hue, int saturation);
struct HueSat {
    int hue;
    int saturation;
};
// Past the rim the saturation stays 100; a hue rounding to 360 is 0.
HueSat point_to_hue_sat(const Geometry& g, int x, int y);
bool on_wheel(const Geometry& g, int x, int y);
// 12 x 12 hit areas of the six swatch hues, in kSwatchHues order.
std::array<RECT, 6> swatch_rects(const Geometry& g);

// Lightness 0..200 (100 neutral) along the strip.
int lightness_to_x(const Geometry& g, int lightness);
// Not clamped: the lightness edit clamps what it is given.
int x_to_lightness(const Geometry& g, int x);
RECT lightness_marker_rect(const Geometry& g, int lightness);
// A colour component 0..255 darkened towards black below 100, lightened
// towards white above.
int adjust_lightness(int lightness, int component);
// The wheel marker is drawn white on dark colours.
bool marker_pen_is_white(int lightness);

// Keeps a leading digit or minus and the digits after it, cutting at the
// first other character; false when it cut.
bool filter_signed_integer(std::string& text);

// An edit's number as its step reads it (atoi of at most 9 characters),
// clamped; rewritten holds the text the edit must then show, empty when the
// text stands.
struct EditValue {
    int value;
    std::string rewritten;
};
EditValue read_edit(const std::string& text, int low, int high);

// A colour picked from a sample as the neutralise page stores it: hue
// 0..359, saturation 0..100, lightness 0..200.
struct Hsl {
    int hue;
    int saturation;
    int lightness;
};
Hsl picked_colour_to_hsl(COLORREF colour);

}  // namespace hsl_wheel
