#include "preview_pictures.h"

#include <algorithm>
#include <cstdlib>

namespace rcgen {

namespace {

constexpr uint32_t kClear = 0xC0C0C0u;
constexpr int kToolSize = 32;

enum class State { Normal, Hover, Pressed, Disabled };

// The ink of a glyph in each state: dark, blue under the cursor, white on
// the pressed button's darker ground, pale when it cannot be used.
uint32_t ink(State state) {
    switch (state) {
        case State::Hover: return 0x1050C0u;
        case State::Pressed: return 0xFFFFFFu;
        case State::Disabled: return 0x909090u;
        case State::Normal: break;
    }
    return 0x202020u;
}

uint32_t ground(State state) { return state == State::Pressed ? 0x606878u : kClear; }

// A glyph answers whether (x, y) of a 32 x 32 square is ink.
using Glyph = bool (*)(int x, int y);

bool on_box(int x, int y, int l, int t, int r, int b) {
    const bool inside = x >= l && x <= r && y >= t && y <= b;
    return inside && (x == l || x == r || y == t || y == b);
}
int squared(int x, int y, int cx, int cy) { return (x - cx) * (x - cx) + (y - cy) * (y - cy); }

// A dashed frame with its eight handles.
bool frame_tool(int x, int y) {
    if (on_box(x, y, 6, 6, 25, 25))
        return ((x + y) / 3) % 2 == 0;
    const int hx[] = {6, 15, 25}, hy[] = {6, 15, 25};
    for (int i : hx)
        for (int j : hy)
            if ((i != 15 || j != 15) && std::abs(x - i) <= 1 && std::abs(y - j) <= 1)
                return true;
    return false;
}

// A frame with a plus beside it.
bool new_frame_tool(int x, int y) {
    if (on_box(x, y, 4, 10, 21, 27))
        return true;
    return (x >= 23 && x <= 29 && y == 7) || (x == 26 && y >= 4 && y <= 10);
}

// A magnifier: a ring and a handle.
bool zoom_tool(int x, int y) {
    const int d = squared(x, y, 13, 13);
    if (d >= 36 && d <= 64)
        return true;
    return x >= 18 && x <= 27 && std::abs((x - 18) - (y - 18)) <= 1 && y >= 18;
}

// An open hand: a palm and four fingers.
bool hand_tool(int x, int y) {
    if (x >= 9 && x <= 23 && y >= 15 && y <= 27)
        return true;
    for (int finger = 0; finger < 4; ++finger) {
        const int fx = 9 + finger * 4;
        if (x >= fx && x <= fx + 2 && y >= 5 + (finger == 0 || finger == 3 ? 3 : 0) && y < 15)
            return true;
    }
    return x >= 4 && x <= 8 && y >= 17 && y <= 20;
}

// An eyedropper, tip at the lower left; filled decides the bulb.
bool dropper(int x, int y, bool filled) {
    const bool stem = std::abs((x - 6) + (y - 26)) <= 2 && x >= 6 && x <= 20;
    const int d = squared(x, y, 23, 9);
    return stem || (filled ? d <= 20 : d <= 20 && d >= 8);
}
bool highlight_picker(int x, int y) { return dropper(x, y, false); }
bool shadow_picker(int x, int y) { return dropper(x, y, true); }

// A ring open at the top right, with an arrow head.
bool rotate_tool(int x, int y) {
    const int d = squared(x, y, 16, 17);
    if (d >= 64 && d <= 100 && !(x > 16 && y < 17))
        return true;
    return y >= 5 && y <= 11 && x >= 16 && x <= 16 + (y - 5) && x <= 22;
}

// A letter F in the upright position, which shows every turn unambiguously.
bool letter_f(int x, int y) {
    const bool stem = x >= 9 && x <= 12 && y >= 5 && y <= 26;
    const bool top = y >= 5 && y <= 8 && x >= 9 && x <= 23;
    const bool bar = y >= 14 && y <= 16 && x >= 9 && x <= 19;
    return stem || top || bar;
}

// A square half dark and half light.
bool invert_glyph(int x, int y) { return x >= 6 && x <= 15 && y >= 6 && y <= 25; }
bool invert_frame(int x, int y) { return on_box(x, y, 6, 6, 25, 25); }

// Three slider lines with knobs.
bool enhance_glyph(int x, int y) {
    for (int line = 0; line < 3; ++line) {
        const int ly = 8 + line * 8;
        const int knob = line == 0 ? 20 : line == 1 ? 10 : 16;
        if (y == ly && x >= 5 && x <= 26)
            return true;
        if (std::abs(y - ly) <= 2 && std::abs(x - knob) <= 2)
            return true;
    }
    return false;
}

// The orientation id's turn applied to the upright picture: the point of
// the upright glyph that lands at (x, y).
void unturn(int id, int x, int y, int* ux, int* uy) {
    const int n = kToolSize - 1;
    switch (id) {
        case 6872: *ux = y; *uy = n - x; return;        // turned a quarter clockwise
        case 6873: *ux = n - x; *uy = n - y; return;    // half a turn
        case 6874: *ux = n - y; *uy = x; return;        // a quarter anticlockwise
        case 6875: *ux = n - x; *uy = y; return;        // mirrored left to right
        case 6876: *ux = x; *uy = n - y; return;        // mirrored top to bottom
        case 6877: *ux = n - y; *uy = n - x; return;    // mirrored, then a quarter clockwise
        case 6878: *ux = y; *uy = x; return;            // mirrored, then a quarter anticlockwise
        default: *ux = x; *uy = y; return;
    }
}

Picture tool_picture(int id, State state, Glyph glyph, int turn = 0) {
    Picture p{id, kToolSize, kToolSize, {}};
    p.pixels.reserve(kToolSize * kToolSize);
    for (int y = 0; y < kToolSize; ++y) {
        for (int x = 0; x < kToolSize; ++x) {
            int ux = x, uy = y;
            unturn(turn, x, y, &ux, &uy);
            p.pixels.push_back(glyph(ux, uy) ? ink(state) : ground(state));
        }
    }
    return p;
}

// The invert button: the dark half and the light half swap when inverted.
Picture invert_picture(int id, bool inverted, bool disabled) {
    Picture p{id, kToolSize, kToolSize, {}};
    const uint32_t dark = disabled ? 0x909090u : 0x202020u;
    const uint32_t light = disabled ? 0xD8D8D8u : 0xFFFFFFu;
    for (int y = 0; y < kToolSize; ++y) {
        for (int x = 0; x < kToolSize; ++x) {
            uint32_t c = kClear;
            if (x >= 6 && x <= 25 && y >= 6 && y <= 25)
                c = invert_glyph(x, y) != inverted ? dark : light;
            if (invert_frame(x, y))
                c = dark;
            p.pixels.push_back(c);
        }
    }
    return p;
}

// The lock: two chain links, joined when locked (pressed), apart when not.
Picture lock_picture(int id, bool locked) {
    const int w = 14, h = 40;
    Picture p{id, w, h, {}};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool upper = on_box(x, y, 3, 4, 10, locked ? 21 : 16);
            const bool lower = on_box(x, y, 3, locked ? 18 : 23, 10, 35);
            p.pixels.push_back(upper || lower ? (locked ? 0x1050C0u : 0x404040u) : kClear);
        }
    }
    return p;
}

