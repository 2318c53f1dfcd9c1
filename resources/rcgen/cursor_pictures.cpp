// Cursor pictures. Each is a shape (filled white, with a black edge) and
// black strokes, on a transparent field; every black pixel that touches the
// field gets a white rim, so the cursor reads on dark and light windows.
#include "cursor_pictures.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace rcgen {

namespace {

constexpr int kSize = 32;
constexpr double kPi = 3.14159265358979323846;

enum Cell : uint8_t { kClear = 0, kShape = 1, kInk = 2 };

struct PointD {
    double x;
    double y;
};

struct Picture {
    std::array<std::array<uint8_t, kSize>, kSize> cells{};  // [y][x]
    int hot_x = 0;
    int hot_y = 0;

    template <typename Inside>
    void paint(Cell cell, Inside inside) {
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (inside(x + 0.5, y + 0.5) && cells[y][x] < cell)
                    cells[y][x] = cell;
    }
    void rect(Cell cell, double left, double top, double right, double bottom) {
        paint(cell, [=](double x, double y) { return x >= left && x < right && y >= top && y < bottom; });
    }
    void disc(Cell cell, double cx, double cy, double r) {
        paint(cell, [=](double x, double y) { return std::hypot(x - cx, y - cy) <= r; });
    }
    // Points within half the width of the segment from (x0, y0) to (x1, y1).
    void stroke(Cell cell, double x0, double y0, double x1, double y1, double width) {
        paint(cell, [=](double x, double y) {
            const double dx = x1 - x0, dy = y1 - y0;
            const double len2 = dx * dx + dy * dy;
            double t = len2 > 0 ? ((x - x0) * dx + (y - y0) * dy) / len2 : 0;
            t = t < 0 ? 0 : (t > 1 ? 1 : t);
            return std::hypot(x - (x0 + t * dx), y - (y0 + t * dy)) <= width / 2;
        });
    }
    void ring(Cell cell, double cx, double cy, double r, double width, double from_deg = 0, double to_deg = 360) {
        paint(cell, [=](double x, double y) {
            const double d = std::hypot(x - cx, y - cy);
            double a = std::atan2(y - cy, x - cx) * 180 / kPi;
            if (a < 0)
                a += 360;
            return std::fabs(d - r) <= width / 2 && a >= from_deg && a <= to_deg;
        });
    }
    void triangle(Cell cell, double ax, double ay, double bx, double by, double qx, double qy) {
        paint(cell, [=](double x, double y) {
            auto side = [&](double x0, double y0, double x1, double y1) {
                return (x1 - x0) * (y - y0) - (y1 - y0) * (x - x0);
            };
            const double s1 = side(ax, ay, bx, by), s2 = side(bx, by, qx, qy), s3 = side(qx, qy, ax, ay);
            return (s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0);
        });
    }
};

bool in(const Picture& p, int x, int y, Cell cell) {
    return x >= 0 && y >= 0 && x < kSize && y < kSize && p.cells[y][x] == cell;
}

// 0 transparent, 1 black, 2 white: shape cells on the shape's edge are
// black, inside white; ink is black; clear cells next to black are white.
std::array<std::array<uint8_t, kSize>, kSize> colours(const Picture& p) {
    std::array<std::array<uint8_t, kSize>, kSize> out{};
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            if (p.cells[y][x] == kInk) {
                out[y][x] = 1;
            } else if (p.cells[y][x] == kShape) {
                const bool edge = in(p, x - 1, y, kClear) || in(p, x + 1, y, kClear) || in(p, x, y - 1, kClear) ||
                                  in(p, x, y + 1, kClear) || x == 0 || y == 0 || x == kSize - 1 || y == kSize - 1;
                out[y][x] = edge ? 1 : 2;
            }
        }
    }
    auto rimmed = out;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            if (out[y][x] != 0)
                continue;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < kSize && ny < kSize && out[ny][nx] == 1)
                        rimmed[y][x] = 2;
                }
        }
    return rimmed;
}

