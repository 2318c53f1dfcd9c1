// How the engine finds and loads every library it uses: by file name, from
// the system folder only, through the loader's name rules. A name with a
// folder part is refused rather than looked for elsewhere.
#pragma once

#include <string>

#include "platform/win/types.h"

namespace engine {

// True when the system folder holds the library the loader would take for
// name. False for a name the loader refuses (a separator, "..", a wildcard).
bool system_library_exists(const std::string& name);

// The loaded library, or null.
HMODULE load_system_library(const std::string& name);

// The system folder with its trailing separator.
std::string system_folder();

}  // namespace engine
