// What every settings page is handed by the dialog that hosts it: the state
// it edits under the shared lock, and the call that enables the dialog's
// Apply button once the page has changed something.
#pragma once

#include <functional>

#include "netshare/shared_state.h"

namespace netshare {

using ApplyEnabler = std::function<void()>;

// Runs enabler when there is one.
inline void enable_apply(const ApplyEnabler& enabler) {
    if (enabler)
        enabler();
}

}  // namespace netshare
