// The enhancement dialog's tone pages for ui-snapshot: the levels page of a
// grey job, the colour-balance page, and the histogram dialog during a range
// drag, each over a smooth two-hump histogram.
#pragma once

#include <functional>

#include "platform/win/types.h"

// save writes one window's PNG under the given name and reports it.
bool save_tone_samples(const std::function<bool(HWND, const char*)>& save);
