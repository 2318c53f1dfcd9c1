// The sharing program's icon (resource 128): the tray shows it, and the
// settings dialog carries it in its caption and when minimised.
#pragma once

#include "platform/win/types.h"

namespace netshare {

inline constexpr UINT kProgramIconId = 128;

// Makes the icon loadable on first use; the same handle every time.
HICON program_icon();

}  // namespace netshare
