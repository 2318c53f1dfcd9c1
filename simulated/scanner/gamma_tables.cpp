// Gamma tables kept by the scanner: parsing the SEND type-3 block and
// applying it to 16-bit samples.
#include "simulated/scanner/gamma_tables.h"

#include <algorithm>

namespace scanner {
namespace {

constexpr size_t kHeader = 6;

// Returns 0 for a code outside the five known ones, which block_size turns into a rejected header.
int depth_bits(uint8_t code) {
    switch (code) {
    case 1: return 8;
    case 4: return 10;
    case 8: return 12;
    case 16: return 14;
    case 32: return 16;
    default: return 0;
    }
}

}  // namespace

// Needs only the six header bytes, so size may be smaller than the result. Three tables with input
// code 4 and output code 16 give 6 + 3 * 1024 * 2 = 6150 bytes.
size_t GammaTables::block_size(const uint8_t* header, size_t size) {
    if (header == nullptr || size < kHeader || (header[0] & 0x20u) == 0)
        return 0;
    const int count = header[0] & 0x03u;
    const int in_bits = depth_bits(header[2]);
    const int out_bits = depth_bits(header[4]);
    if ((count != 1 && count != 3) || in_bits == 0 || out_bits == 0)
        return 0;
    const size_t entry = out_bits == 8 ? 1 : 2;
    return kHeader + static_cast<size_t>(count) * (size_t{1} << in_bits) * entry;
}

bool GammaTables::load(const uint8_t* block, size_t size) {
    const size_t needed = block_size(block, size);
    // Bytes beyond the computed size are ignored. Every check comes before the first clear, so a
    // refused block leaves the previous tables in force.
    if (needed == 0 || size < needed)
        return false;
    const int count = block[0] & 0x03u;
    const int in_bits = depth_bits(block[2]);
    const bool two_bytes = depth_bits(block[4]) != 8;
    const size_t entries = size_t{1} << in_bits;
    const uint8_t* p = block + kHeader;
    // All three are emptied, so a one-table block leaves no green or blue table from an earlier
    // load.
    for (int t = 0; t < 3; ++t)
        m_tables[t].clear();
    for (int t = 0; t < count; ++t) {
        m_tables[t].resize(entries);
        for (size_t i = 0; i < entries; ++i) {
            if (two_bytes) {
                m_tables[t][i] = static_cast<uint16_t>(p[0] << 8 | p[1]);
                p += 2;
            } else {
                // Repeating the byte spans the full 16-bit range, 0xFF becoming 0xFFFF, and keeps
                // the original byte as the high half that finish_load extracts.
                m_tables[t][i] = static_cast<uint16_t>(p[0] << 8 | p[0]);
                p += 1;
            }
        }
    }
    finish_load(count, in_bits);
    return true;
}

bool GammaTables::load_reduced(const uint8_t* block, size_t size) {
    constexpr size_t kReduced = 257;
    if (block_size(block, size) == 0)
        return false;
    const int count = block[0] & 0x03u;
    const int in_bits = depth_bits(block[2]);
    const size_t entry = depth_bits(block[4]) != 8 ? 2 : 1;
    const size_t entries = size_t{1} << in_bits;
    // Unlike load, the size must match exactly. Input of 8 bits is refused, since its 256 entries
    // are fewer than the 257 samples.
    if (entries <= kReduced || size != kHeader + static_cast<size_t>(count) * kReduced * entry)
        return false;
    const size_t step = entries / 256;
    for (int t = 0; t < 3; ++t)
        m_tables[t].clear();
    for (int t = 0; t < count; ++t) {
        const uint8_t* p = block + kHeader + static_cast<size_t>(t) * kReduced * entry;
        uint16_t samples[kReduced];
        for (size_t j = 0; j < kReduced; ++j)
            samples[j] = entry == 2 ? static_cast<uint16_t>(p[2 * j] << 8 | p[2 * j + 1])
                                    : static_cast<uint16_t>(p[j] << 8 | p[j]);
        m_tables[t].resize(entries);
        for (size_t x = 0; x < entries; ++x) {
            const size_t j = std::min<size_t>(x / step, 255);
            const size_t from = j * step;
            // The last segment ends on the final entry, one short of a whole step. With 1024
            // entries step is 4, so x = 1023 gives from 1020, to 1023 and exactly samples[256].
            const size_t to = j < 255 ? from + step : entries - 1;
            // Signed values let a falling table interpolate with a negative difference.
            const int64_t a = samples[j], b = samples[j + 1];
            const int64_t span = static_cast<int64_t>(to - from);
            m_tables[t][x] = static_cast<uint16_t>(
                span == 0 ? a : a + (b - a) * static_cast<int64_t>(x - from) / span);
        }
    }
    finish_load(count, in_bits);
    return true;
}

// Runs after m_tables is filled, because the 8-bit tables are derived from it.
void GammaTables::finish_load(int count, int input_bits) {
    for (int t = 0; t < 3; ++t) {
        m_high[t].resize(m_tables[t].size());
        for (size_t i = 0; i < m_tables[t].size(); ++i)
            m_high[t][i] = static_cast<uint8_t>(m_tables[t][i] >> 8);
    }
    m_table_count = count;
    m_input_bits = input_bits;
    m_loaded = true;
    ++m_generation;
}

void GammaTables::clear() {
    m_loaded = false;
    m_table_count = 0;
    for (auto& table : m_tables)
        table.clear();
    for (auto& table : m_high)
        table.clear();
    ++m_generation;
}

uint16_t GammaTables::apply(int channel, uint16_t sample) const {
    if (!m_loaded)
        return sample;
    // The shift keeps the index inside the table: 10-bit input shifts by 6, so 0xFFFF reads entry
    // 1023, the last.
    return m_tables[table_of(channel)][sample >> index_shift()];
}

}  // namespace scanner
