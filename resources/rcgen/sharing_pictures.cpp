#include "sharing_pictures.h"

namespace rcgen {

uint32_t shared_scanner_picture(int x, int y, int w, int h) {
    const bool lid = y >= 6 && y <= 10 && x >= 4 && x < w - 4;
    const bool body = y >= 11 && y < h - 6 && x >= 2 && x < w - 2;
    if (!lid && !body)
        return 0xC0C0C0u;
    const bool edge = y == 6 || y == 11 || y == h - 7 || x == 2 || x == w - 3 || (lid && (x == 4 || x == w - 5));
    if (edge)
        return 0x303030u;
    if (lid)
        return 0x8C8C8Cu;
    if (y >= 15 && y <= 18 && x >= 6 && x < w - 6)
        return 0x3060C0u;  // the glass
    if (y >= 22 && y <= 24 && x >= w - 10 && x <= w - 8)
        return 0x20A040u;  // the ready lamp
    return 0xD8D8D8u;
}

uint32_t check_images(int x, int y, int w, int) {
    const int size = w / 3, image = x / size, lx = x % size;
    const bool frame = lx == 0 || y == 0 || lx == size - 1 || y == size - 1;
    if (frame)
        return 0x404040u;
    // The tick of a set box: a short stroke down to the lower middle, then
    // a long one up to the right, two pixels thick.
    const bool short_stroke = lx >= 3 && lx <= 5 && (y == lx + 3 || y == lx + 4);
    const bool long_stroke = lx >= 5 && lx <= 9 && (y == 13 - lx || y == 14 - lx);
    const bool tick = short_stroke || long_stroke;
    if (image == 1 && tick)
        return 0x000000u;
    return image == 2 ? 0xC0C0C0u : 0xFFFFFFu;
}

uint32_t account_strip(int x, int y, int, int) {
    const int lx = x % 18;
    const int dx = lx - 9, head_dy = y - 5, body_dy = y - 14;
    if (dx * dx + head_dy * head_dy <= 9)
        return 0xE0B080u;  // the head
    if (y >= 10 && y <= 15 && dx * dx + body_dy * body_dy <= 25)
        return 0x3060A0u;  // the shoulders
    return 0xFF00FFu;
}

}  // namespace rcgen
