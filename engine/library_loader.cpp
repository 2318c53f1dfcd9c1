// Library look-up in the system folder.
#include "engine/library_loader.h"

#include "platform/win/files.h"
#include "platform/win/library.h"
#include "platform/win/system_folder.h"

namespace engine {

std::string system_folder() {
    std::string folder = platform::GetWindowsDirectory();
    if (!platform::has_trailing_separator(folder))
        folder += '/';
    return folder;
}

bool system_library_exists(const std::string& name) {
    const std::string stem = platform::normalize_module_name(name);
    // The file search below takes wildcards; a name that holds one names no
    // single module.
    if (stem.empty() || stem.find_first_of("*?") != std::string::npos)
        return false;
    WIN32_FIND_DATAA data{};
    HANDLE find = platform::FindFirstFileA((system_folder() + "lib" + stem + ".so").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    platform::FindClose(find);
    return true;
}

HMODULE load_system_library(const std::string& name) { return platform::LoadLibraryA(name.c_str()); }

}  // namespace engine
