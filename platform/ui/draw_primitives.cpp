// Pixels, lines, rectangles, ellipses, fills and frames. Every primitive
// gathers the pixels it covers first and then writes each pixel once, so
// XOR-type mix modes drawn twice restore what was there.
#include "platform/ui/gdi.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/ui/gdi_state.h"

namespace platform {

using gdi_detail::Dc;
using gdi_detail::target_rect;
using gdi_detail::to_target;

namespace {

// Turns GDI drawing calls into pixel lists or rectangles on a DC's target surface. Each call finds
// its DC, returns a failure value if there is none, and converts logical coordinates with
// to_target or target_rect before any geometry, so the helpers work in target pixels only. Pen and
// brush are looked up afresh from the DC's state through pen_of and brush_pixel. Lines and
// outlines end in plot_points, which is given no mode, and solid areas in fill_target, which is
// told the mix mode. Calls share the DC's state: the current position, the mix mode and the
// polygon fill mode.
struct PenInfo {
    bool null = false;
    int style = PS_SOLID;
    int width = 1;
    uint32_t pixel = 0;
};

// A handle that is unknown or not a pen gives a null pen, so callers skip the outline instead of
// failing. A width below 1 is raised to 1, which keeps the loops over pen.width drawing at least
// one pixel.
PenInfo pen_of(const Dc& dc) {
    PenInfo p;
    auto o = gdi_detail::find_object(dc.state.pen);
    if (!o || o->kind != gdi_detail::Kind::Pen) {
        p.null = true;
        return p;
    }
    p.null = o->pen_style == PS_NULL;
    p.style = o->pen_style;
    p.width = std::max(1, o->pen_width);
    p.pixel = gdi_detail::to_pixel(o->colour);
    return p;
}

// Null when the brush is hollow or unknown; system colour brushes may be
// given as COLOR_* + 1.
bool brush_pixel(HBRUSH brush, uint32_t* pixel) {
    // Values 1 to 32 are taken as system colour indexes plus one and must be tested before the
    // handle lookup: 6 gives GetSysColor(5). The pixel is written only when the result is true, so
    // callers must check that first.
    const auto value = reinterpret_cast<uintptr_t>(brush);
    if (value > 0 && value <= 32) {
        *pixel = gdi_detail::to_pixel(GetSysColor(static_cast<int>(value - 1)));
        return true;
    }
    auto o = gdi_detail::find_object(reinterpret_cast<HGDIOBJ>(brush));
    if (!o || o->kind != gdi_detail::Kind::Brush || o->hollow)
        return false;
    *pixel = gdi_detail::to_pixel(o->colour);
    return true;
}

// Whether position n along a styled line is drawn.
bool pattern_on(int style, int n) {
    // A dot pen alternates one pixel on and one off; a dash pen draws positions 0 to 5 and skips 6
    // and 7, then repeats. Styles without a case here draw solid.
    switch (style) {
    case PS_DOT: return n % 2 == 0;
    case PS_DASH: return n % 8 < 6;
    default: return true;
    }
}

// Bresenham from a to b, b excluded, in target coordinates.
void line_points(POINT a, POINT b, const PenInfo& pen, int& step, std::vector<POINT>& out) {
    // The end point is left out so that joined segments do not plot their shared corner twice.
    // From (0,0) to (3,1), dx is 3, dy is -1 and err starts at 2, which gives (0,0), (1,0) and
    // (2,1). When a equals b nothing is added.
    int x = a.x, y = a.y;
    const int dx = std::abs(b.x - a.x), sx = a.x < b.x ? 1 : -1;
    const int dy = -std::abs(b.y - a.y), sy = a.y < b.y ? 1 : -1;
    int err = dx + dy;
    // Centres the square pen on the line: width 3 covers offsets -1 to 1, while width 2 gives lo 0
    // and covers 0 to 1, so the extra pixel of an even width falls to the right and below.
    const int lo = -(pen.width - 1) / 2;
    while (x != b.x || y != b.y) {
        if (pattern_on(pen.style, step)) {
            for (int oy = 0; oy < pen.width; ++oy)
                for (int ox = 0; ox < pen.width; ++ox)
                    out.push_back(POINT{x + lo + ox, y + lo + oy});
        }
        // Counts skipped positions too, and belongs to the caller, so a dash pattern can run on
        // from one segment into the next.
        ++step;
        // Both tests use the e2 taken before either update, so one pass can move in x and y
        // together and make a diagonal step.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

}  // namespace

COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour) {
    auto d = gdi_detail::find_dc(dc);
    if (!d)
        return CLR_INVALID;
    std::vector<POINT> p{to_target(*d, x, y)};
    // A point outside the clip is reported as CLR_INVALID, not silently dropped, so this test
    // comes before plotting.
    if (!ui_detail::contains(d->state.clip, p[0].x, p[0].y))
        return CLR_INVALID;
    // plot_points takes no mode argument, so the mode is switched in the DC's own state and must
    // be put back before returning.
    const int mode = d->state.rop2;
    d->state.rop2 = R2_COPYPEN;  // SetPixel ignores the mix mode
    gdi_detail::plot_points(*d, p, gdi_detail::to_pixel(colour));
    d->state.rop2 = mode;
    return colour & 0xFFFFFFu;
}

COLORREF GetPixel(HDC dc, int x, int y) {
    auto d = gdi_detail::find_dc(dc);
    // A DC may exist without a target surface, and there is then nothing to read.
    if (!d || !d->target)
        return CLR_INVALID;
    const POINT p = to_target(*d, x, y);
    if (!ui_detail::contains(d->state.clip, p.x, p.y))
        return CLR_INVALID;
    // The clip test above is the only bounds check before this indexing, so it relies on the clip
    // lying within the target surface.
    return gdi_detail::to_colourref(d->target->row(p.y)[p.x]);
}

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous) {
    auto d = gdi_detail::find_dc(dc);
    if (!d)
        return FALSE;
    if (previous != nullptr)
        *previous = d->state.position;
    // The position is kept in logical coordinates and converted only when LineTo uses it, so a
    // mapping change between the two calls affects the start point as well.
    d->state.position = POINT{x, y};
    return TRUE;
}

BOOL LineTo(HDC dc, int x, int y) {
    auto d = gdi_detail::find_dc(dc);
    if (!d)
        return FALSE;
    const PenInfo pen = pen_of(*d);
    if (!pen.null) {
        std::vector<POINT> points;
        // The dash pattern starts anew with every LineTo, unlike Polyline, which carries one count
        // through all its segments.
        int step = 0;
        line_points(to_target(*d, d->state.position.x, d->state.position.y), to_target(*d, x, y), pen,
                    step, points);
        gdi_detail::plot_points(*d, points, pen.pixel);
    }
    // The position moves even with a null pen, so a following LineTo starts from the right place.
    d->state.position = POINT{x, y};
    return TRUE;
}

BOOL Polyline(HDC dc, const POINT* points, int count) {
    auto d = gdi_detail::find_dc(dc);
    // The DC's current position is neither used nor changed here. Fewer than two points make no
    // segment and count as failure.
    if (!d || points == nullptr || count < 2)
        return FALSE;
    const PenInfo pen = pen_of(*d);
    if (pen.null)
        return TRUE;
    std::vector<POINT> out;
    int step = 0;
    for (int i = 0; i + 1 < count; ++i)
        line_points(to_target(*d, points[i].x, points[i].y),
                    to_target(*d, points[i + 1].x, points[i + 1].y), pen, step, out);
    gdi_detail::plot_points(*d, out, pen.pixel);
    return TRUE;
}

namespace {

// The pixels whose centres lie inside the closed outline, by the fill
// mode: ALTERNATE counts crossings, WINDING sums the edges' directions.
void polygon_inside(const std::vector<POINT>& corners, int fill_mode, std::vector<POINT>& out) {
    // corners must not be empty, as its first element is read here; Polygon ensures this by
    // refusing counts below 2.
    int top = corners[0].y, bottom = corners[0].y;
    for (const POINT& p : corners) {
        top = std::min<int>(top, p.y);
        bottom = std::max<int>(bottom, p.y);
    }
    struct Crossing {
        double x;
        int direction;
    };
    std::vector<Crossing> crossings;
    const size_t n = corners.size();
    for (int y = top; y < bottom; ++y) {
        // Rows are sampled at half heights while corners are whole numbers, so a scan line never
        // passes exactly through a corner and no crossing is counted twice there. Horizontal edges
        // are skipped, which also keeps the division below from dividing by zero.
        const double yc = y + 0.5;
        crossings.clear();
        for (size_t i = 0; i < n; ++i) {
            const POINT a = corners[i], b = corners[(i + 1) % n];
            if (a.y == b.y || yc < std::min(a.y, b.y) || yc >= std::max(a.y, b.y))
                continue;
            const double x = a.x + (yc - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y);
            crossings.push_back(Crossing{x, b.y > a.y ? 1 : -1});
        }
        std::sort(crossings.begin(), crossings.end(),
                  [](const Crossing& l, const Crossing& r) { return l.x < r.x; });
        // Each pass judges the span between crossing i and the next. With two overlapping loops of
        // the same direction, the sum in the overlap is 2, so WINDING fills it, while ALTERNATE
        // leaves it out because that span has an odd index.
        int winding = 0;
        for (size_t i = 0; i + 1 < crossings.size(); ++i) {
            winding += crossings[i].direction;
            const bool in = fill_mode == WINDING ? winding != 0 : (i % 2) == 0;
            if (!in)
                continue;
            // Centres x + 0.5 in [from, to).
            const int from = static_cast<int>(std::ceil(crossings[i].x - 0.5));
            // The half-open range keeps neighbouring spans from sharing a pixel. Crossings at 0
            // and 4 give from = ceil(-0.5) = 0 and to = ceil(3.5) = 4, so columns 0 to 3 are
            // filled.
            const int to = static_cast<int>(std::ceil(crossings[i + 1].x - 0.5));
            for (int x = from; x < to; ++x)
                out.push_back(POINT{x, y});
        }
    }
}

}  // namespace

BOOL Polygon(HDC dc, const POINT* points, int count) {
    auto d = gdi_detail::find_dc(dc);
    if (!d || points == nullptr || count < 2)
        return FALSE;
    std::vector<POINT> corners;
    corners.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        corners.push_back(to_target(*d, points[i].x, points[i].y));
    const PenInfo pen = pen_of(*d);
    std::vector<POINT> outline;
    if (!pen.null) {
        int step = 0;
        // The modulo joins the last corner back to the first, and the shared step lets the dash
        // pattern run round the whole outline.
        for (size_t i = 0; i < corners.size(); ++i)
            line_points(corners[i], corners[(i + 1) % corners.size()], pen, step, outline);
    }
    uint32_t fill = 0;
    if (brush_pixel(reinterpret_cast<HBRUSH>(d->state.brush), &fill)) {
        std::vector<POINT> inside;
        polygon_inside(corners, d->state.poly_fill, inside);
        // The outline's pixels are the pen's alone, so a not-XOR polygon
        // drawn twice restores the surface.
        auto key = [](const POINT& p) { return (static_cast<long long>(p.y) << 32) ^ static_cast<uint32_t>(p.x); };
        // Outline positions are packed into single numbers, row in the high half, and sorted so
        // that each inside pixel can be checked by binary search. The unsigned cast of x stops a
        // negative column from spreading its sign into the row bits.
        std::vector<long long> taken;
        taken.reserve(outline.size());
        for (const POINT& p : outline)
            taken.push_back(key(p));
        std::sort(taken.begin(), taken.end());
        inside.erase(std::remove_if(inside.begin(), inside.end(),
                                    [&](const POINT& p) { return std::binary_search(taken.begin(), taken.end(), key(p)); }),
                     inside.end());
        gdi_detail::plot_points(*d, inside, fill);
    }
    gdi_detail::plot_points(*d, outline, pen.pixel);
    return TRUE;
}

int SetPolyFillMode(HDC dc, int mode) {
    auto d = gdi_detail::find_dc(dc);
    // An unknown mode leaves the stored one as it was; 0 signals failure, otherwise the previous
    // mode is returned.
    if (!d || (mode != ALTERNATE && mode != WINDING))
        return 0;
    return std::exchange(d->state.poly_fill, mode);
}

int GetPolyFillMode(HDC dc) {
    auto d = gdi_detail::find_dc(dc);
    return d ? d->state.poly_fill : 0;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
    auto d = gdi_detail::find_dc(dc);
    if (!d)
        return FALSE;
    const RECT r = target_rect(*d, left, top, right, bottom);
    if (ui_detail::rect_empty(r))
        return TRUE;
    const PenInfo pen = pen_of(*d);
    uint32_t fill = 0;
    const bool filled = brush_pixel(reinterpret_cast<HBRUSH>(d->state.brush), &fill);
    if (pen.null) {
        // Without a pen the fill covers one pixel less on the right and bottom.
        if (filled)
            gdi_detail::fill_target(*d, RECT{r.left, r.top, r.right - 1, r.bottom - 1}, fill, d->state.rop2);
        return TRUE;
    }
    // The pen is drawn wholly inside the rectangle, so its width is capped at half of each side,
    // rounded up. Pen width 10 in a 5 by 8 rectangle becomes min(10, 3, 4) = 3, enough to cover
    // it.
    const int w = std::min({pen.width, (r.right - r.left + 1) / 2, (r.bottom - r.top + 1) / 2});
    // The ring, walked round the perimeter so a dotted pen keeps its rhythm.
    std::vector<POINT> ring;
    for (int k = 0; k < w; ++k) {
        const RECT e{r.left + k, r.top + k, r.right - k, r.bottom - k};
        if (ui_detail::rect_empty(e))
            break;
        int step = 0;
        auto put = [&](int x, int y) {
            if (pattern_on(pen.style, step++))
                ring.push_back(POINT{x, y});
        };
        // Each side stops one pixel before the next corner, so in a ring at least two pixels thick
        // both ways every corner is visited once and the step count runs evenly.
        for (int x = e.left; x < e.right - 1; ++x) put(x, e.top);
        for (int y = e.top; y < e.bottom - 1; ++y) put(e.right - 1, y);
        for (int x = e.right - 1; x > e.left; --x) put(x, e.bottom - 1);
        for (int y = e.bottom - 1; y > e.top; --y) put(e.left, y);
        // A single-pixel ring leaves all four walks above empty, so this is the call that draws
        // it.
        if (e.right - e.left == 1 || e.bottom - e.top == 1)
            put(e.right - 1, e.bottom - 1);
    }
    gdi_detail::plot_points(*d, ring, pen.pixel);
    // The fill begins just inside the w rings, so pen and brush never touch the same pixel and XOR
    // modes stay reversible.
    if (filled)
        gdi_detail::fill_target(*d, RECT{r.left + w, r.top + w, r.right - w, r.bottom - w}, fill,
                                d->state.rop2);
    return TRUE;
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
    auto d = gdi_detail::find_dc(dc);
    if (!d)
        return FALSE;
    const RECT r = target_rect(*d, left, top, right, bottom);
    if (ui_detail::rect_empty(r))
        return TRUE;
    const PenInfo pen = pen_of(*d);
    const int w = pen.null ? 0 : pen.width;
    uint32_t fill = 0;
    const bool filled = brush_pixel(reinterpret_cast<HBRUSH>(d->state.brush), &fill);
    // The centre is measured in pixel indexes and the radii in full widths. For columns 0 to 4, cx
    // is 2 and ax is 2.5, so column 0 gives u = -0.8 and lies inside on the middle row.
    const double cx = (r.left + r.right - 1) / 2.0, cy = (r.top + r.bottom - 1) / 2.0;
    const double ax = (r.right - r.left) / 2.0, ay = (r.bottom - r.top) / 2.0;
    auto inside = [&](int x, int y, double shrink) {
        const double a = ax - shrink, b = ay - shrink;
        // A pen as thick as the radius leaves no interior; returning false makes every covered
        // pixel outline and avoids dividing by zero.
        if (a <= 0 || b <= 0)
            return false;
        const double u = (x - cx) / a, v = (y - cy) / b;
        return u * u + v * v <= 1.0;
    };
    std::vector<POINT> outline;
    std::vector<POINT> interior;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            if (!inside(x, y, 0.0))
                continue;
            // Outline pixels lie in the full ellipse but not in the one shrunk by the pen width.
            // With a null pen w is 0 and everything goes to the interior.
            if (w > 0 && !inside(x, y, w))
                outline.push_back(POINT{x, y});
            else
                interior.push_back(POINT{x, y});
        }
    }
    if (w > 0)
        gdi_detail::plot_points(*d, outline, pen.pixel);
    if (filled)
        gdi_detail::plot_points(*d, interior, fill);
    return TRUE;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    auto d = gdi_detail::find_dc(dc);
    uint32_t pixel = 0;
    if (!d || rect == nullptr || !brush_pixel(brush, &pixel))
        return 0;
    // The fill copies the colour whatever mix mode the DC has set. A hollow or unknown brush has
    // already returned 0.
    gdi_detail::fill_target(*d, target_rect(*d, rect->left, rect->top, rect->right, rect->bottom), pixel,
                            R2_COPYPEN);
    return 1;
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
    auto d = gdi_detail::find_dc(dc);
    uint32_t pixel = 0;
    if (!d || rect == nullptr || !brush_pixel(brush, &pixel))
        return 0;
    const RECT r = target_rect(*d, rect->left, rect->top, rect->right, rect->bottom);
    ui_detail::RectList ring{r};
    // Taking away the rectangle inset by one pixel leaves a frame one pixel thick, whatever pen
    // the DC holds.
    ring = ui_detail::subtract(ring, RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1});
    for (const RECT& piece : ring)
        gdi_detail::fill_target(*d, piece, pixel, R2_COPYPEN);
    return 1;
}

