// Private: what the menu tree shows the popup window, the menu bar and the
// system menu. Every function takes the menu lock itself; none calls into
// the window store while holding it, so window code may ask about menus
// under the store lock.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/menu.h"

namespace platform::menu_detail {

struct Item {
    UINT flags = 0;  // MF_SEPARATOR, MF_POPUP, MF_CHECKED, MF_GRAYED, MF_DISABLED, MF_OWNERDRAW, ...
    UINT id = 0;     // the command; 0 for separators and popups
    std::string text;
    ULONG_PTR data = 0;
    HMENU submenu = nullptr;

    bool separator() const { return (flags & MF_SEPARATOR) != 0; }
    bool popup() const { return (flags & MF_POPUP) != 0 && submenu != nullptr; }
    bool owner_drawn() const { return (flags & MF_OWNERDRAW) != 0; }
    bool inactive() const { return (flags & (MF_GRAYED | MF_DISABLED)) != 0; }
};

// A copy of the menu's items; empty for a bad handle.
std::vector<Item> items_of(HMENU menu);
// Whether the command is an enabled item of menu or of one of its submenus.
bool command_enabled(HMENU menu, UINT command);
// The item texts, one per line, submenus indented by two blanks; an
// owner-drawn item without text shows as "#<id>".
std::string describe(HMENU menu);

// Text without its first '&'; "&&" stays one '&'. The part after a tab is
// the key hint, shown right-aligned.
std::string visible_text(const std::string& text, std::string* key_hint = nullptr);
// The lower-case mnemonic letter after the first single '&'; 0 for none.
char mnemonic(const std::string& text);

}  // namespace platform::menu_detail
