// The default window procedure: text and icon storage, closing, system
// commands and the messages whose default answer is not 0.
#include "platform/ui/window.h"

#include <algorithm>

#include "platform/ui/cursors.h"
#include "platform/ui/input.h"
#include "platform/ui/menu_tracker.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/non_client.h"
#include "platform/ui/paint.h"
#include "platform/ui/system_menu.h"
#include "platform/ui/ui_state.h"

namespace platform {

namespace {

LRESULT system_command(HWND hwnd, WPARAM command) {
    if (!menu_detail::system_command_allowed(hwnd, static_cast<UINT>(command)))
        return 0;  // greyed in the window's system menu
    switch (command & 0xFFF0) {  // the low four bits are the system's own
    case SC_KEYMENU:
        menu_detail::track_menu_bar(hwnd, POINT{0, 0}, true);
        return 0;
    case SC_CLOSE:
        return SendMessageA(hwnd, WM_CLOSE, 0, 0);
    case SC_MINIMIZE:
        ShowWindow(hwnd, SW_MINIMIZE);
        return 0;
    case SC_MAXIMIZE:
        ShowWindow(hwnd, SW_MAXIMIZE);
        return 0;
    case SC_RESTORE:
        ShowWindow(hwnd, SW_RESTORE);
        return 0;
    default:
        return 0;
    }
}

POINT screen_point(LPARAM lParam) {
    return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

}  // namespace

LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto w = ui_detail::find_window(hwnd);
    if (!w)
        return 0;
    switch (msg) {
    case WM_NCCREATE: {
        const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        if (cs != nullptr && cs->lpszName != nullptr) {
            std::lock_guard<std::mutex> lock(ui_detail::store().mutex);
            w->title = cs->lpszName;
        }
        return TRUE;
    }
    case WM_SETTEXT: {
        const char* text = reinterpret_cast<const char*>(lParam);
        std::lock_guard<std::mutex> lock(ui_detail::store().mutex);
        w->title = text != nullptr ? text : "";
        return TRUE;
    }
    case WM_GETTEXT: {
        std::lock_guard<std::mutex> lock(ui_detail::store().mutex);
        return ui_detail::copy_text(w->title, reinterpret_cast<char*>(lParam),
                                    static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFF)));
    }
    case WM_GETTEXTLENGTH: {
        std::lock_guard<std::mutex> lock(ui_detail::store().mutex);
        return static_cast<LRESULT>(w->title.size());
    }
    case WM_SETICON: {
        std::lock_guard<std::mutex> lock(ui_detail::store().mutex);
        HICON& slot = wParam == ICON_BIG ? w->icon_big : w->icon_small;
        const HICON previous = slot;
        slot = reinterpret_cast<HICON>(lParam);
        return reinterpret_cast<LRESULT>(previous);
    }
    case WM_GETICON: {
        std::lock_guard<std::mutex> lock(ui_detail::store().mutex);
        return reinterpret_cast<LRESULT>(wParam == ICON_BIG ? w->icon_big : w->icon_small);
    }
    case 0x0030: {  // WM_SETFONT: kept for the window's own drawing
        {
            std::lock_guard<std::mutex> lock(ui_detail::store().mutex);
            w->font = reinterpret_cast<void*>(wParam);
        }
        if (lParam != 0)
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    case 0x0031: {  // WM_GETFONT
        std::lock_guard<std::mutex> lock(ui_detail::store().mutex);
        return reinterpret_cast<LRESULT>(w->font);
    }
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SYSCOMMAND:
        return system_command(hwnd, wParam);
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        // F10 pressed, or Alt released, opens the menu bar of the window.
        if ((msg == WM_SYSKEYDOWN && wParam == VK_F10) || (msg == WM_SYSKEYUP && wParam == VK_MENU)) {
            const HWND root = ui_detail::root_of(hwnd);
            if (GetMenu(root) != nullptr)
                SendMessageA(root, WM_SYSCOMMAND, SC_KEYMENU, 0);
        }
        return 0;
    case WM_SETCURSOR: {
        // The parent chooses first; otherwise the class cursor is shown over
        // the client area.
        HWND parent = nullptr;
        HCURSOR cursor = nullptr;
        {
            std::lock_guard<std::mutex> lock(ui_detail::store().mutex);
            parent = w->parent;
            cursor = w->window_class->cursor;
        }
        if (parent != nullptr && SendMessageA(parent, WM_SETCURSOR, wParam, lParam))
            return TRUE;
        if (wait_cursor_active()) {  // a long task runs: the wait cursor stays
            RestoreWaitCursor();
            return TRUE;
        }
        if (LOWORD(lParam) == HTCLIENT && cursor != nullptr) {
            SetCursor(cursor);
            return TRUE;
        }
        // Frames, captions and scroll bars show the arrow.
        const int hit = static_cast<short>(LOWORD(lParam));
        if (hit != HTCLIENT && hit != HTNOWHERE && hit != HTERROR) {
            SetCursor(LoadCursorA(nullptr, IDC_ARROW));
            return TRUE;
        }
        return FALSE;
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE && !IsIconic(hwnd))
            SetFocus(hwnd);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        if (BeginPaint(hwnd, &ps) != nullptr)
            EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_NCHITTEST:
        return ui_detail::non_client_hit_test(hwnd, screen_point(lParam));
    case WM_NCPAINT:
        ui_detail::paint_non_client(hwnd);
        return 0;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
        // A press on the menu bar opens it, the second of a pair as well;
        // elsewhere it may hold a bar.
        if (wParam == HTMENU)
            menu_detail::track_menu_bar(hwnd, screen_point(lParam), false);
        else
            ui_detail::begin_scroll_tracking(hwnd, static_cast<int>(wParam), screen_point(lParam));
        return 0;
    case WM_NCMOUSEMOVE:
        ui_detail::track_scroll_move(hwnd, screen_point(lParam));
        return 0;
    case WM_NCLBUTTONUP:
        ui_detail::end_scroll_tracking(hwnd, screen_point(lParam));
        return 0;
    case WM_QUERYDRAGICON: {
        // What a minimised window shows while dragged: its own big icon,
        // else its class icon.
        std::lock_guard<std::mutex> lock(ui_detail::store().mutex);
        return reinterpret_cast<LRESULT>(w->icon_big != nullptr ? w->icon_big : w->window_class->icon);
    }
    case WM_ERASEBKGND: {
        // The class brush fills the invalid part; system colours come as
        // COLOR_* + 1.
        const HBRUSH brush = w->window_class->background;
        if (brush != nullptr && wParam != 0) {
            RECT client{};
            GetClientRect(hwnd, &client);
            FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
        }
        return 1;
    }
    default:
        return 0;
    }
}

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return proc != nullptr ? proc(hwnd, msg, wParam, lParam) : 0;
}

}  // namespace platform
