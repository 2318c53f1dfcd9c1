// The two preview dialogs for ui-snapshot, each shot from inside its own
// modal loop after a user's typing: the preview resolution with its bar,
// and a custom preview size in millimetres.
#pragma once

#include <functional>

#include "platform/win/types.h"

bool save_preview_dialog_samples(const std::function<bool(HWND, const char*)>& save);
