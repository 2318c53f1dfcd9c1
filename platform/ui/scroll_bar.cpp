// Scroll bars: the range, page and position of a window's own bars and of
// scroll-bar controls, and the control's requests to its parent (WM_HSCROLL
// / WM_VSCROLL with every SB_* code) from the mouse and the keys. A scroll
// bar never moves itself; its owner answers a request with SetScrollPos.
#include <algorithm>
#include <array>
#include <mutex>
#include <unordered_map>

#include "platform/ui/control_state.h"
#include "platform/ui/controls.h"
#include "platform/ui/input.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/non_client.h"
#include "platform/ui/paint.h"
#include "platform/ui/scroll_geometry.h"
#include "platform/ui/ui_state.h"
#include "platform/ui/window.h"

namespace platform {

namespace {

struct Bar {
    int min = 0;
    int max = 0;
    UINT page = 0;
    int pos = 0;
    int track = 0;
    int redraws = 0;
};

// Every bar starts with the empty range 0 .. 0.
struct Bars {
    std::array<Bar, 3> bar{};  // SB_HORZ, SB_VERT, SB_CTL
};

struct BarTable {
    std::mutex mutex;
    std::unordered_map<HWND, Bars> bars;
};

BarTable& table() {
    static auto* t = new BarTable;
    return *t;
}

bool valid_bar(int bar) {
    return bar == SB_HORZ || bar == SB_VERT || bar == SB_CTL;
}

bool is_scroll_control(HWND hwnd) {
    char name[32];
    return GetClassNameA(hwnd, name, sizeof name) > 0 &&
           ui_detail::equal_ignoring_case(WC_SCROLLBAR, name);
}

// A bar that can hold state for this window: its own bars, or SB_CTL of a
// scroll-bar control.
bool usable(HWND hwnd, int bar) {
    if (!IsWindow(hwnd) || !valid_bar(bar))
        return false;
    return bar != SB_CTL || is_scroll_control(hwnd);
}

int last_position(const Bar& b) {
    const long long last = static_cast<long long>(b.max) - std::max<long long>(static_cast<long long>(b.page) - 1, 0);
    return static_cast<int>(std::max<long long>(b.min, last));
}

int clamp_position(const Bar& b, int pos) {
    return std::clamp(pos, b.min, last_position(b));
}

template <typename Change>
Bar change(HWND hwnd, int bar, Change&& fn) {
    BarTable& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    Bar& b = t.bars[hwnd].bar[static_cast<size_t>(bar)];
    fn(b);
    return b;
}

Bar read(HWND hwnd, int bar) {
    return change(hwnd, bar, [](Bar&) {});
}

void redraw(HWND hwnd, int bar, BOOL redraw_now) {
    if (!redraw_now)
        return;
    change(hwnd, bar, [](Bar& b) { ++b.redraws; });
    if (bar == SB_CTL)
        InvalidateRect(hwnd, nullptr, TRUE);
    else
        ui_detail::paint_window_scroll_bar(hwnd, bar);  // a window's own bar redraws at once
}

// A window's own bar shows while it has something to scroll.
void show_when_needed(HWND hwnd, int bar, bool keep_shown) {
    if (bar == SB_CTL)
        return;
    const Bar b = read(hwnd, bar);
    const long long span = static_cast<long long>(b.max) - b.min;
    const bool needed = b.page == 0 ? span > 0 : span + 1 > static_cast<long long>(b.page);
    ShowScrollBar(hwnd, bar, needed || keep_shown);
}

}  // namespace

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw_now) {
    if (!usable(hwnd, bar))
        return 0;
    int previous = 0;
    change(hwnd, bar, [&](Bar& b) {
        previous = b.pos;
        b.pos = clamp_position(b, pos);
    });
    redraw(hwnd, bar, redraw_now);
    return previous;
}

