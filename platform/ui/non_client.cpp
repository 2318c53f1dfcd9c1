// The non-client area: the frame and edges each style asks for, the
// caption, and a window's own scroll bars, drawn through a window DC and
// worked by the mouse. The client area's place comes from window_geometry's
// insets, so what is drawn here always surrounds what GetClientRect says.
#include "platform/ui/non_client.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "platform/ui/controls.h"
#include "platform/ui/gdi.h"
#include "platform/ui/input.h"
#include "platform/ui/menu.h"
#include "platform/ui/menu_tracker.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/region.h"
#include "platform/ui/scroll_geometry.h"
#include "platform/ui/timers.h"
#include "platform/ui/ui_state.h"
#include "platform/ui/window.h"

namespace platform::ui_detail {

namespace {

struct Styles {
    DWORD style = 0;
    DWORD ex_style = 0;
};

Styles styles_of(HWND hwnd) {
    return Styles{static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE)),
                  static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_EXSTYLE))};
}

int bar_size() {
    return GetSystemMetrics(SM_CXVSCROLL);
}

// The frame alone: what the insets hold without the caption and the
// client edge.
int frame_width(const Styles& s) {
    return frame_insets(s.style, s.ex_style & ~static_cast<DWORD>(WS_EX_CLIENTEDGE), false).left;
}

int caption_height(const Styles& s) {
    const Insets in = frame_insets(s.style, s.ex_style & ~static_cast<DWORD>(WS_EX_CLIENTEDGE), false);
    return in.top - in.left;
}

}  // namespace

NonClientParts non_client_parts(HWND hwnd) {
    NonClientParts p;
    RECT r{};
    if (!GetWindowRect(hwnd, &r))
        return p;
    p.window = RECT{0, 0, r.right - r.left, r.bottom - r.top};
    const Styles s = styles_of(hwnd);
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    RECT client{};
    GetClientRect(hwnd, &client);
    p.client = RECT{origin.x - r.left, origin.y - r.top, origin.x - r.left + client.right,
                    origin.y - r.top + client.bottom};
    const int bar = bar_size();
    const bool v = (s.style & WS_VSCROLL) != 0, h = (s.style & WS_HSCROLL) != 0;
    // The bars lie right of and below the client area, inside the client edge.
    if (v)
        p.vertical = RECT{p.client.right, p.client.top, p.client.right + bar, p.client.bottom};
    if (h)
        p.horizontal = RECT{p.client.left, p.client.bottom, p.client.right, p.client.bottom + bar};
    if (v && h)
        p.corner = RECT{p.client.right, p.client.bottom, p.client.right + bar, p.client.bottom + bar};
    return p;
}

int non_client_hit_test(HWND hwnd, POINT screen) {
    RECT r{};
    if (!GetWindowRect(hwnd, &r))
        return HTNOWHERE;
    const NonClientParts p = non_client_parts(hwnd);
    const int x = screen.x - r.left, y = screen.y - r.top;
    auto in = [&](const RECT& box) { return x >= box.left && x < box.right && y >= box.top && y < box.bottom; };
    if (!in(p.window))
        return HTNOWHERE;
    if (in(p.client))
        return HTCLIENT;
    if (in(p.vertical))
        return HTVSCROLL;
    if (in(p.horizontal))
        return HTHSCROLL;
    if (in(p.corner))
        return HTSIZE;
    if (menu_detail::menu_bar_contains(hwnd, screen))
        return HTMENU;
    const Styles s = styles_of(hwnd);
    const int frame = frame_width(s);
    if ((s.style & WS_CAPTION) == WS_CAPTION && y >= frame && y < frame + caption_height(s) && x >= frame &&
        x < p.window.right - frame)
        return HTCAPTION;
    return HTBORDER;
}

void paint_window_scroll_bar(HWND hwnd, int bar) {
    if (!IsWindowVisible(hwnd))
        return;
    const NonClientParts p = non_client_parts(hwnd);
    const RECT box = bar == SB_VERT ? p.vertical : p.horizontal;
    if (rect_empty(box))
        return;
    HDC dc = GetWindowDC(hwnd);
    if (dc == nullptr)
        return;
    const bool vertical = bar == SB_VERT;
    const int length = vertical ? box.bottom - box.top : box.right - box.left;
    const int across = vertical ? box.right - box.left : box.bottom - box.top;
    draw_scroll_bar(dc, box, vertical, scroll_layout(length, across, scroll_values(hwnd, bar)));
    ReleaseDC(hwnd, dc);
}

