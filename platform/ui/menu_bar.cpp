// Menu bars: the menu of a top-level window lives in its menu slot (the id
// field of a top-level window) and takes a row between the caption and the
// client area, where it is drawn and hit-tested.
#include "platform/ui/menu.h"

#include "platform/ui/menu_tracker.h"
#include "platform/ui/paint.h"
#include "platform/ui/ui_state.h"

namespace platform {

namespace menu_detail {

RECT menu_bar_row(HWND hwnd) {
    if (GetMenu(hwnd) == nullptr)
        return RECT{0, 0, 0, 0};
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE));
    const DWORD ex_style = static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_EXSTYLE));
    // The bar sits on the frame, above any client edge.
    const ui_detail::Insets in = ui_detail::frame_insets(style, ex_style & ~static_cast<DWORD>(WS_EX_CLIENTEDGE), false);
    RECT wr{};
    GetWindowRect(hwnd, &wr);
    return RECT{in.left, in.top, wr.right - wr.left - in.right, in.top + kBarHeight};
}

bool menu_bar_contains(HWND hwnd, POINT screen) {
    if (hwnd == nullptr || (GetWindowLongPtrA(hwnd, GWL_STYLE) & WS_CHILD) || GetMenu(hwnd) == nullptr)
        return false;
    const RECT row = menu_bar_row(hwnd);
    RECT wr{};
    GetWindowRect(hwnd, &wr);
    const POINT p{screen.x - wr.left, screen.y - wr.top};
    return p.x >= row.left && p.x < row.right && p.y >= row.top && p.y < row.bottom;
}

void draw_menu_bar(HWND hwnd, int selected) {
    const HMENU menu = GetMenu(hwnd);
    if (menu == nullptr)
        return;
    const RECT row = menu_bar_row(hwnd);
    HDC dc = GetWindowDC(hwnd);
    if (dc == nullptr)
        return;
    paint_bar(hwnd, menu, dc, layout_bar(hwnd, menu, row.right - row.left), POINT{row.left, row.top}, selected);
    ReleaseDC(hwnd, dc);
}

}  // namespace menu_detail

BOOL SetMenu(HWND hwnd, HMENU menu) {
    auto w = ui_detail::find_window(hwnd);
    if (!w || !ui_detail::owned_by_caller(hwnd) || (menu != nullptr && !IsMenu(menu)))
        return FALSE;
    RECT rect{};
    {
        std::lock_guard<std::mutex> lock(ui_detail::store().mutex);
        if (w->style & WS_CHILD)
            return FALSE;  // a child's slot holds its id
        w->id = reinterpret_cast<LONG_PTR>(menu);
        rect = w->rect;
    }
    // The client area changed: the window hears its new size at once.
    ui_detail::apply_rect(hwnd, rect, true);
    ui_detail::invalidate_whole(hwnd);
    DrawMenuBar(hwnd);
    return TRUE;
}

HMENU GetMenu(HWND hwnd) {
    auto w = ui_detail::find_window(hwnd);
    if (!w)
        return nullptr;
    HMENU menu = nullptr;
    {
        std::lock_guard<std::mutex> lock(ui_detail::store().mutex);
        if (w->style & WS_CHILD)
            return nullptr;
        menu = reinterpret_cast<HMENU>(w->id);
    }
    return IsMenu(menu) ? menu : nullptr;
}

BOOL DrawMenuBar(HWND hwnd) {
    if (GetMenu(hwnd) == nullptr)
        return FALSE;
    menu_detail::draw_menu_bar(hwnd, -1);
    return TRUE;
}

BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT position, RECT* out) {
    if (out == nullptr || menu == nullptr)
        return FALSE;
    if (menu_detail::open_item_rect(menu, position, out))
        return TRUE;
    if (GetMenu(hwnd) != menu)
        return FALSE;
    const RECT row = menu_detail::menu_bar_row(hwnd);
    const menu_detail::Layout bar = menu_detail::layout_bar(hwnd, menu, row.right - row.left);
    if (position >= bar.rects.size())
        return FALSE;
    RECT wr{};
    GetWindowRect(hwnd, &wr);
    const RECT& r = bar.rects[position];
    *out = RECT{wr.left + row.left + r.left, wr.top + row.top + r.top, wr.left + row.left + r.right,
                wr.top + row.top + r.bottom};
    return TRUE;
}

}  // namespace platform
