// Device contexts: window and memory DCs, their saved states, mix modes,
// colours, clipping and the screen facts callers ask a DC about.
#include "platform/ui/gdi.h"

#include <algorithm>
#include <utility>

#include "platform/ui/gdi_state.h"
#include "platform/ui/presenter_link.h"
#include "platform/ui/ui_state.h"
#include "platform/ui/window.h"

namespace platform {

using gdi_detail::Dc;
using gdi_detail::DcState;

namespace {

void adjust_selection(const DcState& state, int delta) {
    gdi_detail::Table& t = gdi_detail::table();
    std::lock_guard<std::mutex> lock(t.mutex);
    for (HGDIOBJ h : {state.pen, state.brush, state.font, state.bitmap}) {
        auto it = t.objects.find(h);
        if (it != t.objects.end())
            it->second->selected = std::max(0, it->second->selected + delta);
    }
}

int region_kind(const ui_detail::RectList& list) {
    if (list.empty())
        return NULLREGION;
    return list.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

}  // namespace

HDC GetDC(HWND hwnd) {
    if (hwnd == nullptr)
        return CreateCompatibleDC(nullptr);  // the screen: drawing goes nowhere visible
    auto dc = gdi_detail::make_window_dc(hwnd, false);
    return dc ? gdi_detail::add_dc(dc) : nullptr;
}

HDC GetWindowDC(HWND hwnd) {
    auto dc = gdi_detail::make_window_dc(hwnd, true);
    return dc ? gdi_detail::add_dc(dc) : nullptr;
}

int ReleaseDC(HWND, HDC dc) {
    auto d = gdi_detail::find_dc(dc);
    if (!d || d->memory)
        return 0;
    adjust_selection(d->state, -1);
    if (d->hwnd != nullptr && !d->base_clip.empty()) {
        RECT drawn = d->base_clip.front();
        for (const RECT& r : d->base_clip)
            drawn = RECT{std::min(drawn.left, r.left), std::min(drawn.top, r.top), std::max(drawn.right, r.right),
                         std::max(drawn.bottom, r.bottom)};
        ui_detail::presenter_damage(ui_detail::root_of(d->hwnd), drawn);
    }
    gdi_detail::remove_dc(dc);
    return 1;
}

HDC CreateCompatibleDC(HDC) {
    auto dc = std::make_shared<Dc>();
    dc->memory = true;
    // A new memory DC holds a 1 x 1 monochrome bitmap, as on Win32.
    HBITMAP initial = CreateBitmap(1, 1, 1, 1, nullptr);
    auto bitmap = gdi_detail::find_object(initial);
    {
        gdi_detail::Table& t = gdi_detail::table();
        std::lock_guard<std::mutex> lock(t.mutex);
        bitmap->stock = true;  // owned by the DC, never by the caller
        --t.live_objects;
    }
    dc->target = bitmap->pixels;
    dc->base_clip = {RECT{0, 0, 1, 1}};
    dc->state.clip = dc->base_clip;
    dc->state.bitmap = initial;
    dc->state.pen = gdi_detail::stock_object(BLACK_PEN);
    dc->state.brush = gdi_detail::stock_object(WHITE_BRUSH);
    dc->state.font = gdi_detail::stock_object(SYSTEM_FONT);
    dc->state.palette = gdi_detail::stock_object(DEFAULT_PALETTE);
    return gdi_detail::add_dc(dc);
}

BOOL DeleteDC(HDC dc) {
    auto d = gdi_detail::find_dc(dc);
    if (!d)
        return FALSE;
    adjust_selection(d->state, -1);
    gdi_detail::remove_dc(dc);
    return TRUE;
}

HWND WindowFromDC(HDC dc) {
    auto d = gdi_detail::find_dc(dc);
    return d ? d->hwnd : nullptr;
}

int SaveDC(HDC dc) {
    auto d = gdi_detail::find_dc(dc);
    if (!d)
        return 0;
    d->saved.push_back(d->state);
    adjust_selection(d->state, +1);
    return static_cast<int>(d->saved.size());
}

BOOL RestoreDC(HDC dc, int saved) {
    auto d = gdi_detail::find_dc(dc);
    if (!d || d->saved.empty())
        return FALSE;
    const int count = static_cast<int>(d->saved.size());
    const int level = saved < 0 ? count + saved + 1 : saved;
    if (level < 1 || level > count)
        return FALSE;
    adjust_selection(d->state, -1);
    d->state = d->saved[static_cast<size_t>(level - 1)];
    for (int i = count; i > level; --i)
        adjust_selection(d->saved[static_cast<size_t>(i - 1)], -1);
    d->saved.resize(static_cast<size_t>(level - 1));
    if (d->memory) {
        auto bitmap = gdi_detail::find_object(d->state.bitmap);
        if (bitmap && bitmap->pixels)
            d->target = bitmap->pixels;
    }
    return TRUE;
}

int GetDeviceCaps(HDC, int index) {
    bool palette_screen = false;
    {
        gdi_detail::Table& t = gdi_detail::table();
        std::lock_guard<std::mutex> lock(t.mutex);
        palette_screen = t.palette_screen;
    }
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case BITSPIXEL: return palette_screen ? 8 : 32;
    case HORZRES: return ui_detail::screen_width();
    case VERTRES: return ui_detail::screen_height();
    case NUMCOLORS: return palette_screen ? 20 : -1;
    case RASTERCAPS: return palette_screen ? RC_PALETTE : 0;
    case 14: return 1;  // PLANES
    default: return 0;
    }
}

int SetROP2(HDC dc, int mode) {
    auto d = gdi_detail::find_dc(dc);
    if (!d || mode < R2_BLACK || mode > R2_WHITE)
        return 0;
    return std::exchange(d->state.rop2, mode);
}

int GetROP2(HDC dc) {
    auto d = gdi_detail::find_dc(dc);
    return d ? d->state.rop2 : 0;
}

int SetBkMode(HDC dc, int mode) {
    auto d = gdi_detail::find_dc(dc);
    if (!d || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    return std::exchange(d->state.bk_mode, mode);
}

COLORREF SetBkColor(HDC dc, COLORREF colour) {
    auto d = gdi_detail::find_dc(dc);
    return d ? std::exchange(d->state.bk_colour, colour & 0xFFFFFFu) : CLR_INVALID;
}

COLORREF GetBkColor(HDC dc) {
    auto d = gdi_detail::find_dc(dc);
    return d ? d->state.bk_colour : CLR_INVALID;
}

COLORREF SetTextColor(HDC dc, COLORREF colour) {
    auto d = gdi_detail::find_dc(dc);
    return d ? std::exchange(d->state.text_colour, colour & 0xFFFFFFu) : CLR_INVALID;
}

COLORREF GetTextColor(HDC dc) {
    auto d = gdi_detail::find_dc(dc);
    return d ? d->state.text_colour : CLR_INVALID;
}

int SetStretchBltMode(HDC dc, int mode) {
    auto d = gdi_detail::find_dc(dc);
    return d ? std::exchange(d->state.stretch_mode, mode) : 0;
}

BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous) {
    auto d = gdi_detail::find_dc(dc);
    if (!d)
        return FALSE;
    if (previous != nullptr)
        *previous = d->state.viewport;
    d->state.viewport = POINT{x, y};
    return TRUE;
}

BOOL GetViewportOrgEx(HDC dc, POINT* out) {
    auto d = gdi_detail::find_dc(dc);
    if (!d || out == nullptr)
        return FALSE;
    *out = d->state.viewport;
    return TRUE;
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
    auto d = gdi_detail::find_dc(dc);
    if (!d)
        return ERROR;
    d->state.clip = ui_detail::intersect(d->state.clip, gdi_detail::target_rect(*d, left, top, right, bottom));
    return region_kind(d->state.clip);
}

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
    auto d = gdi_detail::find_dc(dc);
    if (!d)
        return ERROR;
    d->state.clip = ui_detail::subtract(d->state.clip, gdi_detail::target_rect(*d, left, top, right, bottom));
    return region_kind(d->state.clip);
}

