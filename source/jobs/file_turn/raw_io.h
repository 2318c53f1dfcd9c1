// Writes of a file turn's rows, gathered so that a band spread over a
// padded block still reaches the disk in few calls.
#pragma once

#include <cstddef>
#include <cstdint>

namespace file_turn {

// rows rows of row_bytes bytes each, stride bytes apart in memory.
bool write_rows(int fd, const uint8_t* data, size_t stride, size_t row_bytes, int rows);

}  // namespace file_turn
