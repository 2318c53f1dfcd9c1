// The sharing program with its windows: the hidden tray frame on this
// thread, its message loop until Exit (from the tray, or a stop signal,
// which takes the same path), and nothing saved on the way out.
#pragma once

#include <signal.h>

#include "netshare/netshare_service.h"

namespace netshare {

// Runs until Exit; the caller then stops the service's threads. The stop
// signals are blocked in every thread and are waited for here.
int run_windows(NetShareService& service, const sigset_t& stop_signals);

// Whether the display DISPLAY names answers: the window layer's presenter
// connects to it now (and then shows the windows there). False with no
// display, with the headless setting, or when the connection fails.
bool display_answers();

}  // namespace netshare