int SelectClipRgn(HDC dc, HRGN region) {
    auto d = gdi_detail::find_dc(dc);
    if (!d)
        return ERROR;
    if (region == nullptr) {
        d->state.clip = d->base_clip;
        return region_kind(d->state.clip);
    }
    auto r = gdi_detail::find_object(region);
    if (!r || r->kind != gdi_detail::Kind::Region)
        return ERROR;
    // Region coordinates are device coordinates of the DC.
    d->state.clip = ui_detail::intersect(d->base_clip, ui_detail::offset(r->rects, d->origin.x, d->origin.y));
    return region_kind(d->state.clip);
}

int GetClipBox(HDC dc, RECT* out) {
    auto d = gdi_detail::find_dc(dc);
    if (!d || out == nullptr)
        return ERROR;
    const RECT b = ui_detail::bounds(d->state.clip);
    const DcState& s = d->state;
    const int l = gdi_detail::to_logical_x(s, b.left - d->origin.x);
    const int r = gdi_detail::to_logical_x(s, b.right - d->origin.x);
    const int t = gdi_detail::to_logical_y(s, b.top - d->origin.y);
    const int bt = gdi_detail::to_logical_y(s, b.bottom - d->origin.y);
    *out = RECT{std::min(l, r), std::min(t, bt), std::max(l, r), std::max(t, bt)};
    return region_kind(d->state.clip);
}

COLORREF GetSysColor(int index) {
    switch (index) {
    case COLOR_BTNFACE:
    case COLOR_3DLIGHT: return RGB(192, 192, 192);
    case COLOR_BTNSHADOW:
    case COLOR_GRAYTEXT: return RGB(128, 128, 128);
    case COLOR_BTNHIGHLIGHT:
    case COLOR_WINDOW:
    case COLOR_HIGHLIGHTTEXT:
    case COLOR_CAPTIONTEXT: return RGB(255, 255, 255);
    case COLOR_ACTIVECAPTION:
    case COLOR_HIGHLIGHT: return RGB(0, 0, 128);
    case COLOR_INFOBK: return RGB(255, 255, 225);
    case COLOR_3DDKSHADOW:
    case COLOR_WINDOWTEXT:
    case COLOR_BTNTEXT:
    default: return RGB(0, 0, 0);
    }
}

int GetSystemMetrics(int index) {
    switch (index) {
    case SM_CXSCREEN: return ui_detail::screen_width();
    case SM_CYSCREEN: return ui_detail::screen_height();
    case SM_CXFULLSCREEN: return ui_detail::screen_width();
    case SM_CYFULLSCREEN: return ui_detail::screen_height() - 19 - 28;  // less caption and task bar
    // A window's own bars and the scroll-bar control: 16-pixel bars,
    // arrows and smallest thumb alike.
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHTHUMB:
    case SM_CYVTHUMB: return 16;
    case SM_CXICON:
    case SM_CYICON: return 32;
    // The largest size a resize allows unless the window's WM_GETMINMAXINFO
    // says otherwise. There is no smallest (SM_C?MINTRACK answer 0): the
    // program parks windows at any size, and only a window that asks for
    // a minimum gets one.
    case SM_CXMAXTRACK: return ui_detail::screen_width() + 12;
    case SM_CYMAXTRACK: return ui_detail::screen_height() + 12;
    case SM_CYCAPTION: return 19;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK: return 13;
    default: return 0;
    }
}

}  // namespace platform
