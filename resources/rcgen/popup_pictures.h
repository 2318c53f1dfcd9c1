// The popup menu buttons' own pictures on the transparent grey 0xC0C0C0:
// the arrow of a button, plain and under the pointer, and the check mark
// of a chosen menu item.
#pragma once

#include <cstdint>

namespace rcgen {

inline constexpr int kPopupArrowSize = 16;
inline constexpr int kPopupCheckSize = 13;

// 0x00RRGGBB of pixel (x, y) of a w x h picture.
uint32_t popup_arrow(int x, int y, int w, int h);
uint32_t popup_arrow_hover(int x, int y, int w, int h);
uint32_t popup_check(int x, int y, int w, int h);

}  // namespace rcgen
