/*
 * Checks that a wanted byte count is cut to whole lines, with one line as the least and the whole
 * frame as the most.
 */
#include "engine/chunk_size.h"

#include <gtest/gtest.h>

namespace {

struct ChunkCase {
    const char* what;
    uint64_t wanted;
    uint64_t line_bytes;
    uint64_t line_count;
    uint64_t chunk;
};

TEST(WholeLineChunk, RoundsDownToLinesBetweenOneLineAndTheFrame) {
    // 1000 / 300 is 3 whole lines, so 900. The last row wants 8589934592 bytes in 3-byte lines and
    // gets 8589934590, which 32-bit arithmetic would cut short.
    const ChunkCase cases[] = {
        {"a partial line is dropped", 1000, 300, 7, 900},
        {"exactly three lines", 900, 300, 7, 900},
        {"less than a line still reads one", 299, 300, 7, 300},
        {"nothing wanted still reads one", 0, 300, 7, 300},
        {"all the frame's lines", 2100, 300, 7, 2100},
        {"more than the frame is the frame", 2400, 300, 7, 2100},
        {"a one-line frame", 61440, 6003, 1, 6003},
        {"past 32 bits", uint64_t{1} << 33, 3, uint64_t{1} << 32, (uint64_t{1} << 33) / 3 * 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(engine::whole_line_chunk(c.wanted, c.line_bytes, c.line_count), c.chunk);
    }
}

}  // namespace
