/*
 * Draws the enhancement dialog's tab pictures one pixel at a time. The table at the end pairs each
 * picture id with a function that computes a pixel's colour from its position and the picture's
 * size alone, so pixels can be asked for in any order. Positions outside the drawing yield the
 * transparent grey. The greyed variants run the coloured function first and convert its result,
 * while the disc pictures take their colours from hue_colour.
 */
#include "enhancement_tabs.h"

#include <cmath>

namespace rcgen {
namespace {

constexpr uint32_t kClear = 0xC0C0C0u;
constexpr uint32_t kInk = 0x202020u;
constexpr int kWidth = 40;
constexpr int kHeight = 24;
constexpr double kPi = 3.14159265358979323846;

// A greyed picture: every drawn pixel as a mid grey, lighter towards white.
uint32_t greyed(uint32_t colour) {
    // The transparent grey must come through unchanged; converted like a drawn pixel it would turn
    // into level 176 and show as a solid background.
    if (colour == kClear)
        return kClear;
    const uint32_t r = colour >> 16 & 0xFF, g = colour >> 8 & 0xFF, b = colour & 0xFF;
    // The weights add up to 100, so the level runs from 128 for black to 128 + 255 / 4 = 191 for
    // white. It therefore stays just below 0xC0 and a drawn pixel cannot turn transparent.
    const uint32_t level = 128 + (r * 30 + g * 59 + b * 11) / 100 / 4;
    return level << 16 | level << 8 | level;
}

// Histogram bars over a grey ramp.
uint32_t levels(int x, int y, int w, int h) {
    if (x < 4 || x >= w - 4)
        return kClear;
    // Columns 4 to w - 5 are drawn, so dividing by w - 9 makes the ramp run from exactly 0 to 255.
    if (y >= h - 6 && y < h - 3) {
        const uint32_t v = static_cast<uint32_t>(255 * (x - 4) / (w - 9));
        return v << 16 | v << 8 | v;
    }
    const double t = (x - 4) / static_cast<double>(w - 9);
    // With h = 24 the sine gives bars 3 to 14 pixels high. They stand on row 16, and row 17 stays
    // clear above the ramp.
    const int bar = static_cast<int>(3 + (h - 12) * (0.5 + 0.45 * std::sin(t * 2 * kPi * 1.5)));
    return y < h - 7 && y >= h - 7 - bar ? kInk : kClear;
}

// A tone curve in its square.
uint32_t curves(int x, int y, int w, int h) {
    const int side = h - 4;
    const int left = (w - side) / 2, top = 2;
    const int cx = x - left, cy = y - top;
    if (cx < 0 || cx >= side || cy < 0 || cy >= side)
        return kClear;
    if (cx == 0 || cy == side - 1 || cx == side - 1 || cy == 0)
        return 0x808080u;
    const double t = cx / static_cast<double>(side - 1);
    const double v = t + 0.18 * std::sin(t * 2 * kPi);
    // 1 - v turns the curve upright, since rows count downwards; accepting a distance of one row
    // makes the line three pixels thick.
    const int curve_y = static_cast<int>(std::lround((1 - v) * (side - 1)));
    return std::abs(curve_y - cy) <= 1 ? kInk : kClear;
}

// A colour disc with a neutral centre and a dropper's cross over it.
uint32_t neutralise(int x, int y, int w, int h) {
    // Measured from pixel centres: with w = 40, columns 19 and 20 give -0.5 and 0.5, so the cross
    // below is two pixels wide and centred.
    const double dx = x - w / 2.0 + 0.5, dy = y - h / 2.0 + 0.5;
    const double d = std::hypot(dx, dy);
    const double radius = h / 2.0 - 2;
    // Tested before the disc, so that the cross covers it and its arms can reach just past the
    // rim.
    if ((std::fabs(dx) < 1 && std::fabs(dy) < radius + 1) || (std::fabs(dy) < 1 && std::fabs(dx) < radius + 1))
        return kInk;
    if (d > radius)
        return kClear;
    if (d < radius / 3)
        return 0x909090u;
    return hue_colour(std::atan2(-dy, dx) * 180.0 / kPi, 1.0);
}

// The full colour wheel.
uint32_t hue(int x, int y, int w, int h) {
    const double dx = x - w / 2.0 + 0.5, dy = y - h / 2.0 + 0.5;
    const double d = std::hypot(dx, dy);
    const double radius = h / 2.0 - 2;
    if (d > radius)
        return kClear;
    return hue_colour(std::atan2(-dy, dx) * 180.0 / kPi, d / radius);
}

// Three bars from cyan to red, magenta to green and yellow to blue, each
// with its knob.
uint32_t balance(int x, int y, int w, int) {
    const int band = (y - 3) / 7;
    const int row = (y - 3) % 7;
    // Each band is seven rows, four drawn and three clear. The y < 3 test is needed because y = 0
    // also divides to band 0, and band > 2 keeps the index within the colour tables.
    if (y < 3 || band > 2 || row > 3 || x < 4 || x >= w - 4)
        return kClear;
    const double t = (x - 4) / static_cast<double>(w - 9);
    const uint32_t from[3] = {0x00FFFFu, 0xFF00FFu, 0xFFFF00u};
    const uint32_t to[3] = {0xFF0000u, 0x00FF00u, 0x0000FFu};
    // The knobs stand at a quarter, half and three quarters of the bar: columns 11, 19 and 27 for
    // w = 40.
    const int knob = 4 + (w - 9) * (band + 1) / 4;
    if (std::abs(x - knob) <= 1)
        return kInk;
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        // Doubles let a channel fall as well as rise along the bar.
        const double a = from[band] >> shift & 0xFF, b = to[band] >> shift & 0xFF;
        out |= static_cast<uint32_t>(std::lround(a + (b - a) * t)) << shift;
    }
    return out;
}

uint32_t neutralise_greyed(int x, int y, int w, int h) { return greyed(neutralise(x, y, w, h)); }
uint32_t hue_greyed(int x, int y, int w, int h) { return greyed(hue(x, y, w, h)); }
uint32_t balance_greyed(int x, int y, int w, int h) { return greyed(balance(x, y, w, h)); }

}  // namespace

std::vector<EnhancementPicture> enhancement_tab_pictures() {
    return {{265, kWidth, kHeight, levels},          {160, kWidth, kHeight, curves},
            {273, kWidth, kHeight, neutralise},      {274, kWidth, kHeight, neutralise_greyed},
            {138, kWidth, kHeight, hue},             {139, kWidth, kHeight, hue_greyed},
            {144, kWidth, kHeight, balance},         {145, kWidth, kHeight, balance_greyed}};
}

}  // namespace rcgen
