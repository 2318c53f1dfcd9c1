#include "tone_pictures.h"

#include <cstdlib>

namespace rcgen {
namespace {

// An upward triangle with its tip at the top centre and its base across
// the bottom row.
bool in_triangle(int x, int y, int w, int h) {
    const int half = (y + 1) * w / (2 * h);
    const int centre2 = w - 1;  // twice the centre column
    return std::abs(2 * x - centre2) <= 2 * half + 1;
}

bool on_outline(int x, int y, int w, int h) {
    if (!in_triangle(x, y, w, h)) return false;
    return y == h - 1 || x == 0 || x == w - 1 || !in_triangle(x - 1, y, w, h) || !in_triangle(x + 1, y, w, h);
}

uint32_t marker(int x, int y, int w, int h, uint32_t fill) {
    if (!in_triangle(x, y, w, h)) return 0xC0C0C0u;  // transparent
    return on_outline(x, y, w, h) ? 0x000000u : fill;
}

}  // namespace

uint32_t white_marker(int x, int y, int w, int h) { return marker(x, y, w, h, 0xFFFFFFu); }
uint32_t grey_marker(int x, int y, int w, int h) { return marker(x, y, w, h, 0x808080u); }
uint32_t black_marker(int x, int y, int w, int h) { return marker(x, y, w, h, 0x000000u); }

uint32_t balance_knob(int x, int y, int w, int h) {
    // Black leaves the bar untouched under exclusive-or.
    return in_triangle(x, y, w, h) ? 0xE0E0E0u : 0x000000u;
}

}  // namespace rcgen
