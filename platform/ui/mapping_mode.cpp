// Mapping modes of a DC: the window and viewport origins and extents that
// turn logical units into device pixels, and the conversions both ways.
// gdi_state.h applies the mapping for every drawing call.
#include "platform/ui/gdi.h"

#include <cstdlib>
#include <utility>

#include "platform/ui/gdi_state.h"

namespace platform {

using gdi_detail::DcState;

namespace {

bool scaled_mode(int mode) {
    return mode == MM_ISOTROPIC || mode == MM_ANISOTROPIC;
}

// Pixels are square, so a unit is as wide as it is high when both axes
// scale by the same amount; the axis that scales more gives way, keeping
// its direction and at least one pixel.
void keep_square(DcState& s) {
    if (s.map_mode != MM_ISOTROPIC)
        return;
    const long long vx = std::llabs(s.viewport_ext.cx), vy = std::llabs(s.viewport_ext.cy);
    const long long wx = std::llabs(s.window_ext.cx), wy = std::llabs(s.window_ext.cy);
    // Compare vx / wx with vy / wy without dividing.
    if (vx * wy > vy * wx) {
        const long long fitted = std::max<long long>(1, (2 * vy * wx + wy) / (2 * wy));
        s.viewport_ext.cx = static_cast<LONG>(s.viewport_ext.cx < 0 ? -fitted : fitted);
    } else if (vy * wx > vx * wy) {
        const long long fitted = std::max<long long>(1, (2 * vx * wy + wx) / (2 * wx));
        s.viewport_ext.cy = static_cast<LONG>(s.viewport_ext.cy < 0 ? -fitted : fitted);
    }
}

template <typename Change>
BOOL with_state(HDC dc, Change&& change) {
    auto d = gdi_detail::find_dc(dc);
    return d && change(d->state) ? TRUE : FALSE;
}

BOOL set_extent(HDC dc, int x, int y, SIZE* previous, SIZE DcState::*extent) {
    return with_state(dc, [&](DcState& s) {
        if (previous != nullptr)
            *previous = s.*extent;
        if (x == 0 || y == 0)
            return false;
        if (!scaled_mode(s.map_mode))
            return true;  // MM_TEXT keeps one pixel a unit
        s.*extent = SIZE{x, y};
        keep_square(s);
        return true;
    });
}

template <typename Value>
BOOL get_value(HDC dc, Value* out, Value DcState::*field) {
    if (out == nullptr)
        return FALSE;
    return with_state(dc, [&](DcState& s) {
        *out = s.*field;
        return true;
    });
}

BOOL move_origin(HDC dc, int x, int y, bool relative, POINT* previous, POINT DcState::*origin) {
    return with_state(dc, [&](DcState& s) {
        POINT& o = s.*origin;
        if (previous != nullptr)
            *previous = o;
        o = relative ? POINT{o.x + x, o.y + y} : POINT{x, y};
        return true;
    });
}

template <typename Map>
BOOL map_points(HDC dc, POINT* points, int count, Map&& map) {
    if (points == nullptr || count < 0)
        return FALSE;
    return with_state(dc, [&](DcState& s) {
        for (int i = 0; i < count; ++i)
            points[i] = map(s, points[i]);
        return true;
    });
}

}  // namespace

int SetMapMode(HDC dc, int mode) {
    auto d = gdi_detail::find_dc(dc);
    if (!d || (mode != MM_TEXT && !scaled_mode(mode)))
        return 0;
    DcState& s = d->state;
    const int previous = std::exchange(s.map_mode, mode);
    if (mode == MM_TEXT) {
        s.window_ext = SIZE{1, 1};
        s.viewport_ext = SIZE{1, 1};
    }
    // A scaled mode starts from the extents in force; the caller sets its own.
    keep_square(s);
    return previous;
}

int GetMapMode(HDC dc) {
    auto d = gdi_detail::find_dc(dc);
    return d ? d->state.map_mode : 0;
}

BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE* previous) {
    return set_extent(dc, x, y, previous, &DcState::window_ext);
}

BOOL GetWindowExtEx(HDC dc, SIZE* out) {
    return get_value(dc, out, &DcState::window_ext);
}

BOOL SetViewportExtEx(HDC dc, int x, int y, SIZE* previous) {
    return set_extent(dc, x, y, previous, &DcState::viewport_ext);
}

BOOL GetViewportExtEx(HDC dc, SIZE* out) {
    return get_value(dc, out, &DcState::viewport_ext);
}

BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* previous) {
    return move_origin(dc, x, y, false, previous, &DcState::window_org);
}

BOOL GetWindowOrgEx(HDC dc, POINT* out) {
    return get_value(dc, out, &DcState::window_org);
}

BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, POINT* previous) {
    return move_origin(dc, dx, dy, true, previous, &DcState::window_org);
}

BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* previous) {
    return move_origin(dc, dx, dy, true, previous, &DcState::viewport);
}

BOOL DPtoLP(HDC dc, POINT* points, int count) {
    return map_points(dc, points, count, [](const DcState& s, POINT p) {
        return POINT{gdi_detail::to_logical_x(s, p.x), gdi_detail::to_logical_y(s, p.y)};
    });
}

BOOL LPtoDP(HDC dc, POINT* points, int count) {
    return map_points(dc, points, count, [](const DcState& s, POINT p) {
        return POINT{gdi_detail::to_device_x(s, p.x), gdi_detail::to_device_y(s, p.y)};
    });
}

}  // namespace platform
