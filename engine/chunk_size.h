// How much a reader asks of the device at a time: whole lines only, at
// least one, at most the frame. The preview and batch readers share it, so
// both hand the image library and the writer the same kind of strip.
#pragma once

#include <cstdint>

namespace engine {

// wanted rounded down to whole lines of line_bytes; one line when wanted is
// less than a line; the whole frame of line_count lines when wanted holds
// more lines than that.
uint64_t whole_line_chunk(uint64_t wanted, uint64_t line_bytes, uint64_t line_count);

}  // namespace engine
