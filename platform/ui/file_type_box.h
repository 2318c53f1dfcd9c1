// Private: the file dialog's list of file types (cmb1). It is the layer's
// "ComboBox" when that class exists, else this small stand-in that keeps a
// list of texts and one selection, shows the selected text in a sunken
// field with a drop arrow, and steps through the list by Up and Down or a
// click, telling its parent CBN_SELCHANGE as a drop-down list does.
#pragma once

#include "platform/win/types.h"

namespace platform::ui_detail {

// The type list as a child of parent, at the rectangle, with the id.
HWND create_file_type_box(HWND parent, int id, const RECT& rect);

// The combo box messages both kinds answer.
inline constexpr UINT kCbAddString = 0x0143;
inline constexpr UINT kCbGetCount = 0x0146;
inline constexpr UINT kCbGetCurSel = 0x0147;
inline constexpr UINT kCbGetLbText = 0x0148;
inline constexpr UINT kCbGetLbTextLen = 0x0149;
inline constexpr UINT kCbSetCurSel = 0x014E;
inline constexpr WORD kCbnSelChange = 1;
inline constexpr LRESULT kCbErr = -1;

}  // namespace platform::ui_detail