void paint_non_client(HWND hwnd) {
    const Styles s = styles_of(hwnd);
    const NonClientParts p = non_client_parts(hwnd);
    if (rect_empty(p.window))
        return;
    const int frame = frame_width(s);
    const bool caption = (s.style & WS_CAPTION) == WS_CAPTION;
    const bool edge = (s.ex_style & WS_EX_CLIENTEDGE) != 0;
    if (frame == 0 && !caption && !edge && rect_empty(p.vertical) && rect_empty(p.horizontal) &&
        GetMenu(hwnd) == nullptr)
        return;
    HDC dc = GetWindowDC(hwnd);
    if (dc == nullptr)
        return;
    // Everything but the client area starts as the face colour.
    RectList bands{p.window};
    bands = subtract(bands, p.client);
    for (const RECT& band : bands)
        FillRect(dc, &band, GetSysColorBrush(COLOR_BTNFACE));
    RECT outer = p.window;
    if (frame >= 3) {
        // Dialog, sizing and modal frames: a raised edge, then face.
        DrawEdge(dc, &outer, EDGE_RAISED, BF_RECT);
    } else if (frame > 0) {
        if (s.style & WS_BORDER) {
            FrameRect(dc, &outer, GetSysColorBrush(COLOR_WINDOWTEXT));
            outer = RECT{outer.left + 1, outer.top + 1, outer.right - 1, outer.bottom - 1};
        }
        if (s.ex_style & WS_EX_STATICEDGE)
            draw_3d_rect(dc, outer, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    }
    if (caption) {
        const RECT bar{frame, frame, p.window.right - frame, frame + caption_height(s) - 1};
        FillRect(dc, &bar, GetSysColorBrush(COLOR_ACTIVECAPTION));
        char title[256];
        GetWindowTextA(hwnd, title, sizeof title);
        HFONT font = CreateFontA(-11, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
        HGDIOBJ old = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
        RECT text = bar;
        text.left += 4;
        DrawTextA(dc, title, -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        SelectObject(dc, old);
        DeleteObject(font);
    }
    if (edge) {
        // The sunken edge holds the client area and the bars.
        const int bar = bar_size();
        RECT sunken{p.client.left - 2, p.client.top - 2,
                    p.client.right + (rect_empty(p.vertical) ? 0 : bar) + 2,
                    p.client.bottom + (rect_empty(p.horizontal) ? 0 : bar) + 2};
        DrawEdge(dc, &sunken, EDGE_SUNKEN, BF_RECT);
    }
    ReleaseDC(hwnd, dc);
    paint_window_scroll_bar(hwnd, SB_VERT);
    paint_window_scroll_bar(hwnd, SB_HORZ);
    // The face fill above covered the menu bar's row.
    DrawMenuBar(hwnd);
}

void paint_non_client_tree(HWND hwnd) {
    if (!IsWindowVisible(hwnd))
        return;
    paint_non_client(hwnd);
    for (HWND child : children_of(hwnd))
        paint_non_client_tree(child);
}

// --- Tracking a window's own bar. --------------------------------------

namespace {

struct Tracking {
    int hit = 0;          // HTHSCROLL or HTVSCROLL
    bool thumb = false;   // dragging the thumb, else an arrow or page press
    int grab_offset = 0;  // where in the thumb it was grabbed
    int zone = 0;         // the request an arrow or page press repeats
};

struct TrackingTable {
    std::mutex mutex;
    std::unordered_map<HWND, Tracking> windows;
};

TrackingTable& tracking() {
    static auto* t = new TrackingTable;
    return *t;
}

int bar_of(int hit) {
    return hit == HTVSCROLL ? SB_VERT : SB_HORZ;
}

// A held arrow or page press repeats, first after a pause and then
// quickly, through a timer of its own procedure, so the window's own
// timers and WM_TIMER handling never see it.
constexpr UINT_PTR kRepeatTimer = 0xFFF7;
constexpr UINT kFirstRepeatMs = 400;
constexpr UINT kRepeatMs = 50;
void repeat_press(HWND hwnd, UINT, UINT_PTR, DWORD);

// The bar's layout and the screen point's offset along it.
ScrollLayout layout_at(HWND hwnd, int bar, POINT screen, int* offset) {
    const NonClientParts p = non_client_parts(hwnd);
    const RECT box = bar == SB_VERT ? p.vertical : p.horizontal;
    RECT r{};
    GetWindowRect(hwnd, &r);
    const bool vertical = bar == SB_VERT;
    *offset = vertical ? screen.y - r.top - box.top : screen.x - r.left - box.left;
    const int length = vertical ? box.bottom - box.top : box.right - box.left;
    const int across = vertical ? box.right - box.left : box.bottom - box.top;
    return scroll_layout(length, across, scroll_values(hwnd, bar));
}

void request(HWND hwnd, int bar, int code, int pos = 0) {
    SendMessageA(hwnd, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL,
                 MAKELONG(static_cast<WORD>(code), static_cast<WORD>(pos)), 0);
}

}  // namespace

void begin_scroll_tracking(HWND hwnd, int hit, POINT screen) {
    if (hit != HTHSCROLL && hit != HTVSCROLL)
        return;
    const int bar = bar_of(hit);
    int offset = 0;
    const ScrollLayout l = layout_at(hwnd, bar, screen, &offset);
    const int zone = scroll_zone(l, offset);
    Tracking t{hit, zone == SB_THUMBTRACK, offset - l.thumb_start, zone};
    {
        TrackingTable& table = tracking();
        std::lock_guard<std::mutex> lock(table.mutex);
        table.windows[hwnd] = t;
    }
    SetCapture(hwnd);
    if (t.thumb) {
        set_scroll_track(hwnd, bar, scroll_values(hwnd, bar).pos);
        return;
    }
    request(hwnd, bar, zone);
    SetTimer(hwnd, kRepeatTimer, kFirstRepeatMs, repeat_press);
}

int scroll_tracking_hit(HWND hwnd) {
    TrackingTable& table = tracking();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto it = table.windows.find(hwnd);
    return it == table.windows.end() ? 0 : it->second.hit;
}

namespace {

bool tracked(HWND hwnd, Tracking* out) {
    TrackingTable& table = tracking();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto it = table.windows.find(hwnd);
    if (it == table.windows.end())
        return false;
    *out = it->second;
    return true;
}

int thumb_position(HWND hwnd, const Tracking& t, POINT screen) {
    const int bar = bar_of(t.hit);
    int offset = 0;
    const ScrollLayout l = layout_at(hwnd, bar, screen, &offset);
    return scroll_position_at(l, scroll_values(hwnd, bar), offset - t.grab_offset);
}

void repeat_press(HWND hwnd, UINT, UINT_PTR, DWORD) {
    Tracking t;
    if (!tracked(hwnd, &t) || t.thumb) {
        KillTimer(hwnd, kRepeatTimer);
        return;
    }
    // Only while the pointer stays on what was pressed: a page press
    // stops once the thumb has come up to the pointer.
    const int bar = bar_of(t.hit);
    int offset = 0;
    const ScrollLayout l = layout_at(hwnd, bar, cursor_position(), &offset);
    SetTimer(hwnd, kRepeatTimer, kRepeatMs, repeat_press);
    if (scroll_zone(l, offset) == t.zone)
        request(hwnd, bar, t.zone);
}

}  // namespace

void track_scroll_move(HWND hwnd, POINT screen) {
    Tracking t;
    if (!tracked(hwnd, &t) || !t.thumb)
        return;
    const int pos = thumb_position(hwnd, t, screen);
    set_scroll_track(hwnd, bar_of(t.hit), pos);
    request(hwnd, bar_of(t.hit), SB_THUMBTRACK, pos);
}

void end_scroll_tracking(HWND hwnd, POINT screen) {
    Tracking t;
    if (!tracked(hwnd, &t))
        return;
    {
        TrackingTable& table = tracking();
        std::lock_guard<std::mutex> lock(table.mutex);
        table.windows.erase(hwnd);
    }
    KillTimer(hwnd, kRepeatTimer);
    if (GetCapture() == hwnd)
        ReleaseCapture();
    const int bar = bar_of(t.hit);
    if (t.thumb) {
        const int pos = thumb_position(hwnd, t, screen);
        set_scroll_track(hwnd, bar, pos);
        request(hwnd, bar, SB_THUMBPOSITION, pos);
    }
    request(hwnd, bar, SB_ENDSCROLL);
}

void forget_scroll_tracking(HWND hwnd) {
    KillTimer(hwnd, kRepeatTimer);
    TrackingTable& table = tracking();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.windows.erase(hwnd);
}

}  // namespace platform::ui_detail
