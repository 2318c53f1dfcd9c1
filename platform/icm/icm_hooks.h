// Test hooks of the colour-management layer: a fake engine in place of
// Little CMS's pixel work, injected failures, and a record of every chain a
// transform was made for, with the profiles still open.
#pragma once

#include <string>
#include <vector>

#include "platform/icm/icm.h"

namespace platform {

enum class IcmEngine {
    LittleCms,
    Identity,       // copies the samples (3-byte formats only)
    SwapChannels,   // writes R and B exchanged
    Failing,        // every translation fails
};

struct IcmFaults {
    bool open = false;
    bool create = false;
    bool translate = false;
    bool delete_transform = false;  // the delete happens but reports failure
    bool close_profile = false;     // likewise
};

struct IcmChain {
    std::vector<std::string> profiles;  // file names, in chain order
    std::vector<DWORD> intents;
    DWORD flags = 0;
};

void set_icm_engine(IcmEngine engine);
void set_icm_faults(const IcmFaults& faults);
// Clears the faults, the engine choice and the records.
void reset_icm_for_tests();

std::vector<IcmChain> icm_chains();
// The Little CMS flags of the last format pair built.
unsigned icm_last_lcms_flags();
int icm_open_profiles();
int icm_open_transforms();

}  // namespace platform