std::vector<uint8_t> encode(const Picture& p) {
    const auto c = colours(p);
    Writer w;
    w.u16(static_cast<uint32_t>(p.hot_x));  // xHotspot
    w.u16(static_cast<uint32_t>(p.hot_y));  // yHotspot
    w.u32(40);                              // biSize
    w.u32(kSize);                           // biWidth
    w.u32(kSize * 2);                       // biHeight: colour mask, then transparency mask
    w.u16(1);                               // biPlanes
    w.u16(1);                               // biBitCount
    w.u32(0);                               // biCompression BI_RGB
    w.u32(kSize * 4 * 2);                   // biSizeImage
    w.u32(0);                               // biXPelsPerMeter
    w.u32(0);                               // biYPelsPerMeter
    w.u32(2);                               // biClrUsed
    w.u32(2);                               // biClrImportant
    w.u32(0x000000);                        // colour 0: black
    w.u32(0xFFFFFF);                        // colour 1: white
    // Rows bottom-up, most significant bit leftmost. The colour mask is 1
    // for white; the transparency mask is 1 where the window shows through.
    for (int mask = 0; mask < 2; ++mask) {
        for (int y = kSize - 1; y >= 0; --y) {
            for (int byte = 0; byte < kSize / 8; ++byte) {
                uint32_t bits = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    const uint8_t v = c[y][byte * 8 + bit];
                    const bool set = mask == 0 ? v == 2 : v == 0;
                    bits |= (set ? 0x80u : 0u) >> bit;
                }
                w.bytes.push_back(static_cast<uint8_t>(bits));
            }
        }
    }
    return w.bytes;
}

// A palm from top down, a thumb from its side out to thumb_tip, and the
// lines between the fingers from lines_top to lines_bottom.
void palm(Picture& p, double top, PointD thumb_from, PointD thumb_tip, double lines_top, double lines_bottom) {
    p.rect(kShape, 8, top, 23, 27);
    p.disc(kShape, 15.5, 26, 7);
    p.stroke(kShape, thumb_from.x, thumb_from.y, thumb_tip.x, thumb_tip.y, 3.4);
    for (int f = 1; f < 4; ++f)
        p.stroke(kInk, 8.3 + 3.5 * f, lines_top, 8.3 + 3.5 * f, lines_bottom, 1);
}

Picture open_hand() {
    Picture p;
    for (int f = 0; f < 4; ++f)
        p.stroke(kShape, 10 + 3.5 * f, 6 + (f == 0 || f == 3 ? 2 : 0), 10 + 3.5 * f, 16, 3.4);
    palm(p, 14, {8, 21}, {4, 15}, 10, 15);
    p.hot_x = 15;
    p.hot_y = 8;
    return p;
}

Picture closed_hand() {
    Picture p;
    for (int f = 0; f < 4; ++f)
        p.disc(kShape, 10 + 3.5 * f, 13, 2);
    palm(p, 13, {8, 20}, {5, 17}, 12, 16);
    p.hot_x = 15;
    p.hot_y = 13;
    return p;
}

Picture pointing_hand() {
    Picture p;
    p.stroke(kShape, 12, 3, 12, 16, 3.6);
    p.rect(kShape, 10, 14, 24, 27);
    p.disc(kShape, 17, 26, 7);
    for (int f = 1; f < 4; ++f)
        p.disc(kShape, 12 + 3.4 * f, 15, 2);
    p.stroke(kShape, 10, 21, 6, 17, 3.4);
    p.hot_x = 12;
    p.hot_y = 2;
    return p;
}

// The closed hand between two small arrows: something that is dragged
// along a line (curve points, markers, knobs).
Picture drag_hand() {
    Picture p = closed_hand();
    p.triangle(kInk, 0, 20, 4, 16, 4, 24);
    p.triangle(kInk, 31, 20, 27, 16, 27, 24);
    p.hot_x = 15;
    p.hot_y = 15;
    return p;
}

