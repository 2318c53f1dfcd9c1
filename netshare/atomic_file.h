// Replacing a data file so that a crash or a full disk never leaves it half
// written: a private temporary beside it, flushed to disk, then renamed over
// it. The file is readable by its owner only, since it holds the accounts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace netshare {

// False when the temporary cannot be created, written or flushed, or the
// rename fails; the old file is then untouched and no temporary is left.
[[nodiscard]] bool replace_file(const std::string& path, const std::vector<uint8_t>& contents);

enum class FileRead {
    Read,
    Missing,     // no such file
    Unreadable,  // there, but not a file that can be opened and read
};

// The whole file; *contents is replaced only when it was read.
[[nodiscard]] FileRead read_file_if_there(const std::string& path, std::vector<uint8_t>* contents);
// The same, true only when it was read.
[[nodiscard]] bool read_file(const std::string& path, std::vector<uint8_t>* contents);

}  // namespace netshare
