/*
 * Rewrites the tables of a gamma block in two independent ways: overwritten in place with flat
 * values, or sampled down into a separate buffer. Both take header byte 4 equal to 1 as
 * single-byte entries and other values as 2-byte entries. They split the bytes behind the header
 * differently: the fill makes three parts, the reduction as many as the low two bits of byte 0
 * say.
 */
#include "devices/usbbridge/gamma_reduction.h"

#include <cstring>

namespace bridge {

void fill_flat_gamma(uint8_t* block, uint32_t length, const uint16_t values[3]) {
    if (length <= kGammaHeader)
        return;
    // The division can leave one or two bytes at the end unwritten: a length of 14 gives parts of
    // 2 bytes and skips the last 2.
    const uint32_t part = (length - kGammaHeader) / 3;
    const bool single = block[4] == 1;
    for (int c = 0; c < 3; ++c) {
        uint8_t* p = block + kGammaHeader + c * part;
        const uint16_t value = values[c];
        for (uint32_t i = 0; i < part; ++i) {
            if (single)
                p[i] = static_cast<uint8_t>(value);
            else
                p[i] = (i % 2 == 0) ? static_cast<uint8_t>(value >> 8) : static_cast<uint8_t>(value);
        }
    }
}

int gamma_entry_shift(uint8_t output_depth_code) {
    switch (output_depth_code) {
    case 2: return 7;
    case 4: return 6;
    case 8: return 4;
    case 16: return 2;
    default: return 0;
    }
}

bool reduce_gamma_block(const uint8_t* block, uint32_t length, std::vector<uint8_t>& out) {
    if (length < kGammaHeader || block[2] == 1)
        return false;
    const uint32_t tables = block[0] & 3u;
    if (tables == 0)
        return false;
    const uint32_t entry = block[4] == 1 ? 1 : 2;
    const uint32_t table_bytes = (length - kGammaHeader) / tables;
    const uint32_t entries = table_bytes / entry;
    if (entries <= kReducedEntries)
        return false;
    // A whole number of entries per step, so no entry is read from its
    // middle and every sample lies inside its own table.
    const uint32_t step = entries / 256;
    const int shift = entry == 2 ? gamma_entry_shift(block[4]) : 0;
    // block must not lie inside out, which is overwritten here before the tables are read.
    out.assign(kGammaHeader + tables * kReducedEntries * entry, 0);
    std::memcpy(out.data(), block, kGammaHeader);
    for (uint32_t t = 0; t < tables; ++t) {
        const uint8_t* table = block + kGammaHeader + t * table_bytes;
        uint8_t* packed = out.data() + kGammaHeader + t * kReducedEntries * entry;
        for (uint32_t i = 0; i < kReducedEntries; ++i) {
            // With 1000 entries the step is 3: entries 0, 3, up to 765, then 999 as the 257th
            // sample, so the table's end value is kept.
            const uint32_t from = i < 256 ? i * step : entries - 1;
            if (entry == 1) {
                packed[i] = table[from];
                continue;
            }
            const uint32_t value = (uint32_t{table[2 * from]} << 8) | table[2 * from + 1];
            // Code 4 shifts by 6, so 0x03FF becomes 0xFFC0.
            const uint16_t aligned = static_cast<uint16_t>(value << shift);
            packed[2 * i] = static_cast<uint8_t>(aligned >> 8);
            packed[2 * i + 1] = static_cast<uint8_t>(aligned);
        }
    }
    return true;
}

}  // namespace bridge