BOOL InvertRect(HDC dc, const RECT* rect) {
    auto d = gdi_detail::find_dc(dc);
    if (!d || rect == nullptr)
        return FALSE;
    // R2_NOT inverts what is already there, so a second call on the same rectangle restores it.
    gdi_detail::fill_target(*d, target_rect(*d, rect->left, rect->top, rect->right, rect->bottom), 0, R2_NOT);
    return TRUE;
}

BOOL PatBlt(HDC dc, int x, int y, int w, int h, DWORD rop) {
    auto d = gdi_detail::find_dc(dc);
    if (!d)
        return FALSE;
    const RECT r = target_rect(*d, x, y, x + w, y + h);
    uint32_t pixel = 0;
    // Only the two pattern operations need the brush; without a usable one they draw nothing but
    // still report success. The others run whatever the brush is, and an operation with no case
    // returns FALSE.
    const bool has_brush = brush_pixel(reinterpret_cast<HBRUSH>(d->state.brush), &pixel);
    switch (rop) {
    case PATCOPY:
        if (has_brush)
            gdi_detail::fill_target(*d, r, pixel, R2_COPYPEN);
        return TRUE;
    case PATINVERT:
        if (has_brush)
            gdi_detail::fill_target(*d, r, pixel, R2_XORPEN);
        return TRUE;
    case DSTINVERT: gdi_detail::fill_target(*d, r, 0, R2_NOT); return TRUE;
    case BLACKNESS: gdi_detail::fill_target(*d, r, 0, R2_BLACK); return TRUE;
    case WHITENESS: gdi_detail::fill_target(*d, r, 0, R2_WHITE); return TRUE;
    default: return FALSE;
    }
}

