// Window creation and destruction, with the message sequence each one sends.
#include "platform/ui/window.h"

#include <algorithm>

#include "platform/ui/control_state.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/thread_queue.h"
#include "platform/ui/ui_state.h"

namespace platform {

using ui_detail::Store;
using ui_detail::Window;

namespace {

struct PendingHook {
    CreateHook hook = nullptr;
    void* context = nullptr;
};
thread_local PendingHook t_create_hook;

// The default rectangle of a top-level window made with CW_USEDEFAULT.
int default_width() { return ui_detail::screen_width() * 3 / 4; }
int default_height() { return ui_detail::screen_height() * 3 / 4; }

RECT initial_rect(bool child, int x, int y, int w, int h) {
    if (x == CW_USEDEFAULT) {
        x = 0;
        y = 0;
    }
    if (w == CW_USEDEFAULT) {
        w = child ? 0 : default_width();
        h = child ? 0 : default_height();
    }
    return RECT{x, y, x + std::max(w, 0), y + std::max(h, 0)};
}

// WM_DESTROY reaches the window before its children, so a handler can still
// use them.
void send_destroy(HWND hwnd) {
    SendMessageA(hwnd, WM_DESTROY, 0, 0);
    for (HWND child : ui_detail::children_of(hwnd)) {
        auto c = ui_detail::find_window(child);
        if (!c)
            continue;
        {
            std::lock_guard<std::mutex> lock(ui_detail::store().mutex);
            if (c->destroying)
                continue;
            c->destroying = true;
            c->style &= ~WS_VISIBLE;
        }
        send_destroy(child);
    }
}

// WM_NCDESTROY goes to the children first; then the handle dies.
void free_window(HWND hwnd) {
    for (HWND child : ui_detail::children_of(hwnd))
        free_window(child);
    auto w = ui_detail::find_window(hwnd);
    if (!w)
        return;
    if (w->thread == ui_detail::current_thread())
        ui_detail::forget_window(ui_detail::current_queue(), hwnd);
    SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
    ui_detail::forget_window_scroll_bars(hwnd);

    Store& s = ui_detail::store();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.windows.erase(hwnd) == 0)
        return;
    if (auto parent = ui_detail::find_locked(s, w->parent)) {
        auto& siblings = parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), hwnd), siblings.end());
    }
    s.top_level.erase(std::remove(s.top_level.begin(), s.top_level.end(), hwnd),
                      s.top_level.end());
    for (auto& [handle, other] : s.windows) {
        if (other->owner == hwnd)  // made while the owner was going away
            other->owner = nullptr;
    }
    --w->window_class->window_count;
}

std::vector<HWND> owned_windows(HWND owner) {
    Store& s = ui_detail::store();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::vector<HWND> owned;
    for (HWND h : s.top_level) {
        auto w = ui_detail::find_locked(s, h);
        if (w && w->owner == owner)
            owned.push_back(h);
    }
    return owned;
}

}  // namespace

