// The popup menu buttons' samples for ui-snapshot: a value button plain,
// under the pointer, disabled and with a value too long for it, a title
// button, and the menus two buttons open, prepared for the job.
#pragma once

#include <functional>

#include "platform/win/types.h"

// save writes one window's PNG under the given name and reports it.
bool save_popup_button_samples(const std::function<bool(HWND, const char*)>& save);