void draw_3d_rect(HDC dc, const RECT& rect, COLORREF top_left, COLORREF bottom_right) {
    auto d = gdi_detail::find_dc(dc);
    if (!d)
        return;
    const RECT r = target_rect(*d, rect.left, rect.top, rect.right, rect.bottom);
    if (ui_detail::rect_empty(r))
        return;
    const uint32_t tl = gdi_detail::to_pixel(top_left), br = gdi_detail::to_pixel(bottom_right);
    // The four strips do not overlap, and the top-right and bottom-left corners go to
    // bottom_right. For a 10 by 10 rectangle at the origin, the top strip covers columns 0 to 8
    // and the right strip covers column 9 from row 0 to 9.
    gdi_detail::fill_target(*d, RECT{r.left, r.top, r.right - 1, r.top + 1}, tl, R2_COPYPEN);
    gdi_detail::fill_target(*d, RECT{r.left, r.top + 1, r.left + 1, r.bottom - 1}, tl, R2_COPYPEN);
    gdi_detail::fill_target(*d, RECT{r.right - 1, r.top, r.right, r.bottom}, br, R2_COPYPEN);
    gdi_detail::fill_target(*d, RECT{r.left, r.bottom - 1, r.right - 1, r.bottom}, br, R2_COPYPEN);
}

BOOL DrawEdge(HDC dc, RECT* rect, UINT edge, UINT) {
    if (rect == nullptr)
        return FALSE;
    RECT r = *rect;
    if (edge & BDR_RAISEDOUTER)
        draw_3d_rect(dc, r, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW));
    else if (edge & BDR_SUNKENOUTER)
        draw_3d_rect(dc, r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    // The inner ring is inset by one pixel even when no outer edge was asked for. Only the local
    // copy shrinks; the caller's rectangle is left alone. BDR_SUNKENOUTER with BDR_RAISEDINNER
    // gives a dark then light top-left, which looks like a groove.
    r = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    if (edge & BDR_RAISEDINNER)
        draw_3d_rect(dc, r, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
    else if (edge & BDR_SUNKENINNER)
        draw_3d_rect(dc, r, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT));
    return TRUE;
}

}  // namespace platform
