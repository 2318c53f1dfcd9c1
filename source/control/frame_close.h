// Closing the preview frame, the data source's main window, is the Exit
// command: the source asks its host to close it (MSG_CLOSEDSREQ), and the
// windows go when the host disables the source.
#pragma once

#include "platform/win/types.h"

namespace control {

// Installs the close behaviour on the frame, on the frame's thread.
void close_frame_asks_host(HWND frame);

}  // namespace control
