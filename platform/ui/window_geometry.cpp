// Window geometry: frames, client areas, moves and coordinate mapping.
#include "platform/ui/window.h"

#include <algorithm>

#include "platform/ui/menu.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/paint.h"
#include "platform/ui/size_limits.h"
#include "platform/ui/ui_state.h"

namespace platform {

using ui_detail::Insets;
using ui_detail::Store;

namespace ui_detail {

namespace {
// The classic metrics: frames of 1 (border), 3 (dialog) and 4 (sizing)
// pixels, a 19-pixel caption and menu bar, 2-pixel client edges.
constexpr int kBorder = 1;
constexpr int kDialogFrame = 3;
constexpr int kSizingFrame = 4;
constexpr int kCaption = 19;
constexpr int kSmallCaption = 15;
constexpr int kMenuBar = 19;
constexpr int kEdge = 2;
constexpr int kScrollBar = 16;
}  // namespace

Insets frame_insets(DWORD style, DWORD ex_style, bool menu) {
    int adjust = 0;
    if ((ex_style & (WS_EX_STATICEDGE | WS_EX_DLGMODALFRAME)) == WS_EX_STATICEDGE)
        adjust = 1;
    else if ((ex_style & WS_EX_DLGMODALFRAME) || (style & (WS_THICKFRAME | WS_DLGFRAME)))
        adjust = kDialogFrame - kBorder;
    if (style & WS_THICKFRAME)
        adjust += kSizingFrame - kDialogFrame;
    if ((style & (WS_BORDER | WS_DLGFRAME)) || (ex_style & WS_EX_DLGMODALFRAME))
        adjust += kBorder;
    Insets in{adjust, adjust, adjust, adjust};
    if ((style & WS_CAPTION) == WS_CAPTION)
        in.top += (ex_style & WS_EX_TOOLWINDOW) ? kSmallCaption : kCaption;
    if (menu)
        in.top += kMenuBar;
    if (ex_style & WS_EX_CLIENTEDGE) {
        in.left += kEdge;
        in.top += kEdge;
        in.right += kEdge;
        in.bottom += kEdge;
    }
    return in;
}

Insets client_insets(DWORD style, DWORD ex_style) {
    Insets in = frame_insets(style, ex_style, false);
    if (style & WS_VSCROLL)
        in.right += kScrollBar;
    if (style & WS_HSCROLL)
        in.bottom += kScrollBar;
    return in;
}

Insets window_client_insets(const Window& w) {
    Insets in = client_insets(w.style, w.ex_style);
    // A top-level window's id slot holds its menu; a live menu is a bar row.
    if (!(w.style & WS_CHILD) && w.id != 0 && IsMenu(reinterpret_cast<HMENU>(w.id)))
        in.top += kMenuBar;
    return in;
}

namespace {

// Under the store lock: the screen position of a window's client origin.
POINT client_origin_locked(Store& s, HWND hwnd) {
    POINT p{0, 0};
    for (auto w = find_locked(s, hwnd); w; w = find_locked(s, w->parent)) {
        const Insets in = window_client_insets(*w);
        p.x += w->rect.left + in.left;
        p.y += w->rect.top + in.top;
        if (w->parent == nullptr)
            break;
    }
    return p;
}

LPARAM pack_point(int x, int y) {
    return static_cast<LPARAM>(MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y)));
}

WPARAM size_kind(DWORD style) {
    if (style & WS_MINIMIZE)
        return SIZE_MINIMIZED;
    return (style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
}

}  // namespace

void apply_rect(HWND hwnd, const RECT& requested, bool force_size) {
    auto w = find_window(hwnd);
    if (!w)
        return;
    const RECT rect = limit_size(hwnd, requested);
    bool moved = false;
    bool resized = false;
    bool first = false;
    DWORD style = 0;
    Insets in;
    {
        std::lock_guard<std::mutex> lock(store().mutex);
        const RECT old = w->rect;
        moved = old.left != rect.left || old.top != rect.top;
        resized = (old.right - old.left) != (rect.right - rect.left) ||
                  (old.bottom - old.top) != (rect.bottom - rect.top);
        w->rect = rect;
        if ((w->style & WS_VISIBLE) && w->needs_first_size) {
            first = true;
            w->needs_first_size = false;
        }
        style = w->style;
        in = window_client_insets(*w);
    }
    if (moved || first)
        SendMessageA(hwnd, WM_MOVE, 0, pack_point(rect.left + in.left, rect.top + in.top));
    if (resized)
        invalidate_whole(hwnd);
    if (resized || force_size || first) {
        const int cw = std::max<int>(0, rect.right - rect.left - in.left - in.right);
        const int ch = std::max<int>(0, rect.bottom - rect.top - in.top - in.bottom);
        SendMessageA(hwnd, WM_SIZE, size_kind(style), pack_point(cw, ch));
    }
}

void send_first_size(HWND hwnd) {
    auto w = find_window(hwnd);
    if (!w)
        return;
    RECT rect;
    Insets in;
    DWORD style;
    {
        std::lock_guard<std::mutex> lock(store().mutex);
        if (!w->needs_first_size)
            return;
        w->needs_first_size = false;
        rect = w->rect;
        style = w->style;
        in = window_client_insets(*w);
    }
    const int cw = std::max<int>(0, rect.right - rect.left - in.left - in.right);
    const int ch = std::max<int>(0, rect.bottom - rect.top - in.top - in.bottom);
    SendMessageA(hwnd, WM_SIZE, size_kind(style), pack_point(cw, ch));
    SendMessageA(hwnd, WM_MOVE, 0, pack_point(rect.left + in.left, rect.top + in.top));
}

}  // namespace ui_detail

