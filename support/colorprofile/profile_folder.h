// Where the system keeps its ICC profiles: the platform kind from the
// version the system reports, then the registry store's "Default Path" or
// kpcms.ini's "DefaultPath" as the kind asks. The colour-profile module and
// the profile library both search the folder this gives.
#pragma once

#include <string>

namespace colorprofile {

// 1 NT, 2 Windows 9x, 3 Win32s and the like.
int platform_kind();
// The folder, as read (Windows form, no trailing separator added).
std::string profile_folder();
// The folder followed by "\*.icm", which also finds ".icc" in any case.
std::string profile_pattern();

}  // namespace colorprofile
