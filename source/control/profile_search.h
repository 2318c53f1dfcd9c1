// Turns a chosen profile back into its file: the scanner's profile by the
// texts it contains, an output profile by equal texts and colour space, with
// fixed file names for the generic cases. Only "*.icm" names are searched,
// every candidate is read whole, nothing is kept between calls.
#pragma once

#include <string>

#include "source/twain/common/profile_info.h"

namespace profile_search {

// The system's colour folder, ending in a separator.
std::string colour_folder();

// The first scanner profile whose model and description texts lie within
// the chosen ones; empty when none does.
std::string find_scanner_profile(const CProfileInfo& chosen);

// The output profile for a job scanning in scan_mode: a fixed name for CIE
// Lab jobs and the generic devices, else the first printer profile of the
// chosen colour space whose three texts equal the chosen ones; empty when
// none does. A fixed name is given whether or not its file exists.
std::string find_output_profile(const CProfileInfo& chosen, int scan_mode);

}  // namespace profile_search
