// System menus: one per window that asked for it, made on first use with
// the standard commands. A greyed or disabled item refuses its command, so
// a window whose Close is greyed cannot be closed through WM_SYSCOMMAND.
#include "platform/ui/system_menu.h"

#include <map>
#include <mutex>

#include "platform/ui/window.h"

namespace platform {

namespace {

struct SystemMenus {
    std::mutex mutex;
    std::map<HWND, HMENU> menus;
};

SystemMenus& system_menus() {
    static SystemMenus* s = new SystemMenus;
    return *s;
}

HMENU standard_menu() {
    HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING, SC_RESTORE, "&Restore");
    AppendMenuA(menu, MF_STRING, SC_MOVE, "&Move");
    AppendMenuA(menu, MF_STRING, SC_SIZE, "&Size");
    AppendMenuA(menu, MF_STRING, SC_MINIMIZE, "Mi&nimize");
    AppendMenuA(menu, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
    return menu;
}

// Under the lock: menus of windows that are gone are destroyed.
void drop_dead_locked(SystemMenus& s) {
    for (auto it = s.menus.begin(); it != s.menus.end();) {
        if (IsWindow(it->first)) {
            ++it;
            continue;
        }
        DestroyMenu(it->second);
        it = s.menus.erase(it);
    }
}

}  // namespace

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
    if (!IsWindow(hwnd))
        return nullptr;
    SystemMenus& s = system_menus();
    std::lock_guard<std::mutex> lock(s.mutex);
    drop_dead_locked(s);
    auto it = s.menus.find(hwnd);
    if (revert) {
        if (it != s.menus.end()) {
            DestroyMenu(it->second);
            s.menus.erase(it);
        }
        return nullptr;
    }
    if (it != s.menus.end())
        return it->second;
    return s.menus[hwnd] = standard_menu();
}

namespace menu_detail {

bool system_command_allowed(HWND hwnd, UINT command) {
    HMENU menu = nullptr;
    {
        SystemMenus& s = system_menus();
        std::lock_guard<std::mutex> lock(s.mutex);
        auto it = s.menus.find(hwnd);
        if (it == s.menus.end())
            return true;  // the standard menu refuses nothing
        menu = it->second;
    }
    const UINT state = GetMenuState(menu, command & 0xFFF0, MF_BYCOMMAND);
    return state == static_cast<UINT>(-1) || !(state & (MF_GRAYED | MF_DISABLED));
}

}  // namespace menu_detail

}  // namespace platform
