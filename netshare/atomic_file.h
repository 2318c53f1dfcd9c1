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

// The whole file; false when it cannot be opened or read.
[[nodiscard]] bool read_file(const std::string& path, std::vector<uint8_t>* contents);

}  // namespace netshare
