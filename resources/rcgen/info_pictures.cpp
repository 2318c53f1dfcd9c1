#include "info_pictures.h"

namespace rcgen {

namespace {

constexpr uint32_t kClear = 0xC0C0C0u;
constexpr uint32_t kInk = 0x202020u;

// A pipette tilted up to the right, its tip at the bottom left and a
// drop of colour under it.
uint32_t picker(int x, int y, int, int) {
    const int d = x + y;  // constant along the pipette's axis' normal
    const int along = x - y;
    if (x >= 1 && x <= 2 && y >= 13 && y <= 14)
        return 0xD02020u;  // the drop
    if (d >= 13 && d <= 15 && along >= -9 && along <= 5) {
        if (along >= 2)
            return 0x404040u;  // the bulb
        return (d == 14) ? 0x60A0E0u : kInk;  // glass with its fill
    }
    return kClear;
}

// A ruler standing up, with marks on its left edge.
uint32_t ruler(int x, int y, int, int h) {
    if (x < 3 || x > 9 || y < 1 || y > h - 2)
        return kClear;
    if (x == 3 || x == 9 || y == 1 || y == h - 2)
        return kInk;
    if ((y - 1) % 3 == 0 && x <= ((y - 1) % 6 == 0 ? 7 : 5))
        return kInk;
    return 0xF0D060u;
}

// A dashed frame with a digit-like mark: a frame set by numbers.
uint32_t frame(int x, int y, int, int) {
    const bool edge_x = (x == 1 || x == 10) && y >= 3 && y <= 14;
    const bool edge_y = (y == 3 || y == 14) && x >= 1 && x <= 10;
    if ((edge_x || edge_y) && ((x + y) / 2) % 2 == 0)
        return 0x2050C0u;
    // A "1" in the middle.
    if ((x == 6 && y >= 6 && y <= 11) || (x == 5 && y == 7) || (y == 11 && x >= 5 && x <= 7))
        return kInk;
    return kClear;
}

// The frame round the magnifier: a sunken ring two pixels wide with a
// light edge one pixel further at the right and bottom.
uint32_t magnifier_frame(int x, int y, int w, int h) {
    if (x == w - 1 || y == h - 1)
        return 0xFFFFFFu;
    if (x == 0 || y == 0 || x == w - 2 || y == h - 2)
        return 0x808080u;
    if (x == 1 || y == 1 || x == w - 3 || y == h - 3)
        return 0x404040u;
    return 0xFFFFFFu;
}

}  // namespace

std::vector<InfoPicture> info_pictures() {
    return {
        {1149, 12, 18, picker},
        {150, 12, 18, ruler},
        {151, 12, 18, frame},
        {270, 85, 65, magnifier_frame},
    };
}

}  // namespace rcgen
