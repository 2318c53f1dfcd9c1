// Whether a presenter shows the top-level windows on a display. Without one
// the window layer is headless: windows exist, paint and take injected
// input, but no person sees them.
#pragma once

namespace platform {

bool presenter_running();
// Called by the presenter when it attaches to a display and when it leaves.
void set_presenter_running(bool running);

// The presenter library is loaded the first time a thread of the layer
// waits or peeks for messages, when DISPLAY names a display and
// VENTORA_HEADLESS_WINDOWS does not ask for headless windows. These start
// it at once, and stop it (the windows go on headless).
bool start_presenter();
void stop_presenter();

}  // namespace platform
