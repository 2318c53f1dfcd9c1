// The real engine's libraries and module tables, copied from the built
// system folder into a test's own, so that each library finds the system
// folder where it lies.
#pragma once

#include <dirent.h>

#include <string>

#include "platform/win/temp_system_folder.h"

namespace twain_test {

// False, with the name of the first file that would not copy, on failure.
inline bool copy_real_engine_files(platform::TempSystemFolder& folder, std::string* failed) {
    DIR* system = ::opendir(VENTORA_SYSTEM_DIR);
    if (system == nullptr) {
        *failed = VENTORA_SYSTEM_DIR;
        return false;
    }
    bool copied = true;
    while (const dirent* entry = ::readdir(system)) {
        const std::string name = entry->d_name;
        const bool library = name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0;
        if (!library && name != "NeloModules.ini" && name != "NeloFilmType.ini")
            continue;
        if (!folder.copy_in(std::string(VENTORA_SYSTEM_DIR) + name, name)) {
            *failed = name;
            copied = false;
            break;
        }
    }
    ::closedir(system);
    return copied;
}

}  // namespace twain_test
