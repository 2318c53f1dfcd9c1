// The preview frame window's samples for ui-snapshot: the whole window over
// the chart with three frames, a tool pressed and Proof disabled, its
// output-size panel once in percent and once in inches.
#pragma once

#include <functional>

#include "platform/win/types.h"

// save writes one window's PNG under the given name and reports it.
bool save_preview_frame_samples(const std::function<bool(HWND, const char*)>& save);
