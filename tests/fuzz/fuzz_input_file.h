// For targets whose code reads a file by name: the input written whole to
// a file in a private folder kept for the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/win/temp_system_folder.h"

namespace fuzz {

// The folder of the whole run, made at the first call.
inline const platform::TempSystemFolder& run_folder() {
    static platform::TempSystemFolder* folder = new platform::TempSystemFolder;
    return *folder;
}

// false when the file could not be written, which is no finding.
inline bool write_input(const std::string& path, const uint8_t* data, size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool whole = size == 0 || std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && whole;
}

}  // namespace fuzz