BOOL MoveWindow(HWND hwnd, int x, int y, int w, int h, BOOL repaint) {
    if (!ui_detail::owned_by_caller(hwnd))
        return FALSE;
    ui_detail::apply_rect(hwnd, RECT{x, y, x + std::max(w, 0), y + std::max(h, 0)}, false);
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
    if (rect == nullptr)
        return FALSE;
    Store& s = ui_detail::store();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto w = ui_detail::find_locked(s, hwnd);
    if (!w)
        return FALSE;
    POINT origin{0, 0};
    if (w->parent != nullptr)
        origin = ui_detail::client_origin_locked(s, w->parent);
    *rect = RECT{w->rect.left + origin.x, w->rect.top + origin.y, w->rect.right + origin.x,
                 w->rect.bottom + origin.y};
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
    if (rect == nullptr)
        return FALSE;
    Store& s = ui_detail::store();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto w = ui_detail::find_locked(s, hwnd);
    if (!w)
        return FALSE;
    const Insets in = ui_detail::window_client_insets(*w);
    *rect = RECT{0, 0, std::max<LONG>(0, w->rect.right - w->rect.left - in.left - in.right),
                 std::max<LONG>(0, w->rect.bottom - w->rect.top - in.top - in.bottom)};
    return TRUE;
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle) {
    if (rect == nullptr)
        return FALSE;
    const Insets in = ui_detail::frame_insets(style, exStyle, menu != FALSE);
    rect->left -= in.left;
    rect->top -= in.top;
    rect->right += in.right;
    rect->bottom += in.bottom;
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point) {
    if (point == nullptr)
        return FALSE;
    Store& s = ui_detail::store();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!ui_detail::find_locked(s, hwnd))
        return FALSE;
    const POINT origin = ui_detail::client_origin_locked(s, hwnd);
    point->x += origin.x;
    point->y += origin.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point) {
    if (point == nullptr)
        return FALSE;
    Store& s = ui_detail::store();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!ui_detail::find_locked(s, hwnd))
        return FALSE;
    const POINT origin = ui_detail::client_origin_locked(s, hwnd);
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
    POINT shift{0, 0};
    if ((from != nullptr && !ClientToScreen(from, &shift)) || (to != nullptr && !ScreenToClient(to, &shift)))
        return 0;
    for (UINT i = 0; points != nullptr && i < count; ++i) {
        points[i].x += shift.x;
        points[i].y += shift.y;
    }
    return MAKELONG(static_cast<WORD>(shift.x), static_cast<WORD>(shift.y));
}

}  // namespace platform
