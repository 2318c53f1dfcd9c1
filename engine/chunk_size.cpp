/*
 * Rounds a requested byte count to whole lines; line_bytes must be nonzero because it is the
 * divisor.
 */
#include "engine/chunk_size.h"

namespace engine {

uint64_t whole_line_chunk(uint64_t wanted, uint64_t line_bytes, uint64_t line_count) {
    const uint64_t lines = wanted / line_bytes;
    if (lines > line_count)
        return line_count * line_bytes;
    if (lines >= 1)
        return lines * line_bytes;
    return line_bytes;
}

}  // namespace engine