// A double arrow across (width icon) or down (height icon).
Picture size_icon(int id, bool across) {
    const int s = 16;
    Picture p{id, s, s, {}};
    for (int y = 0; y < s; ++y) {
        for (int x = 0; x < s; ++x) {
            const int along = across ? x : y, side = across ? y : x;
            const bool shaft = side == 7 && along >= 1 && along <= 14;
            const bool heads = std::abs(side - 7) <= std::min(along, 15 - along) && std::min(along, 15 - along) <= 3;
            p.pixels.push_back(shaft || heads ? 0x202020u : kClear);
        }
    }
    return p;
}

struct ToolIds {
    Glyph glyph;
    int normal, pressed, hover, disabled;
};

const ToolIds kTools[] = {
    {frame_tool, 223, 169, 170, 224},       {new_frame_tool, 213, 211, 212, 214},
    {zoom_tool, 227, 225, 226, 228},        {hand_tool, 205, 203, 204, 206},
    {highlight_picker, 209, 207, 208, 210}, {shadow_picker, 221, 219, 220, 222},
    {rotate_tool, 217, 215, 216, 218},      {enhance_glyph, 166, 164, 165, 167},
};

struct TurnIds {
    int turn;
    int normal, hover, pressed;
};

const TurnIds kTurns[] = {
    {6871, 201, 184, 183}, {6872, 181, 180, 179}, {6873, 173, 172, 171}, {6874, 177, 176, 175},
    {6875, 195, 194, 193}, {6876, 199, 198, 197}, {6877, 191, 190, 189}, {6878, 187, 186, 185},
};

}  // namespace

std::vector<Picture> preview_pictures() {
    std::vector<Picture> out;
    for (const ToolIds& t : kTools) {
        out.push_back(tool_picture(t.normal, State::Normal, t.glyph));
        out.push_back(tool_picture(t.pressed, State::Pressed, t.glyph));
        out.push_back(tool_picture(t.hover, State::Hover, t.glyph));
        out.push_back(tool_picture(t.disabled, State::Disabled, t.glyph));
    }
    for (const TurnIds& t : kTurns) {
        out.push_back(tool_picture(t.normal, State::Normal, letter_f, t.turn));
        out.push_back(tool_picture(t.hover, State::Hover, letter_f, t.turn));
        out.push_back(tool_picture(t.pressed, State::Pressed, letter_f, t.turn));
    }
    out.push_back(tool_picture(202, State::Disabled, letter_f));
    out.push_back(invert_picture(277, false, false));
    out.push_back(invert_picture(235, true, false));
    out.push_back(invert_picture(278, false, true));
    out.push_back(lock_picture(268, false));
    out.push_back(lock_picture(311, true));
    out.push_back(size_icon(297, true));
    out.push_back(size_icon(296, false));
    return out;
}

}  // namespace rcgen
