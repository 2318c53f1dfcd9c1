// The profile library's index: the profiles of the colour folder by device
// class, each class in file-name order, as its last search found them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "source/jobs/icc/icc_profile.h"

namespace icc_profiles {

// The number of profiles of the class now listed; -1 for a class that is
// none of scanner, monitor, printer and colour space.
int search(uint32_t device_class);
// The profile of a kind (0 scanner, 1 monitor, 2 printer, 4 colour space)
// and index from the last search of its class, or null.
const CIccProfile* profile(uint32_t kind, uint32_t index);

}  // namespace icc_profiles
