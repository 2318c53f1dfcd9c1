#include "popup_pictures.h"

namespace rcgen {

namespace {

constexpr uint32_t kClear = 0xC0C0C0u;
constexpr uint32_t kArrow = 0x3C3C3Cu;
constexpr uint32_t kHoverFrame = 0x8090B0u;
constexpr uint32_t kHoverFill = 0xC8D8F0u;

// A downward triangle, five rows deep, centred.
bool in_arrow(int x, int y, int w, int h) {
    const int top = h / 2 - 2;
    const int row = y - top;
    if (row < 0 || row > 4)
        return false;
    const int centre = w / 2;
    return x >= centre - 5 + row && x <= centre + 4 - row;
}

}  // namespace

uint32_t popup_arrow(int x, int y, int w, int h) { return in_arrow(x, y, w, h) ? kArrow : kClear; }

// The same arrow on a lit square, so the pointer's place shows.
uint32_t popup_arrow_hover(int x, int y, int w, int h) {
    if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
        return kHoverFrame;
    return in_arrow(x, y, w, h) ? kArrow : kHoverFill;
}

// A tick: down from the left to the lowest point, then up to the right.
uint32_t popup_check(int x, int y, int, int h) {
    const int low_x = 4;
    const int low_y = h - 4;
    if (x < 1 || x > 10)
        return kClear;
    const int line_y = x <= low_x ? low_y - (low_x - x) : low_y - (x - low_x);
    return y >= line_y - 1 && y <= line_y ? 0x000000u : kClear;
}

}  // namespace rcgen
