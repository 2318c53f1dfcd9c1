// The enhancement dialog's curves, hue/saturation/lightness and neutralise
// pages for ui-snapshot, each in a frame of its own with a colour job's
// values: a shaped red curve, a warm adjustment and a picked cast.
#pragma once

#include <functional>

#include "platform/win/types.h"

bool save_enhancement_page_samples(const std::function<bool(HWND, const char*)>& save);
