#include "panel_icons.h"

namespace rcgen {

namespace {

constexpr uint32_t kClear = 0xC0C0C0u;
constexpr uint32_t kInk = 0x202020u;

bool border(int x, int y, int left, int top, int right, int bottom) {
    const bool inside = x >= left && x <= right && y >= top && y <= bottom;
    return inside && (x == left || x == right || y == top || y == bottom);
}

int squared_distance(int x, int y, int cx, int cy) { return (x - cx) * (x - cx) + (y - cy) * (y - cy); }

// A page with a folded corner.
uint32_t original(int x, int y, int, int) {
    if (x + y > 27 && x > 12 && y > 12)
        return kClear;
    if (border(x, y, 4, 2, 15, 17))
        return kInk;
    return x >= 5 && x <= 14 && y >= 3 && y <= 16 ? 0xFFFFFFu : kClear;
}

// Three bars in red, green and blue.
uint32_t scan_mode(int x, int y, int, int) {
    if (y < 3 || y > 16 || x < 3 || x > 16)
        return kClear;
    const uint32_t bars[] = {0xD02020u, 0x20A020u, 0x2040D0u};
    return bars[(x - 3) / 5 < 3 ? (x - 3) / 5 : 2];
}

// A screen of halftone dots.
uint32_t descreen(int x, int y, int, int) {
    return (x % 4 == 1 && y % 4 == 1 && x > 1 && x < 18 && y > 1 && y < 18) ? kInk : kClear;
}

// A funnel.
uint32_t filter(int x, int y, int, int) {
    if (y >= 3 && y <= 10 && x >= 2 + (y - 3) && x <= 17 - (y - 3))
        return 0x3060C0u;
    if (y > 10 && y <= 16 && x >= 9 && x <= 10)
        return 0x3060C0u;
    return kClear;
}

// A printer: body, paper above, tray below.
uint32_t printer(int x, int y, int, int) {
    if (x >= 6 && x <= 13 && y >= 2 && y <= 7)
        return 0xFFFFFFu;
    if (border(x, y, 2, 7, 17, 14))
        return kInk;
    if (x > 2 && x < 17 && y > 7 && y < 14)
        return 0x909090u;
    return x >= 5 && x <= 14 && y >= 15 && y <= 16 ? kInk : kClear;
}

// A grid of fine squares.
uint32_t resolution(int x, int y, int, int) {
    if (x < 3 || x > 16 || y < 3 || y > 16)
        return kClear;
    return ((x - 3) % 3 == 0 || (y - 3) % 3 == 0) ? kInk : 0xFFFFFFu;
}

// The sun, for the highlight.
uint32_t highlight(int x, int y, int, int) {
    const int d = squared_distance(x, y, 10, 10);
    if (d <= 16)
        return 0xFFE040u;
    if ((x == 10 || y == 10 || x - y == 0 || x + y == 20) && d <= 64 && d > 30)
        return 0xE0A000u;
    return kClear;
}

// A dark disc, for the shadow.
uint32_t shadow(int x, int y, int, int) {
    const int d = squared_distance(x, y, 10, 10);
    return d <= 36 ? kInk : kClear;
}

// A rising curve, for the gamma.
uint32_t gamma(int x, int y, int, int) {
    if (x < 2 || x > 17 || y < 2 || y > 17)
        return kClear;
    if (x == 2 || y == 17)
        return kInk;
    const int curve = 17 - (x - 2) * (x - 2) / 15;
    return y == curve || y == curve + 1 ? 0xC02020u : kClear;
}

// Half light, half dark, for the line-art brightness.
uint32_t brightness(int x, int y, int, int) {
    const int d = squared_distance(x, y, 10, 10);
    if (d > 49)
        return kClear;
    if (d > 36)
        return kInk;
    return x < 10 ? 0xFFFFFFu : kInk;
}

}  // namespace

std::vector<PanelIcon> panel_icons() {
    return {{279, original},  {298, scan_mode}, {162, descreen}, {168, filter},
            {280, printer},   {163, resolution}, {232, highlight}, {305, shadow},
            {229, gamma},     {148, brightness}};
}

}  // namespace rcgen
