// The scanner control panel's samples for ui-snapshot: the panel in each of
// its three operator modes, and in Full Control with a line-art job.
#pragma once

#include <functional>

#include "platform/win/types.h"

// save writes one window's PNG under the given name and reports it.
bool save_panel_samples(const std::function<bool(HWND, const char*)>& save);
