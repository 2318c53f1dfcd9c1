// The scan-setting dialogs for ui-snapshot: the unsharp mask dialog with a
// custom strength, the custom resolution and descreen dialogs with a value
// typed and corrected, and the rotation and flip dialog over a frame of the
// simulator's chart, one cell chosen.
#pragma once

#include <functional>

#include "platform/win/types.h"

// save writes one window's PNG under the given name and reports it.
bool save_scan_setting_samples(const std::function<bool(HWND, const char*)>& save);
