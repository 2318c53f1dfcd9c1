// Private: the menu loop. One tracker at a time per thread works the levels
// of an open menu (the bar of a frame, then each popup window below it),
// takes the mouse and the keys while it runs, and ends with the chosen
// command or none.
#pragma once

#include <vector>

#include "platform/ui/menu_layout.h"

namespace platform::menu_detail {

// Whether a point (screen coordinates) lies on the menu bar of hwnd, a
// top-level window with a menu.
bool menu_bar_contains(HWND hwnd, POINT screen);
// The bar row of a top-level window with a menu: its rectangle in window
// coordinates (empty without a menu).
RECT menu_bar_row(HWND hwnd);
// Draws the bar of hwnd with the item at selected highlighted (-1: none).
void draw_menu_bar(HWND hwnd, int selected);

// Works the menu bar of hwnd's top-level window, from a click at a screen
// point or, with keyboard, from the first item. The chosen command is
// posted to the window as WM_COMMAND.
void track_menu_bar(HWND hwnd, POINT screen, bool keyboard);

// While a menu is tracked on the calling thread, the window that keys go
// to (the menu takes them wherever they are aimed); null otherwise.
HWND menu_key_target();

// The item rectangle, screen coordinates, of menu in a popup open now.
bool open_item_rect(HMENU menu, UINT position, RECT* out);

// Whether an open menu is worked in place, by a driver or by a person at
// a display, rather than answered by the responder.
bool worked_in_place();
// Runs the loop for a popup shown at a screen point, or for the bar of a
// frame from a click at a screen point or from the keyboard. Each returns
// the chosen command, 0 for none (also when a menu is open already).
UINT track_popup(HWND owner, UINT flags, HMENU menu, POINT at);
UINT track_bar(HWND frame, POINT at, bool keyboard);
// About the menu open on the calling thread.
bool tracking();
bool cancel_tracking();  // false when none is open
std::vector<HWND> tracked_popups();
HMENU tracked_menu_of(HWND popup);

}  // namespace platform::menu_detail
