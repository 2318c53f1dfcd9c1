// Menus: an in-memory tree of items (text, id, state, item data, submenu)
// behind menu handles; menu resources; menu bars on top-level windows; the
// system menu; and TrackPopupMenu, which shows a popup window and runs its
// own loop until an item is chosen or the menu is dismissed. The flags and
// messages keep their Win32 values, because tables and callers use them as
// data. The popup window is in popup_menu.cpp, the bar in menu_bar.cpp.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/messages.h"
#include "platform/ui/resources.h"
#include "platform/win/types.h"

// Item flags (AppendMenu, InsertMenu, ModifyMenu, GetMenuState).
#define MF_INSERT 0x00000000L
#define MF_CHANGE 0x00000080L
#define MF_APPEND 0x00000100L
#define MF_DELETE 0x00000200L
#define MF_REMOVE 0x00001000L
#define MF_BYCOMMAND 0x00000000L
#define MF_BYPOSITION 0x00000400L
#define MF_SEPARATOR 0x00000800L
#define MF_ENABLED 0x00000000L
#define MF_GRAYED 0x00000001L
#define MF_DISABLED 0x00000002L
#define MF_UNCHECKED 0x00000000L
#define MF_CHECKED 0x00000008L
#define MF_STRING 0x00000000L
#define MF_BITMAP 0x00000004L
#define MF_OWNERDRAW 0x00000100L
#define MF_POPUP 0x00000010L
#define MF_MENUBARBREAK 0x00000020L
#define MF_MENUBREAK 0x00000040L
#define MF_HILITE 0x00000080L
#define MF_DEFAULT 0x00001000L
#define MF_END 0x00000080L  // last item of a level in a menu resource

// TrackPopupMenu flags.
#define TPM_LEFTBUTTON 0x0000L
#define TPM_RIGHTBUTTON 0x0002L
#define TPM_LEFTALIGN 0x0000L
#define TPM_CENTERALIGN 0x0004L
#define TPM_RIGHTALIGN 0x0008L
#define TPM_TOPALIGN 0x0000L
#define TPM_VCENTERALIGN 0x0010L
#define TPM_BOTTOMALIGN 0x0020L
#define TPM_NONOTIFY 0x0080L
#define TPM_RETURNCMD 0x0100L

// Messages of the menu loop and the keys that start it (the non-client
// mouse and WM_MEASUREITEM are in messages.h).
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_INITMENU 0x0116
#define WM_INITMENUPOPUP 0x0117
#define WM_MENUSELECT 0x011F
#define WM_ENTERMENULOOP 0x0211
#define WM_EXITMENULOOP 0x0212
#define VK_F10 0x79
#define HTMENU 5
#define SC_KEYMENU 0xF100
#define ODT_MENU 1

// The popup menu window class.
#define MENU_POPUP_CLASS "#32768"

namespace platform {

HMENU CreateMenu();       // a menu bar
HMENU CreatePopupMenu();  // a drop-down or shortcut menu
// Destroys the menu and its submenus; the handle dies.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
// The module's RT_MENU resource (falling back to the built-in ones). Each
// call makes a new menu that the caller destroys.
HMENU LoadMenuA(HINSTANCE module, LPCSTR name);
// Builds a menu from MENUITEMTEMPLATE bytes (header, then the items).
HMENU LoadMenuIndirectA(const void* menu_template);

// MF_STRING: item is the text; MF_OWNERDRAW: item is the item data;
// MF_SEPARATOR: item is ignored. MF_POPUP: id is the submenu's handle,
// which the menu then owns.
BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id, LPCSTR item);
// Inserts before the item named by position (MF_BYPOSITION; -1 appends)
// or by command.
BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR item);
// Replaces the item in place: id, text or data, and state as flags give.
BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR item);
// DeleteMenu destroys a submenu it takes out; RemoveMenu only detaches it.
// By command, submenus are searched too.
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
// The previous check state (MF_CHECKED or MF_UNCHECKED); -1 when missing.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
// The previous state (MF_ENABLED, MF_GRAYED, MF_DISABLED); -1 when missing.
BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags);
// The item's flags; for a popup the item count in the high byte. -1 when
// there is no such item.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
HMENU GetSubMenu(HMENU menu, int position);
int GetMenuItemCount(HMENU menu);  // -1 for a bad handle
// The command of the item; -1 for a popup item or a missing position.
UINT GetMenuItemID(HMENU menu, int position);
// Copies at most size - 1 characters and a NUL; returns the count. A null
// buffer returns the length.
int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags);
// The data given with MF_OWNERDRAW (or set by set_menu_item_data); 0 when
// missing.
ULONG_PTR menu_item_data(HMENU menu, UINT item, UINT flags);
BOOL set_menu_item_data(HMENU menu, UINT item, UINT flags, ULONG_PTR data);

// Menu bars of top-level windows: a window with a menu has a bar row above
// its client area. SetMenu does not destroy the previous menu; destroying
// the window destroys the menu it has then.
BOOL SetMenu(HWND hwnd, HMENU menu);
HMENU GetMenu(HWND hwnd);
BOOL DrawMenuBar(HWND hwnd);
// The item's rectangle in screen coordinates: on the window's menu bar, or
// in a popup of menu that is open now.
BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT position, RECT* out);

// The window's system menu: Restore, Move, Size, Minimize, Maximize, a
// separator and Close, with the SC_* commands. revert = TRUE puts the
// standard menu back and returns null. A greyed Close refuses SC_CLOSE.
HMENU GetSystemMenu(HWND hwnd, BOOL revert);

// Shows menu at (x, y) in screen coordinates and runs a loop until an item
// is chosen, Escape closes it, or a click lands outside it. Owner-drawn
// items are measured (WM_MEASUREITEM) and drawn (WM_DRAWITEM) by owner.
// The chosen command is posted to owner as WM_COMMAND (and TRUE returned),
// or, with TPM_RETURNCMD, returned (0 for none). In a run that no person
// watches and no driver works, the responder answers (kind "PopupMenu":
// the item texts one per line; the answer is the command, 0 for none).
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                    const RECT* ignored);
// Closes the menu that is being tracked, choosing nothing.
BOOL EndMenu();

namespace responder_kind {
inline constexpr char kPopupMenu[] = "PopupMenu";
}

// Test and tool side: a driver works an open menu in place of a person.
// It runs inside the menu loop whenever the loop has nothing left to do,
// given the newest popup window, and may inject input, read pixels or call
// EndMenu; it returns false when it has nothing more to do, which closes
// the menu choosing nothing. Set on a thread, it drives that thread's menus.
using MenuDriver = std::function<bool(HWND popup)>;
void set_menu_driver(MenuDriver driver);  // an empty driver removes it
// The popup windows of the menu being tracked on the calling thread, the
// first level first; empty when no menu is open.
std::vector<HWND> open_popup_windows();
// The menu a popup window shows.
HMENU popup_window_menu(HWND popup);

}  // namespace platform
