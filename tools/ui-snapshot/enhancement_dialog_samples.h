// The whole enhancement dialog for ui-snapshot, run modally over the
// simulated chart as the control window runs it: a colour job on each of
// its five pages and a grey job on levels.
#pragma once

#include <functional>

#include "platform/win/types.h"

bool save_enhancement_dialog_samples(const std::function<bool(HWND, const char*)>& save);
