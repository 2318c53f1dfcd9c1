// The chooser's two pages for ui-snapshot: the scanners found, and the
// log-in with its password masked.
#pragma once

#include <functional>

#include "platform/win/types.h"

bool save_chooser_samples(const std::function<bool(HWND, const char*)>& save);
