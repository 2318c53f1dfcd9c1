// Whether a presenter shows the top-level windows on a display. Without one
// the window layer is headless: windows exist, paint and take injected
// input, but no person sees them.
#pragma once

namespace platform {

bool presenter_running();
// Called by the presenter when it attaches to a display and when it leaves.
void set_presenter_running(bool running);

}  // namespace platform
