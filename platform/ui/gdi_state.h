// Private state of the drawing layer: GDI objects and device contexts, kept
// in one table keyed by handle, and the pixel helpers the drawing files share.
#pragma once

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui/gdi.h"
#include "platform/ui/region.h"
#include "platform/ui/ui_state.h"

namespace platform::gdi_detail {

using ui_detail::Pixels;
using ui_detail::RectList;

enum class Kind { Pen, Brush, Bitmap, Font, Palette, Region };

struct Object {
    Kind kind = Kind::Pen;
    bool stock = false;
    int selected = 0;             // DCs that hold it selected
    bool delete_pending = false;  // deleted while selected
    // Pens.
    int pen_style = PS_SOLID;
    int pen_width = 1;
    COLORREF colour = 0;  // pens and brushes
    // Brushes.
    bool hollow = false;
    // Bitmaps.
    std::shared_ptr<Pixels> pixels;
    // Fonts.
    LOGFONTA logfont{};
    // Palettes.
    std::vector<PALETTEENTRY> entries;
    // Regions.
    RectList rects;
};

struct DcState {
    HGDIOBJ pen = nullptr;
    HGDIOBJ brush = nullptr;
    HGDIOBJ font = nullptr;
    HGDIOBJ bitmap = nullptr;
    HGDIOBJ palette = nullptr;
    bool palette_background = false;  // selected for background realising
    int rop2 = R2_COPYPEN;
    int bk_mode = OPAQUE;
    COLORREF bk_colour = RGB(255, 255, 255);
    COLORREF text_colour = RGB(0, 0, 0);
    int stretch_mode = BLACKONWHITE;
    POINT position{0, 0};
    POINT viewport{0, 0};  // viewport origin, device units
    // Mapping: logical (window) origin and extents against the viewport's.
    // MM_TEXT keeps both extents at 1 x 1.
    int map_mode = 1;  // MM_TEXT
    POINT window_org{0, 0};
    SIZE window_ext{1, 1};
    SIZE viewport_ext{1, 1};
    int poly_fill = 1;  // ALTERNATE
    RectList clip;  // target coordinates
};

struct Dc {
    HWND hwnd = nullptr;   // window DCs
    bool memory = false;   // draws into its selected bitmap
    std::shared_ptr<Pixels> target;
    POINT origin{0, 0};    // target position of logical (0, 0) before the viewport
    RectList base_clip;    // what the DC may ever touch, target coordinates
    DcState state;
    std::vector<DcState> saved;
};

struct Table {
    std::mutex mutex;
    std::unordered_map<HGDIOBJ, std::shared_ptr<Object>> objects;
    std::unordered_map<HDC, std::shared_ptr<Dc>> dcs;
    uintptr_t next_object = 0x20000000;
    uintptr_t next_dc = 0x30000000;
    size_t live_objects = 0;  // made by callers, not stock
    bool palette_screen = false;
};

Table& table();

// Under no lock: look-ups that take the table lock briefly.
std::shared_ptr<Object> find_object(HGDIOBJ handle);
std::shared_ptr<Dc> find_dc(HDC handle);
HGDIOBJ add_object(std::shared_ptr<Object> object);
HDC add_dc(std::shared_ptr<Dc> dc);
void remove_dc(HDC handle);
HGDIOBJ stock_object(int index);

// A DC bound to the window's surface, client area (or whole window).
std::shared_ptr<Dc> make_window_dc(HWND hwnd, bool whole_window);
// The top-level surface, sized to the window rectangle (created on demand).
std::shared_ptr<Pixels> surface_for(HWND root);

inline uint32_t to_pixel(COLORREF c) {
    return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
inline COLORREF to_colourref(uint32_t p) {
    return ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
}
// Mono targets keep 0 or white: a colour closer to white becomes white.
inline uint32_t mono_of(uint32_t p) {
    const int sum = static_cast<int>((p >> 16) & 0xFF) + static_cast<int>((p >> 8) & 0xFF) +
                    static_cast<int>(p & 0xFF);
    return sum >= 384 ? 0xFFFFFFu : 0u;
}

// The binary raster operation of a mix mode on pen p and destination d.
inline uint32_t apply_rop2(int mode, uint32_t p, uint32_t d) {
    const unsigned t = static_cast<unsigned>(mode - 1) & 0xFu;
    uint32_t r = 0;
    if (t & 1u) r |= ~p & ~d;
    if (t & 2u) r |= ~p & d;
    if (t & 4u) r |= p & ~d;
    if (t & 8u) r |= p & d;
    return r & 0xFFFFFFu;
}

// The DC's clip in target coordinates.
RectList effective_clip(const Dc& dc);

// One axis of a mapping: (v - from_org) * to_ext / from_ext + to_org,
// rounded to the nearest unit (halves upwards), so a point and its mapping
// back agree wherever the scale allows.
inline int map_axis(int v, int from_org, LONG from_ext, int to_org, LONG to_ext) {
    if (from_ext == to_ext)
        return v - from_org + to_org;
    long long num = 2 * (static_cast<long long>(v) - from_org) * to_ext + from_ext;
    long long den = 2 * static_cast<long long>(from_ext);
    if (den < 0) {
        num = -num;
        den = -den;
    }
    const long long q = num / den - ((num % den != 0 && num < 0) ? 1 : 0);  // floor
    return static_cast<int>(q + to_org);
}
// Logical to device units of the DC, and back.
inline int to_device_x(const DcState& s, int x) {
    return map_axis(x, s.window_org.x, s.window_ext.cx, s.viewport.x, s.viewport_ext.cx);
}
inline int to_device_y(const DcState& s, int y) {
    return map_axis(y, s.window_org.y, s.window_ext.cy, s.viewport.y, s.viewport_ext.cy);
}
inline int to_logical_x(const DcState& s, int x) {
    return map_axis(x, s.viewport.x, s.viewport_ext.cx, s.window_org.x, s.window_ext.cx);
}
inline int to_logical_y(const DcState& s, int y) {
    return map_axis(y, s.viewport.y, s.viewport_ext.cy, s.window_org.y, s.window_ext.cy);
}
// Logical to target coordinates: the mapping, then the DC's place on its target.
inline int to_target_x(const Dc& dc, int x) { return to_device_x(dc.state, x) + dc.origin.x; }
inline int to_target_y(const Dc& dc, int y) { return to_device_y(dc.state, y) + dc.origin.y; }
inline POINT to_target(const Dc& dc, int x, int y) { return POINT{to_target_x(dc, x), to_target_y(dc, y)}; }
// A logical rectangle in target coordinates, ordered left-to-right and
// top-to-bottom whichever way the mapping turns the axes.
inline RECT target_rect(const Dc& dc, int l, int t, int r, int b) {
    const POINT a = to_target(dc, l, t), z = to_target(dc, r, b);
    return RECT{std::min(a.x, z.x), std::min(a.y, z.y), std::max(a.x, z.x), std::max(a.y, z.y)};
}
// Whether one logical unit is one pixel on both axes (any origins).
inline bool unscaled(const Dc& dc) {
    return dc.state.window_ext.cx == dc.state.viewport_ext.cx && dc.state.window_ext.cy == dc.state.viewport_ext.cy;
}

// Writes colour (a pixel value) to each target point once, through the
// DC's mix mode and clip. Points may repeat; each pixel is touched once.
void plot_points(Dc& dc, std::vector<POINT>& target_points, uint32_t colour);
// Fills target rectangles with a pixel through a mix mode and the clip.
void fill_target(Dc& dc, const RECT& target_rect, uint32_t colour, int rop2);

// The palette entry colours of the DC's selected palette.
std::vector<PALETTEENTRY> dc_palette(const Dc& dc);

}  // namespace platform::gdi_detail