int GetScrollPos(HWND hwnd, int bar) {
    return usable(hwnd, bar) ? read(hwnd, bar).pos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw_now) {
    if (!usable(hwnd, bar))
        return FALSE;
    change(hwnd, bar, [&](Bar& b) {
        b.min = min;
        b.max = std::max(min, max);
        b.pos = clamp_position(b, b.pos);
    });
    show_when_needed(hwnd, bar, false);
    redraw(hwnd, bar, redraw_now);
    return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* min, int* max) {
    if (!usable(hwnd, bar) || min == nullptr || max == nullptr)
        return FALSE;
    const Bar b = read(hwnd, bar);
    *min = b.min;
    *max = b.max;
    return TRUE;
}

int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw_now) {
    if (!usable(hwnd, bar) || info == nullptr)
        return 0;
    const Bar b = change(hwnd, bar, [&](Bar& s) {
        if (info->fMask & SIF_RANGE) {
            s.min = info->nMin;
            s.max = std::max(info->nMin, info->nMax);
        }
        if (info->fMask & SIF_PAGE) {
            const long long span = static_cast<long long>(s.max) - s.min + 1;
            s.page = static_cast<UINT>(std::min<long long>(info->nPage, span));
        }
        if (info->fMask & SIF_POS)
            s.pos = info->nPos;
        s.pos = clamp_position(s, s.pos);
    });
    if (info->fMask & (SIF_RANGE | SIF_PAGE))
        show_when_needed(hwnd, bar, (info->fMask & SIF_DISABLENOSCROLL) != 0);
    redraw(hwnd, bar, redraw_now);
    return b.pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info) {
    if (!usable(hwnd, bar) || info == nullptr)
        return FALSE;
    const Bar b = read(hwnd, bar);
    if (info->fMask & SIF_RANGE) {
        info->nMin = b.min;
        info->nMax = b.max;
    }
    if (info->fMask & SIF_PAGE)
        info->nPage = b.page;
    if (info->fMask & SIF_POS)
        info->nPos = b.pos;
    if (info->fMask & SIF_TRACKPOS)
        info->nTrackPos = b.track;
    return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
    if (!IsWindow(hwnd) || bar < SB_HORZ || bar > SB_BOTH)
        return FALSE;
    if (bar == SB_CTL)
        return ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE), TRUE;
    DWORD bits = 0;
    if (bar == SB_HORZ || bar == SB_BOTH)
        bits |= WS_HSCROLL;
    if (bar == SB_VERT || bar == SB_BOTH)
        bits |= WS_VSCROLL;
    const LONG_PTR style = GetWindowLongPtrA(hwnd, GWL_STYLE);
    const LONG_PTR next = show ? (style | static_cast<LONG_PTR>(bits)) : (style & ~static_cast<LONG_PTR>(bits));
    if (next == style)
        return TRUE;
    SetWindowLongPtrA(hwnd, GWL_STYLE, next);
    // The client area changed: the window hears its new size.
    auto w = ui_detail::find_window(hwnd);
    if (w) {
        RECT rect{};
        {
            std::lock_guard<std::mutex> lock(ui_detail::store().mutex);
            rect = w->rect;
        }
        ui_detail::apply_rect(hwnd, rect, true);
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    return TRUE;
}

int scroll_bar_redraw_count(HWND hwnd, int bar) {
    return valid_bar(bar) ? read(hwnd, bar).redraws : 0;
}