// An eyedropper pointing down-left; the shadow picker's is filled black.
Picture picker(bool dark) {
    Picture p;
    p.stroke(dark ? kInk : kShape, 5, 26, 20, 11, 4.5);
    p.stroke(kInk, 18, 7, 24, 13, 3);
    p.disc(kInk, 25, 6, 4);
    p.stroke(kInk, 2, 29, 5, 26, 2);
    p.hot_x = 2;
    p.hot_y = 29;
    return p;
}

Picture move_arrows() {
    Picture p;
    p.rect(kInk, 14, 6, 18, 26);
    p.rect(kInk, 6, 14, 26, 18);
    p.triangle(kInk, 16, 0, 10, 7, 22, 7);
    p.triangle(kInk, 16, 32, 10, 25, 22, 25);
    p.triangle(kInk, 0, 16, 7, 10, 7, 22);
    p.triangle(kInk, 32, 16, 25, 10, 25, 22);
    p.hot_x = 16;
    p.hot_y = 16;
    return p;
}

Picture rotate_arrow() {
    Picture p;
    p.ring(kInk, 16, 16, 10, 3, 40, 360);
    p.triangle(kInk, 21, 16, 31, 16, 26, 23);
    p.disc(kInk, 16, 16, 1.5);
    p.hot_x = 16;
    p.hot_y = 16;
    return p;
}

Picture zoom(bool in_sign) {
    Picture p;
    p.disc(kShape, 12, 12, 9);
    p.ring(kInk, 12, 12, 8.5, 2.2);
    p.stroke(kInk, 19, 19, 28, 28, 4.5);
    p.stroke(kInk, 8, 12, 16, 12, 2);
    if (in_sign)
        p.stroke(kInk, 12, 8, 12, 16, 2);
    p.hot_x = 12;
    p.hot_y = 12;
    return p;
}

// The status window's busy frames: a clock face whose hand moves on by a
// sixth of a turn from frame to frame.
Picture clock_frame(int frame) {
    Picture p;
    p.disc(kShape, 16, 16, 12);
    p.ring(kInk, 16, 16, 11.5, 2);
    for (int mark = 0; mark < 4; ++mark) {
        const double a = mark * kPi / 2;
        p.disc(kInk, 16 + 8.5 * std::cos(a), 16 + 8.5 * std::sin(a), 1);
    }
    const double a = -kPi / 2 + frame * kPi / 3;
    p.stroke(kInk, 16, 16, 16 + 8 * std::cos(a), 16 + 8 * std::sin(a), 2.2);
    p.hot_x = 16;
    p.hot_y = 16;
    return p;
}

// The file writer's busy frames: a disc with a black sector that turns by
// a sixth of a turn from frame to frame.
Picture sector_frame(int frame) {
    Picture p;
    p.disc(kShape, 16, 16, 11);
    const double from = frame * 60.0;
    p.paint(kInk, [=](double x, double y) {
        if (std::hypot(x - 16, y - 16) > 10)
            return false;
        double a = std::atan2(y - 16, x - 16) * 180 / kPi + 90;
        while (a < 0)
            a += 360;
        while (a >= 360)
            a -= 360;
        double d = a - from;
        if (d < 0)
            d += 360;
        return d < 60;
    });
    p.disc(kInk, 16, 16, 2);
    p.hot_x = 16;
    p.hot_y = 16;
    return p;
}

}  // namespace

std::vector<Blob> cursor_resources() {
    constexpr unsigned kCursor = 1;  // RT_CURSOR
    std::vector<Blob> out;
    auto add = [&](int id, const Picture& p) { out.push_back({kCursor, id, encode(p)}); };
    add(314, open_hand());
    add(315, closed_hand());
    add(316, drag_hand());
    add(317, picker(false));
    add(318, move_arrows());
    add(319, pointing_hand());
    add(320, rotate_arrow());
    add(321, picker(true));
    for (int frame = 0; frame < 6; ++frame)
        add(322 + frame, clock_frame(frame));
    add(328, zoom(true));
    add(329, zoom(false));
    for (int frame = 0; frame < 6; ++frame)
        add(757 + frame, sector_frame(frame));
    return out;
}

}  // namespace rcgen
