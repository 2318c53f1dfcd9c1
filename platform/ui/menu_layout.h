// Private: how menu items are measured and drawn, in popups and on bars.
// Owner-drawn items are measured with WM_MEASUREITEM and drawn with
// WM_DRAWITEM by the menu's owner; the others in the classic look.
#pragma once

#include <vector>

#include "platform/ui/gdi.h"
#include "platform/ui/menu_detail.h"

namespace platform::menu_detail {

// The popup's frame around its items, on every side.
inline constexpr int kPopupFrame = 3;
// The height of a menu bar row.
inline constexpr int kBarHeight = 19;

// The menu font, made once for the process.
HFONT menu_font();

struct Layout {
    SIZE size{0, 0};           // the whole popup, or the bar row
    std::vector<RECT> rects;   // one per item: popup client or bar-row coordinates
};

// Popup: items stacked inside the frame, all as wide as the widest.
Layout layout_popup(HWND owner, HMENU menu);
// Bar: items side by side from the left of a row width pixels wide.
Layout layout_bar(HWND owner, HMENU menu, int width);

// Draws every item of menu at its rectangle; selected is the highlighted
// position (-1 for none). A popup also gets its frame.
void paint_popup(HWND owner, HMENU menu, HDC dc, const Layout& layout, int selected);
void paint_bar(HWND owner, HMENU menu, HDC dc, const Layout& layout, const POINT& origin, int selected);

}  // namespace platform::menu_detail
