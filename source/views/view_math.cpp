/*
 * Stateless arithmetic for scaling, scan modes, handles, zoom and scrolling. build_step_table
 * spreads an inch of source pixels over the display dots and source_offset adds its entries up
 * again, so both must be given the same source resolution. The scan-mode predicates decide bit
 * depth, diffusion and shown colour, and hit_test_handles yields the zones that zone_direction
 * turns into a direction.
 */
#include "source/views/view_math.h"

#include <algorithm>

namespace views {

int doc_to_device(int value, int dpi) {
    // Adding 600, half the divisor, rounds positive values to the nearest pixel: 1250 at 30 dpi
    // gives 31.75, cut to 31.
    return static_cast<int>((static_cast<float>(dpi) * static_cast<float>(value) + 600.0f) / 1200.0f);
}

int device_to_doc(int value, int dpi) {
    if (dpi < 1) return 0;
    const float d = static_cast<float>(dpi);
    return static_cast<int>((static_cast<float>(value) * 1200.0f + d / 2.0f) / d);
}

bool build_step_table(int total, int count, std::vector<int>* table) {
    table->clear();
    if (count < 1 || total < 0) return false;
    table->resize(static_cast<size_t>(count));
    long long accumulator = 0;
    for (int& entry : *table) {
        // The remainder carries into the next entry, so the entries sum exactly to total: 100 over
        // 30 dots repeats 3, 3, 4. The 64-bit accumulator keeps the sum from overflowing.
        accumulator += total;
        entry = static_cast<int>(accumulator / count);
        accumulator %= count;
    }
    return true;
}

int source_offset(int n, int resolution, const std::vector<int>& table) {
    if (table.empty() || n <= 0) return 0;
    const int count = static_cast<int>(table.size());
    // With 30 entries and resolution 100, n = 65 gives 2 * 100 plus the first five steps, 3 + 3 +
    // 4 + 3 + 3, so 216.
    int offset = n / count * resolution;
    const int rest = n % count;
    for (int i = 0; i < rest; ++i) offset += table[static_cast<size_t>(i)];
    return offset;
}

bool is_colour_mode(int scan_mode) {
    switch (scan_mode) {
    case 6247: case 32826: case 32827: case 32828: case 32829:
        return true;
    default:
        return false;
    }
}

bool is_grey_mode(int scan_mode) {
    switch (scan_mode) {
    case 6248: case 6249: case 6250: case 32830: case 32832: case 32833: case 32834:
        return true;
    default:
        return false;
    }
}

bool is_line_art_mode(int scan_mode) {
    switch (scan_mode) {
    case 6251: case 6252: case 6253: case 32831:
        return true;
    default:
        return false;
    }
}

int display_bits(int scan_mode, bool true_colour) {
    if (is_line_art_mode(scan_mode)) return 1;
    // 6247 is a colour mode outside this range and stays at 8 bits, matching is_diffused, which
    // holds for it on any screen.
    if (true_colour && scan_mode >= 32826 && scan_mode <= 32829) return 24;
    return 8;
}

bool is_diffused(int scan_mode, bool true_colour) {
    return scan_mode == 6247 || (is_colour_mode(scan_mode) && !true_colour);
}

int grey_channel(int scan_mode) {
    switch (scan_mode) {
    case 6248: case 6251:
        return 0;
    case 6250: case 6253:
        return 2;
    default:
        return 1;
    }
}

uint32_t display_colour(uint32_t colour, int scan_mode) {
    if (is_colour_mode(scan_mode)) return colour & 0x00FFFFFFu;
    // Modes of no class are handled as grey. The middle byte is the one used: 0x00408020 gives
    // 128, which line art turns into white.
    uint32_t grey = (colour >> 8) & 0xFFu;
    if (is_line_art_mode(scan_mode)) grey = grey >= 128 ? 255u : 0u;
    return grey | grey << 8 | grey << 16;
}

int hit_test_handles(const RECT& rect, POINT point, int margin) {
    const RECT outer{rect.left - margin, rect.top - margin, rect.right + margin, rect.bottom + margin};
    if (point.x < outer.left || point.x >= outer.right || point.y < outer.top || point.y >= outer.bottom) return 0;
    // The inner margin stops at half the size so the inner rectangle cannot turn inside out. A
    // width of 10 with margin 8 gives dx 5: the left and right zones meet and zone 9 vanishes.
    const int dx = std::min(margin, (rect.right - rect.left) / 2);
    const int dy = std::min(margin, (rect.bottom - rect.top) / 2);
    const RECT inner{rect.left + dx, rect.top + dy, rect.right - dx, rect.bottom - dy};
    const bool left = point.x < inner.left;
    const bool right = point.x >= inner.right;
    if (point.y < inner.top) return left ? 2 : right ? 4 : 3;
    if (point.y >= inner.bottom) return left ? 8 : right ? 6 : 7;
    return left ? 1 : right ? 5 : 9;
}

POINT zone_direction(int zone) {
    switch (zone) {
    case 1: return POINT{-1, 0};
    case 2: return POINT{-1, -1};
    case 3: return POINT{0, -1};
    case 4: return POINT{1, -1};
    case 5: return POINT{1, 0};
    case 6: return POINT{1, 1};
    case 7: return POINT{0, 1};
    case 8: return POINT{-1, 1};
    default: return POINT{0, 0};
    }
}

// Truncation makes the steps inexact inverses: 225 goes in to 337, and 337 goes out to 224.
int zoom_in_step(int zoom) { return static_cast<int>(static_cast<double>(zoom) * 1.5); }

int zoom_out_step(int zoom) { return static_cast<int>(static_cast<double>(zoom) / 1.5); }

BarNeeds scroll_bar_needs(int area_width, int area_height, int view_width, int view_height, int bar_width,
                          int bar_height) {
    BarNeeds needs{};
    needs.horizontal = area_width > view_width;
    needs.vertical = view_height - (needs.horizontal ? bar_height : 0) < area_height;
    // A vertical bar narrows the view and can force a horizontal one: area 95 by 105, view 100 by
    // 100 and bars of 10 need both. No further pass is needed, as horizontal changes here only
    // when vertical is already set.
    if (view_width - (needs.vertical ? bar_width : 0) < area_width) needs.horizontal = true;
    return needs;
}

int scroll_position(int code, int old_position, int track_position, int view_extent, int min, int max) {
    int position = old_position;
    switch (code) {
    case 0: position -= view_extent / 10; break;  // line up / left
    case 1: position += view_extent / 10; break;  // line down / right
    case 2: position -= view_extent / 3; break;   // page up / left
    case 3: position += view_extent / 3; break;   // page down / right
    case 4: case 5: position = track_position; break;
    case 6: position = min; break;
    case 7: position = max; break;
    default: break;
    }
    // min is applied last, so it wins when max lies below it. Unknown codes keep the old position
    // but are still clamped.
    return std::max(min, std::min(position, max));
}

}  // namespace views
