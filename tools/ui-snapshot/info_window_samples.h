// The information window's samples for ui-snapshot: the magnifier full of a
// colour edge under the cursor, the colour readout in RGB and in HSL, the
// cursor position, the frame's size and angle, the image size and the free
// space.
#pragma once

#include <functional>

#include "platform/win/types.h"

// save writes one window's PNG under the given name and reports it.
bool save_info_window_samples(const std::function<bool(HWND, const char*)>& save);
