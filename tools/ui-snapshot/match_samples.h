// VentoraMatch's sample for ui-snapshot: the printer-profile menu that the
// panel's printer-profile button opens, over output-profile menus shaped
// as the profile search builds them.
#pragma once

#include <functional>

#include "platform/win/types.h"

// save writes one window's PNG under the given name and reports it.
bool save_match_samples(const std::function<bool(HWND, const char*)>& save);