void set_next_create_hook(CreateHook hook, void* context) {
    t_create_hook = PendingHook{hook, context};
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y,
                     int w, int h, HWND parent, HMENU menu, HINSTANCE inst, LPVOID param) {
    register_control_classes();
    auto cls = ui_detail::resolve_class(className);
    if (!cls)
        return nullptr;
    // A thread that owns a window has a queue from then on, so other threads
    // can post to the window before its owner first reads messages.
    ui_detail::current_queue();
    const bool child = (style & WS_CHILD) != 0;
    const bool show = (style & WS_VISIBLE) != 0;
    const DWORD initial_state = style & (WS_MINIMIZE | WS_MAXIMIZE);
    style &= ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
    if (!child) {
        style |= WS_CLIPSIBLINGS;
        if (!(style & WS_POPUP))
            style |= WS_CAPTION;  // an overlapped window always has a caption
    }
    if ((style & (WS_DLGFRAME | WS_THICKFRAME)) || (exStyle & WS_EX_DLGMODALFRAME))
        exStyle |= WS_EX_WINDOWEDGE;
    else
        exStyle &= ~WS_EX_WINDOWEDGE;

    auto window = std::make_shared<Window>();
    HWND hwnd = nullptr;
    {
        Store& s = ui_detail::store();
        std::lock_guard<std::mutex> lock(s.mutex);
        auto parent_window = ui_detail::find_locked(s, parent);
        if (child && !parent_window)
            return nullptr;
        if (!child && parent_window) {
            // The owner of a top-level window is the top-level window that
            // the given parent lies in.
            while (parent_window && parent_window->parent != nullptr)
                parent_window = ui_detail::find_locked(s, parent_window->parent);
        }
        hwnd = reinterpret_cast<HWND>(s.next_handle);
        s.next_handle += 4;  // handles are never reused
        window->handle = hwnd;
        window->window_class = cls;
        window->proc = cls->proc;
        window->thread = ui_detail::current_thread();
        window->style = style;
        window->ex_style = exStyle;
        window->title = title != nullptr ? title : "";
        window->id = reinterpret_cast<LONG_PTR>(menu);
        window->instance = inst;
        window->rect = initial_rect(child, x, y, w, h);
        window->normal_rect = window->rect;
        window->extra.assign(static_cast<size_t>(cls->window_extra), 0);
        if (child) {
            window->parent = parent_window->handle;
            parent_window->children.push_back(hwnd);  // new children go to the bottom
        } else {
            window->owner = parent_window ? parent_window->handle : nullptr;
            s.top_level.insert(s.top_level.begin(), hwnd);  // new top-level windows on top
        }
        s.windows[hwnd] = window;
        ++cls->window_count;
    }

    const PendingHook pending = t_create_hook;
    t_create_hook = PendingHook{};
    if (pending.hook != nullptr)
        pending.hook(hwnd, pending.context);

    CREATESTRUCTA cs{};
    cs.lpCreateParams = param;
    cs.hInstance = inst;
    cs.hMenu = menu;
    cs.hwndParent = child ? parent : window->owner;
    cs.cy = window->rect.bottom - window->rect.top;
    cs.cx = window->rect.right - window->rect.left;
    cs.y = window->rect.top;
    cs.x = window->rect.left;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = title;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;

    if (SendMessageA(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) == 0) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (!IsWindow(hwnd))
        return nullptr;
    if (SendMessageA(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (!IsWindow(hwnd))  // destroyed by its own WM_CREATE
        return nullptr;
    if (show) {
        const int cmd = (initial_state & WS_MINIMIZE)   ? SW_SHOWMINIMIZED
                        : (initial_state & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                                                        : SW_SHOW;
        ShowWindow(hwnd, cmd);
    }
    return IsWindow(hwnd) ? hwnd : nullptr;
}

BOOL DestroyWindow(HWND hwnd) {
    auto w = ui_detail::find_window(hwnd);
    if (!w || w->thread != ui_detail::current_thread())
        return FALSE;
    {
        std::lock_guard<std::mutex> lock(ui_detail::store().mutex);
        if (w->destroying)  // already on its way; a handler asked again
            return TRUE;
        w->destroying = true;
    }
    for (HWND owned : owned_windows(hwnd))
        DestroyWindow(owned);
    {
        std::lock_guard<std::mutex> lock(ui_detail::store().mutex);
        w->style &= ~WS_VISIBLE;
    }
    ui_detail::drop_focus_inside(hwnd);
    send_destroy(hwnd);
    free_window(hwnd);
    HMENU bar = nullptr;
    {
        std::lock_guard<std::mutex> lock(ui_detail::store().mutex);
        if (!(w->style & WS_CHILD))
            bar = reinterpret_cast<HMENU>(w->id);
    }
    DestroyMenu(bar);  // a top-level window's menu bar goes with it
    return TRUE;
}

BOOL IsWindow(HWND hwnd) {
    return ui_detail::find_window(hwnd) ? TRUE : FALSE;
}

std::vector<HWND> top_level_windows() {
    Store& s = ui_detail::store();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.top_level;
}

size_t live_window_count() {
    Store& s = ui_detail::store();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.windows.size();
}

DWORD window_thread_id() {
    return ui_detail::current_thread();
}

}  // namespace platform
