// What the sharing program's windows reach of the program's lasting parts:
// the arrays and flags shared with the server, the file store, the tray's
// exit-allowed flag and the server's progress figures. The tray frame fills
// it once; the windows keep it for the program's life.
#pragma once

#include <atomic>
#include <functional>
#include <optional>

#include "netshare/module_selection.h"
#include "netshare/nud_store.h"
#include "netshare/progress_display.h"
#include "netshare/shared_state.h"

namespace netshare {

struct UiLinks {
    SharedState* state = nullptr;
    CNudStore* store = nullptr;
    // Set while the tray menu may offer Exit; the settings dialog clears it
    // while it is open.
    std::atomic<bool>* exit_allowed = nullptr;
    // The maker's USB scanner that reports itself as IEEE-1394, for the
    // module the General page opens.
    UsbAs1394Ids module_ids{};
    // The server's progress texts with the given show flag; none once the
    // server is gone.
    std::function<std::optional<ProgressTexts>(bool show)> progress;
};

}  // namespace netshare
