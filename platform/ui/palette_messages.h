// Palette messages on a palette screen: a window that realises a
// foreground palette that changes the screen's colours makes every
// top-level window hear WM_PALETTECHANGED, and a window being activated
// hears WM_QUERYNEWPALETTE first. Off the palette screen nothing is sent.
#pragma once

#include <vector>

#include "platform/win/types.h"

namespace platform::ui_detail {

// A window DC of hwnd realised entries in the foreground.
void palette_realized(HWND hwnd, const std::vector<PALETTEENTRY>& entries);
// top is becoming the active window.
void query_new_palette(HWND top);
// Test helper: the screen forgets the colours last realised.
void reset_screen_palette();

}  // namespace platform::ui_detail
