// The list controls' samples for ui-snapshot: a list box, a combo box with
// its list dropped and a report list view with an image list.
#pragma once

#include <functional>
#include <string>

#include "platform/win/types.h"

// save writes one window's PNG under the given name and reports it; the
// dropped combo is written from the screen, the list over its dialog.
bool save_list_samples(const std::string& folder, const std::function<bool(HWND, const char*)>& save);
