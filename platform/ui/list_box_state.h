// What the list controls share. A combo box's items live in the list box
// that drops from it (class ComboLBox), which reports the user's choice back
// to its combo: see list_box_control.cpp and combo_box_control.cpp.
#pragma once

#include <string>

#include "platform/ui/gdi.h"
#include "platform/win/types.h"

namespace platform::ui_detail {

// Makes list the dropped list of combo: it then draws a frame, follows the
// pointer, sends nothing to a parent and reports through combo_list_ended.
void bind_combo_list(HWND list, HWND combo);
// The dropped list ends: chosen is true for a pick (click or Return), false
// for Escape or a press outside the list.
void combo_list_ended(HWND combo, bool chosen);

// The height of one line of the control's font, the default item height.
int default_item_height(HWND control);
// The text of an item as drawn: single line, vertically centred, 2 px in.
void draw_item_text(HDC dc, const std::string& text, const RECT& rect, UINT align);
// The top line a WM_VSCROLL request asks of a list of count lines showing
// page of them from top; the caller keeps the last page full.
int scrolled_top(WPARAM request, int top, int page, int count);
// Orders texts as the sorted lists and searches do: ignoring case.
int compare_ignoring_case(const std::string& a, const std::string& b);

}  // namespace platform::ui_detail