namespace ui_detail {

void forget_window_scroll_bars(HWND hwnd) {
    forget_scroll_tracking(hwnd);
    BarTable& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.bars.erase(hwnd);
}

ScrollValues scroll_values(HWND hwnd, int bar) {
    if (!valid_bar(bar))
        return {};
    const Bar b = read(hwnd, bar);
    return ScrollValues{b.min, b.max, b.page, b.pos, b.track};
}

void set_scroll_track(HWND hwnd, int bar, int track) {
    if (valid_bar(bar))
        change(hwnd, bar, [&](Bar& b) { b.track = track; });
}

namespace {

int last_of(const ScrollValues& v) {
    return last_position(Bar{v.min, v.max, v.page, v.pos, v.track, 0});
}

}  // namespace

ScrollLayout scroll_layout(int length, int across, const ScrollValues& v) {
    ScrollLayout l;
    l.length = length;
    l.arrow = std::min(across, length / 2);
    const int track = std::max(0, length - 2 * l.arrow);
    const long long span = static_cast<long long>(v.max) - v.min + 1;
    l.thumb_size = v.page > 0 ? static_cast<int>(std::max<long long>(8, track * static_cast<long long>(v.page) / span))
                              : std::min(across, track);
    l.thumb_size = std::min(l.thumb_size, track);
    const int travel = track - l.thumb_size;
    const long long steps = static_cast<long long>(last_of(v)) - v.min;
    l.thumb_start = l.arrow + (steps > 0 ? static_cast<int>(travel * (static_cast<long long>(v.pos) - v.min) / steps) : 0);
    return l;
}

int scroll_zone(const ScrollLayout& l, int at) {
    if (at < l.arrow)
        return SB_LINEUP;
    if (at >= l.length - l.arrow)
        return SB_LINEDOWN;
    if (at < l.thumb_start)
        return SB_PAGEUP;
    if (at >= l.thumb_start + l.thumb_size)
        return SB_PAGEDOWN;
    return SB_THUMBTRACK;
}

int scroll_position_at(const ScrollLayout& l, const ScrollValues& v, int offset) {
    const int travel = std::max(1, l.length - 2 * l.arrow - l.thumb_size);
    const long long steps = static_cast<long long>(last_of(v)) - v.min;
    const long long pos = v.min + (static_cast<long long>(std::clamp(offset - l.arrow, 0, travel)) * steps + travel / 2) / travel;
    return static_cast<int>(pos);
}

namespace {

// A solid triangle pointing along (or against) the bar, centred in box.
void draw_arrow_glyph(HDC dc, const RECT& box, bool vertical, bool towards_start) {
    const int size = std::max(1, std::min(box.right - box.left, box.bottom - box.top) / 4);
    const int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    HBRUSH ink = GetSysColorBrush(COLOR_BTNTEXT);
    for (int i = 0; i < size; ++i) {
        // Row i from the tip: 2i + 1 pixels wide.
        const int depth = towards_start ? cy - size / 2 + i : cy + size / 2 - i;
        const int side = towards_start ? cx - size / 2 + i : cx + size / 2 - i;
        const RECT row = vertical ? RECT{cx - i, depth, cx + i + 1, depth + 1} : RECT{side, cy - i, side + 1, cy + i + 1};
        FillRect(dc, &row, ink);
    }
}

}  // namespace

void draw_scroll_bar(HDC dc, const RECT& r, bool vertical, const ScrollLayout& l) {
    FillRect(dc, &r, GetSysColorBrush(COLOR_3DLIGHT));
    auto span_rect = [&](int start, int size) {
        return vertical ? RECT{r.left, r.top + start, r.right, r.top + start + size}
                        : RECT{r.left + start, r.top, r.left + start + size, r.bottom};
    };
    const RECT up = span_rect(0, l.arrow), down = span_rect(l.length - l.arrow, l.arrow);
    const RECT parts[] = {up, down, span_rect(l.thumb_start, l.thumb_size)};
    for (const RECT& part : parts) {
        if (part.right <= part.left || part.bottom <= part.top)
            continue;
        FillRect(dc, &part, GetSysColorBrush(COLOR_BTNFACE));
        RECT edge = part;
        DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
    }
    if (l.arrow > 4) {
        draw_arrow_glyph(dc, up, vertical, true);
        draw_arrow_glyph(dc, down, vertical, false);
    }
}

namespace {

// --- The scroll-bar control. -------------------------------------------

using Layout = ScrollLayout;

struct Drag {
    bool thumb = false;     // dragging the thumb
    bool pressed = false;   // a button went down on an arrow or the track
    int grab_offset = 0;    // where in the thumb it was grabbed
};

ControlStates<Drag>& drags() {
    static auto* states = new ControlStates<Drag>;
    return *states;
}

bool vertical(HWND hwnd) {
    return (style_bits(hwnd) & SBS_VERT) != 0;
}

Layout layout(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    const bool v = vertical(hwnd);
    return scroll_layout(v ? r.bottom : r.right, v ? r.right : r.bottom, scroll_values(hwnd, SB_CTL));
}

void request(HWND hwnd, int code, int pos = 0) {
    HWND parent = GetParent(hwnd);
    if (parent == nullptr)
        return;
    SendMessageA(parent, vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL,
                 MAKELONG(static_cast<WORD>(code), static_cast<WORD>(pos)), reinterpret_cast<LPARAM>(hwnd));
}

int along(HWND hwnd, LPARAM lParam) {
    return vertical(hwnd) ? static_cast<short>(HIWORD(lParam)) : static_cast<short>(LOWORD(lParam));
}

void button_down(HWND hwnd, LPARAM lParam) {
    const Layout l = layout(hwnd);
    const int at = along(hwnd, lParam);
    Drag& d = drags().of(hwnd);
    SetCapture(hwnd);
    const int zone = scroll_zone(l, at);
    if (zone != SB_THUMBTRACK) {
        d.pressed = true;
        request(hwnd, zone);
        return;
    }
    d.thumb = true;
    d.grab_offset = at - l.thumb_start;
    change(hwnd, SB_CTL, [](Bar& b) { b.track = b.pos; });
}

void mouse_move(HWND hwnd, LPARAM lParam) {
    Drag& d = drags().of(hwnd);
    if (!d.thumb)
        return;
    const int pos = scroll_position_at(layout(hwnd), scroll_values(hwnd, SB_CTL), along(hwnd, lParam) - d.grab_offset);
    change(hwnd, SB_CTL, [&](Bar& b) { b.track = pos; });
    request(hwnd, SB_THUMBTRACK, pos);
}

void button_up(HWND hwnd, LPARAM lParam) {
    Drag& d = drags().of(hwnd);
    if (GetCapture() == hwnd)
        ReleaseCapture();
    if (d.thumb) {
        d.thumb = false;
        const int pos = scroll_position_at(layout(hwnd), scroll_values(hwnd, SB_CTL), along(hwnd, lParam) - d.grab_offset);
        change(hwnd, SB_CTL, [&](Bar& b) { b.track = pos; });
        request(hwnd, SB_THUMBPOSITION, pos);
        request(hwnd, SB_ENDSCROLL);
        return;
    }
    if (d.pressed) {
        d.pressed = false;
        request(hwnd, SB_ENDSCROLL);
    }
}

bool key(HWND hwnd, WPARAM vk) {
    const int code = scroll_request_for_key(vk);
    if (code < 0)
        return false;
    request(hwnd, code);
    return true;
}

void paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc == nullptr)
        return;
    RECT r{};
    GetClientRect(hwnd, &r);
    draw_scroll_bar(dc, r, vertical(hwnd), layout(hwnd));
    EndPaint(hwnd, &ps);
}

}  // namespace

