// The sharing program's windows for ui-snapshot: the main window with a
// transfer at 40 % on a busy row and Share all on, the settings dialog with
// its tabs restricted to Manage, and the Manage page's error box.
#pragma once

#include <functional>
#include <string>

#include "platform/win/types.h"

// save writes one window's PNG under the given name and reports it.
bool save_sharing_window_samples(const std::function<bool(HWND, const char*)>& save);
