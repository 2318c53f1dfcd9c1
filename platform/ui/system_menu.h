// Private: what the default window procedure asks the system menu.
#pragma once

#include "platform/ui/menu.h"

namespace platform::menu_detail {

// False when the window's system menu holds the command greyed or
// disabled; a window that never asked for its system menu allows all.
bool system_command_allowed(HWND hwnd, UINT command);

}  // namespace platform::menu_detail