LRESULT scroll_bar_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        button_down(hwnd, lParam);
        return 0;
    case WM_MOUSEMOVE:
        mouse_move(hwnd, lParam);
        return 0;
    case WM_LBUTTONUP:
        button_up(hwnd, lParam);
        return 0;
    case WM_KEYDOWN:
        if (key(hwnd, wParam))
            return 0;
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_KEYUP:
        request(hwnd, SB_ENDSCROLL);
        return 0;
    case SBM_SETPOS:
        return SetScrollPos(hwnd, SB_CTL, static_cast<int>(wParam), static_cast<BOOL>(lParam));
    case SBM_GETPOS:
        return GetScrollPos(hwnd, SB_CTL);
    case SBM_SETRANGE:
        return SetScrollRange(hwnd, SB_CTL, static_cast<int>(wParam), static_cast<int>(lParam), FALSE);
    case SBM_GETRANGE:
        return GetScrollRange(hwnd, SB_CTL, reinterpret_cast<int*>(wParam), reinterpret_cast<int*>(lParam));
    case SBM_SETSCROLLINFO:
        return SetScrollInfo(hwnd, SB_CTL, reinterpret_cast<const SCROLLINFO*>(lParam), static_cast<BOOL>(wParam));
    case SBM_GETSCROLLINFO:
        return GetScrollInfo(hwnd, SB_CTL, reinterpret_cast<SCROLLINFO*>(lParam));
    case WM_PAINT:
        paint(hwnd);
        return 0;
    case WM_NCDESTROY:
        drags().forget(hwnd);
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

}  // namespace ui_detail

}  // namespace platform
