// TrackPopupMenu and the menu bar's clicks and keys: the menu is worked in
// place by the loop of menu_tracker.cpp, or, when no driver and no person
// is there, answered by the responder. The choice goes to the owner as a
// posted WM_COMMAND unless it is returned.
#include "platform/ui/menu.h"

#include "platform/ui/menu_tracker.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/ui_state.h"
#include "platform/win/responder.h"

namespace platform {

namespace {

UINT ask_responder(HMENU menu, HWND owner, POINT at) {
    Request request;
    request.kind = responder_kind::kPopupMenu;
    request.text = menu_detail::describe(menu);
    request.owner = owner;
    request.detail = std::to_string(at.x) + "," + std::to_string(at.y);
    request.default_answer = 0;
    const int answer = responder_request(request);
    return answer > 0 && menu_detail::command_enabled(menu, static_cast<UINT>(answer)) ? static_cast<UINT>(answer)
                                                                                        : 0;
}

// The popup of the bar title under a screen point; the bar itself when the
// point is on no title that opens one.
HMENU popup_under(HWND frame, HMENU bar, POINT screen) {
    for (int i = 0; i < GetMenuItemCount(bar); ++i) {
        RECT r{};
        if (GetMenuItemRect(frame, bar, static_cast<UINT>(i), &r) && screen.x >= r.left && screen.x < r.right &&
            screen.y >= r.top && screen.y < r.bottom)
            return GetSubMenu(bar, i) != nullptr ? GetSubMenu(bar, i) : bar;
    }
    return bar;
}

}  // namespace

namespace menu_detail {

void track_menu_bar(HWND hwnd, POINT screen, bool keyboard) {
    const HWND frame = ui_detail::root_of(hwnd);
    const HMENU menu = GetMenu(frame);
    if (menu == nullptr || tracking() || GetMenuItemCount(menu) <= 0)
        return;
    SendMessageA(frame, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
    // The responder sees the popup under the click, or the whole bar when
    // the keyboard opened it.
    const UINT chosen = worked_in_place() ? track_bar(frame, screen, keyboard)
                                          : ask_responder(keyboard ? menu : popup_under(frame, menu, screen), frame,
                                                          screen);
    if (chosen != 0 && IsWindow(frame))
        PostMessageA(frame, WM_COMMAND, MAKELONG(chosen, 0), 0);
}

}  // namespace menu_detail

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
    if (!IsMenu(menu) || !IsWindow(owner) || menu_detail::tracking() || GetMenuItemCount(menu) <= 0)
        return FALSE;
    SendMessageA(owner, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
    UINT chosen = 0;
    if (menu_detail::worked_in_place()) {
        chosen = menu_detail::track_popup(owner, flags, menu, POINT{x, y});
    } else {
        SendMessageA(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
        chosen = ask_responder(menu, owner, POINT{x, y});
    }
    if (flags & TPM_RETURNCMD)
        return static_cast<BOOL>(chosen);
    if (chosen != 0 && !(flags & TPM_NONOTIFY) && IsWindow(owner))
        PostMessageA(owner, WM_COMMAND, MAKELONG(chosen, 0), 0);
    return TRUE;
}

BOOL EndMenu() {
    return menu_detail::cancel_tracking() ? TRUE : FALSE;
}

std::vector<HWND> open_popup_windows() {
    return menu_detail::tracked_popups();
}

HMENU popup_window_menu(HWND popup) {
    return menu_detail::tracked_menu_of(popup);
}

}  // namespace platform
