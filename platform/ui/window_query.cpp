// Window text, relations, window longs and the top-level window search.
#include "platform/ui/window.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/ui/message_queue.h"
#include "platform/ui/ui_state.h"

namespace platform {

using ui_detail::Store;

BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
    if (!ui_detail::owned_by_caller(hwnd))
        return FALSE;
    return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int GetWindowTextA(HWND hwnd, LPSTR buffer, int size) {
    if (buffer == nullptr || size <= 0)
        return 0;
    buffer[0] = '\0';
    if (ui_detail::owned_by_caller(hwnd))
        return static_cast<int>(SendMessageA(hwnd, WM_GETTEXT, static_cast<WPARAM>(size),
                                             reinterpret_cast<LPARAM>(buffer)));
    // Another thread's window: its stored title, without a message.
    auto w = ui_detail::find_window(hwnd);
    if (!w)
        return 0;
    std::lock_guard<std::mutex> lock(ui_detail::store().mutex);
    return ui_detail::copy_text(w->title, buffer, size);
}

int GetWindowTextLengthA(HWND hwnd) {
    if (ui_detail::owned_by_caller(hwnd))
        return static_cast<int>(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0));
    auto w = ui_detail::find_window(hwnd);
    if (!w)
        return 0;
    std::lock_guard<std::mutex> lock(ui_detail::store().mutex);
    return static_cast<int>(w->title.size());
}

HWND GetParent(HWND hwnd) {
    Store& s = ui_detail::store();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto w = ui_detail::find_locked(s, hwnd);
    if (!w)
        return nullptr;
    if (w->style & WS_CHILD)
        return w->parent;
    return (w->style & WS_POPUP) ? w->owner : nullptr;
}

HWND GetWindow(HWND hwnd, UINT relation) {
    Store& s = ui_detail::store();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto w = ui_detail::find_locked(s, hwnd);
    if (!w)
        return nullptr;
    if (relation == GW_OWNER)
        return w->owner;
    if (relation == GW_CHILD)
        return w->children.empty() ? nullptr : w->children.front();
    auto parent = ui_detail::find_locked(s, w->parent);
    const std::vector<HWND>& siblings = parent ? parent->children : s.top_level;
    auto it = std::find(siblings.begin(), siblings.end(), hwnd);
    if (it == siblings.end())
        return nullptr;
    switch (relation) {
    case GW_HWNDFIRST:
        return siblings.front();
    case GW_HWNDLAST:
        return siblings.back();
    case GW_HWNDNEXT:
        return (it + 1) == siblings.end() ? nullptr : *(it + 1);
    case GW_HWNDPREV:
        return it == siblings.begin() ? nullptr : *(it - 1);
    default:
        return nullptr;
    }
}

HWND GetDlgItem(HWND parent, int id) {
    Store& s = ui_detail::store();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto p = ui_detail::find_locked(s, parent);
    if (!p)
        return nullptr;
    for (HWND h : p->children) {
        auto c = ui_detail::find_locked(s, h);
        if (c && c->id == id)
            return h;
    }
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
    Store& s = ui_detail::store();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto w = ui_detail::find_locked(s, hwnd);
    if (!w || !(w->style & WS_CHILD))
        return 0;
    return static_cast<int>(w->id);
}

BOOL IsChild(HWND parent, HWND hwnd) {
    return ui_detail::is_descendant(parent, hwnd) ? TRUE : FALSE;
}

namespace {

bool extra_slot_fits(const ui_detail::Window& w, int index) {
    return index >= 0 && static_cast<size_t>(index) <= w.extra.size() &&
           w.extra.size() - static_cast<size_t>(index) >= sizeof(LONG_PTR);
}

}  // namespace

LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
    Store& s = ui_detail::store();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto w = ui_detail::find_locked(s, hwnd);
    if (!w)
        return 0;
    LONG_PTR previous = 0;
    switch (index) {
    case GWLP_WNDPROC:
        if (value == 0)  // a window always has a procedure
            return 0;
        previous = reinterpret_cast<LONG_PTR>(w->proc);
        w->proc = reinterpret_cast<WNDPROC>(value);
        return previous;
    case GWLP_HINSTANCE:
        previous = reinterpret_cast<LONG_PTR>(w->instance);
        w->instance = reinterpret_cast<HINSTANCE>(value);
        return previous;
    case GWLP_HWNDPARENT:
        previous = reinterpret_cast<LONG_PTR>(w->owner);
        if (w->parent == nullptr && reinterpret_cast<HWND>(value) != hwnd)
            w->owner = reinterpret_cast<HWND>(value);
        return previous;
    case GWLP_ID:
        previous = w->id;
        w->id = value;
        return previous;
    case GWL_STYLE:
        previous = static_cast<LONG_PTR>(w->style);
        w->style = static_cast<DWORD>(value);
        return previous;
    case GWL_EXSTYLE:
        previous = static_cast<LONG_PTR>(w->ex_style);
        w->ex_style = static_cast<DWORD>(value);
        return previous;
    case GWLP_USERDATA:
        previous = w->user_data;
        w->user_data = value;
        return previous;
    default:
        if (!extra_slot_fits(*w, index))
            return 0;
        std::memcpy(&previous, w->extra.data() + index, sizeof previous);
        std::memcpy(w->extra.data() + index, &value, sizeof value);
        return previous;
    }
}

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) {
    Store& s = ui_detail::store();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto w = ui_detail::find_locked(s, hwnd);
    if (!w)
        return 0;
    switch (index) {
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
        return reinterpret_cast<LONG_PTR>(w->parent != nullptr ? w->parent : w->owner);
    case GWLP_ID:
        return w->id;
    case GWL_STYLE:
        return static_cast<LONG_PTR>(w->style);
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(w->ex_style);
    case GWLP_USERDATA:
        return w->user_data;
    default: {
        if (!extra_slot_fits(*w, index))
            return 0;
        LONG_PTR value = 0;
        std::memcpy(&value, w->extra.data() + index, sizeof value);
        return value;
    }
    }
}

HWND FindWindowA(LPCSTR className, LPCSTR title) {
    Store& s = ui_detail::store();
    std::lock_guard<std::mutex> lock(s.mutex);
    for (HWND h : s.top_level) {
        auto w = ui_detail::find_locked(s, h);
        if (!w)
            continue;
        if (className != nullptr) {
            const bool match =
                IS_INTRESOURCE(className)
                    ? w->window_class->atom ==
                          static_cast<ATOM>(reinterpret_cast<uintptr_t>(className))
                    : ui_detail::equal_ignoring_case(w->window_class->name, className);
            if (!match)
                continue;
        }
        if (title != nullptr && !ui_detail::equal_ignoring_case(w->title, title))
            continue;
        return h;
    }
    return nullptr;
}

HWND GetForegroundWindow() {
    Store& s = ui_detail::store();
    std::lock_guard<std::mutex> lock(s.mutex);
    for (HWND h : s.top_level) {
        auto w = ui_detail::find_locked(s, h);
        if (w && !w->destroying && (w->style & WS_VISIBLE))
            return h;
    }
    return nullptr;
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
    auto w = ui_detail::find_window(hwnd);
    if (!w)
        return 0;
    if (processId != nullptr)
        *processId = static_cast<DWORD>(::getpid());
    return w->thread;
}

}  // namespace platform
