// The separation mode's status windows for ui-snapshot: starting the
// separation program, and waiting for its result.
#pragma once

#include <functional>

#include "platform/win/types.h"

// save writes one window's PNG under the given name and reports it.
bool save_separation_samples(const std::function<bool(HWND, const char*)>& save);
