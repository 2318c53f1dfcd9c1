// What the bridge does to a gamma block (SEND type 3: a 6-byte header, then
// one or three tables) before it goes out. The scanner behind the bridge
// takes at most 257 entries per table, so larger tables are sampled down;
// the diagnostics may replace the tables with flat values first.
#pragma once

#include <cstdint>
#include <vector>

namespace bridge {

inline constexpr uint32_t kGammaHeader = 6;
inline constexpr uint32_t kReducedEntries = 257;

// Fills the bytes behind the header with three equal parts of values[0],
// [1], [2]: single bytes when header byte 4 is 1, else 2-byte entries most
// significant byte first (an odd part ends with a high byte).
void fill_flat_gamma(uint8_t* block, uint32_t length, const uint16_t values[3]);

// Tables of n > 257 entries become exactly 257: 256 entries a whole
// n / 256 entries apart, then the table's last entry; 2-byte entries are
// left-aligned in 16 bits by the output depth code of header byte 4. The
// result (header and packed tables) goes into out, never longer than the
// block. False (out untouched) when the block needs no change: an input
// depth code of 1, no table, a short block, or tables of at most 257.
bool reduce_gamma_block(const uint8_t* block, uint32_t length, std::vector<uint8_t>& out);

// Left shift of a 2-byte entry for an output depth code.
int gamma_entry_shift(uint8_t output_depth_code);

}  // namespace bridge
