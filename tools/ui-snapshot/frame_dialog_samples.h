// The numeric frame dialog for ui-snapshot, shot from inside its own modal
// loop after the user turned its dial with the mouse.
#pragma once

#include <functional>

#include "platform/win/types.h"

bool save_frame_dialog_samples(const std::function<bool(HWND, const char*)>& save);
