// A sample dialog for the snapshots: a view of a large drawing in a
// sunken child window with both of its own scroll bars, scrolled part way.
#pragma once

#include "platform/win/types.h"

// The dialog, shown; the caller destroys it. Null if it could not be made.
HWND make_scroll_view_sample();
