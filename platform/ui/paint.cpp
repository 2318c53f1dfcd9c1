// Update regions, WM_PAINT production and the BeginPaint/EndPaint pair.
#include "platform/ui/paint.h"

#include <algorithm>

#include "platform/ui/gdi_state.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"

namespace platform {

namespace {

RECT client_rect_of(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    return r;
}

void invalidate(HWND hwnd, const RECT* rect, bool erase, bool with_children) {
    auto w = ui_detail::find_window(hwnd);
    if (!w)
        return;
    const RECT client = client_rect_of(hwnd);
    const RECT area = rect != nullptr ? ui_detail::rect_intersection(*rect, client) : client;
    bool clip_children = false;
    {
        std::lock_guard<std::mutex> lock(ui_detail::store().mutex);
        if (!ui_detail::rect_empty(area)) {
            ui_detail::add_rect(w->update, area);
            w->update_erase = w->update_erase || erase;
        }
        clip_children = (w->style & WS_CLIPCHILDREN) != 0;
    }
    if (!with_children || clip_children || ui_detail::rect_empty(area))
        return;
    for (HWND child : ui_detail::children_of(hwnd)) {
        RECT r{};
        GetWindowRect(child, &r);
        POINT origin{0, 0};
        ClientToScreen(hwnd, &origin);
        POINT child_client{0, 0};
        ClientToScreen(child, &child_client);
        // The part of area that the child covers, in the child's client coordinates.
        const RECT in_parent{r.left - origin.x, r.top - origin.y, r.right - origin.x, r.bottom - origin.y};
        RECT part = ui_detail::rect_intersection(area, in_parent);
        if (ui_detail::rect_empty(part))
            continue;
        const int dx = child_client.x - origin.x, dy = child_client.y - origin.y;
        part = RECT{part.left - dx, part.top - dy, part.right - dx, part.bottom - dy};
        invalidate(child, &part, true, true);
    }
}

bool visible_and_pending(HWND hwnd) {
    auto w = ui_detail::find_window(hwnd);
    if (!w || !IsWindowVisible(hwnd) || IsIconic(hwnd))
        return false;
    std::lock_guard<std::mutex> lock(ui_detail::store().mutex);
    return !w->update.empty() && !w->destroying;
}

HWND search(HWND hwnd) {
    if (!IsWindowVisible(hwnd))
        return nullptr;
    if (visible_and_pending(hwnd))
        return hwnd;
    for (HWND child : ui_detail::children_of(hwnd)) {
        if (HWND found = search(child))
            return found;
    }
    return nullptr;
}

}  // namespace

namespace ui_detail {

HWND next_paint_window(HWND filter) {
    const DWORD me = current_thread();
    if (filter != nullptr && filter != reinterpret_cast<HWND>(-1)) {
        auto w = find_window(filter);
        return w && w->thread == me ? search(filter) : nullptr;
    }
    for (HWND top : top_level_windows()) {
        auto w = find_window(top);
        if (!w || w->thread != me)
            continue;
        if (HWND found = search(top))
            return found;
    }
    return nullptr;
}

void invalidate_whole(HWND hwnd) {
    invalidate(hwnd, nullptr, true, true);
}

}  // namespace ui_detail

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    if (hwnd == nullptr)
        return TRUE;  // the whole screen: nothing of ours draws there
    if (!IsWindow(hwnd))
        return FALSE;
    invalidate(hwnd, rect, erase != FALSE, true);
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
    auto w = ui_detail::find_window(hwnd);
    if (!w)
        return FALSE;
    std::lock_guard<std::mutex> lock(ui_detail::store().mutex);
    if (rect == nullptr) {
        w->update.clear();
    } else {
        w->update = ui_detail::subtract(w->update, *rect);
    }
    if (w->update.empty())
        w->update_erase = false;
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* out, BOOL) {
    auto w = ui_detail::find_window(hwnd);
    if (!w)
        return FALSE;
    std::lock_guard<std::mutex> lock(ui_detail::store().mutex);
    if (out != nullptr)
        *out = ui_detail::bounds(w->update);
    return w->update.empty() ? FALSE : TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
    if (!IsWindow(hwnd))
        return FALSE;
    if (visible_and_pending(hwnd)) {
        SendMessageA(hwnd, WM_PAINT, 0, 0);
        // A window that painted without BeginPaint is valid all the same,
        // so it is not asked again and again.
        ValidateRect(hwnd, nullptr);
    }
    return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
    auto w = ui_detail::find_window(hwnd);
    if (!w || paint == nullptr)
        return nullptr;
    auto dc = gdi_detail::make_window_dc(hwnd, false);
    if (!dc)
        return nullptr;
    ui_detail::RectList update;
    bool erase = false;
    {
        std::lock_guard<std::mutex> lock(ui_detail::store().mutex);
        update = std::move(w->update);
        w->update.clear();
        erase = w->update_erase;
        w->update_erase = false;
    }
    dc->state.clip = ui_detail::intersect(dc->base_clip, ui_detail::offset(update, dc->origin.x, dc->origin.y));
    dc->base_clip = dc->state.clip;
    // The frame, edges and own scroll bars are drawn before the client
    // area, so a parent's painting over them never outlives a repaint.
    SendMessageA(hwnd, WM_NCPAINT, 1, 0);
    const HDC handle = gdi_detail::add_dc(dc);
    *paint = PAINTSTRUCT{};
    paint->hdc = handle;
    paint->rcPaint = ui_detail::bounds(update);
    paint->fErase = FALSE;
    if (erase)
        paint->fErase = SendMessageA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(handle), 0) == 0;
    return handle;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
    if (paint == nullptr)
        return FALSE;
    ReleaseDC(hwnd, paint->hdc);
    return TRUE;
}

BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* rect, const RECT* clip) {
    const RECT client = client_rect_of(hwnd);
    RECT area = rect != nullptr ? ui_detail::rect_intersection(*rect, client) : client;
    if (clip != nullptr)
        area = ui_detail::rect_intersection(area, *clip);
    if (ui_detail::rect_empty(area))
        return TRUE;
    HDC dc = GetDC(hwnd);
    if (dc == nullptr)
        return FALSE;
    const int w = area.right - area.left, h = area.bottom - area.top;
    BitBlt(dc, area.left + dx, area.top + dy, w, h, dc, area.left, area.top, SRCCOPY);
    ReleaseDC(hwnd, dc);
    ui_detail::RectList uncovered{area};
    uncovered = ui_detail::subtract(uncovered, RECT{area.left + dx, area.top + dy, area.right + dx, area.bottom + dy});
    for (const RECT& r : uncovered)
        InvalidateRect(hwnd, &r, TRUE);
    return TRUE;
}

void paint_window_tree(HWND hwnd) {
    UpdateWindow(hwnd);
    for (HWND child : ui_detail::children_of(hwnd))
        paint_window_tree(child);
}

}  // namespace platform
