// The layer's shared state: one Little CMS context whose errors go to the
// debug sink, the hooks, and the counts the tests read.
#pragma once

#include <lcms2.h>

#include <mutex>

#include "platform/icm/icm_hooks.h"

namespace platform::icm {

struct State {
    std::mutex mutex;
    IcmEngine engine = IcmEngine::LittleCms;
    IcmFaults faults;
    std::vector<IcmChain> chains;
    unsigned last_flags = 0;
    int profiles = 0;
    int transforms = 0;
};

State& state();
cmsContext context();

}  // namespace platform::icm
