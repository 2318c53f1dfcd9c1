// Size limits: what a window's WM_GETMINMAXINFO allows a resize or a
// maximise. window_geometry.cpp and window_state.cpp apply them.
#pragma once

#include "platform/ui/window.h"

namespace platform::ui_detail {

// The window's answer to WM_GETMINMAXINFO, asked with the defaults (the
// screen for a maximise, no minimum and SM_C?MAXTRACK for resizes).
MINMAXINFO size_limits(HWND hwnd);
// rect with its size kept inside the track sizes (its top-left stays) for
// windows a user could resize: a sizing frame, or a top-level window that
// is neither popup nor child. Others, and a rect of the window's present
// size, come back unchanged without asking.
RECT limit_size(HWND hwnd, const RECT& rect);
// Where a maximised top-level window goes.
RECT maximised_placement(HWND hwnd);

}  // namespace platform::ui_detail
