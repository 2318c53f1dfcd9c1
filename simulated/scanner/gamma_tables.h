// Gamma tables the scanner keeps from SEND(10) type 3: the block's 6-byte
// header (table count and grey source in byte 0, input and output depth
// codes in 2 and 4), then one table per channel, 2^input-depth entries of 1
// byte or 2 bytes most significant first. Applied to every sample of the
// image the scanner returns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace scanner {

class GammaTables {
public:
    // False (tables unchanged) for a block whose header or size is wrong.
    [[nodiscard]] bool load(const uint8_t* block, size_t size);
    // The same block with every table sampled down to 257 entries (256 a
    // whole step of 2^input / 256 apart, then the last, 2-byte entries
    // left-aligned): the tables are interpolated back to full size.
    [[nodiscard]] bool load_reduced(const uint8_t* block, size_t size);
    void clear();
    bool loaded() const { return m_loaded; }
    int table_count() const { return m_table_count; }
    // A 16-bit sample of channel (0 R, 1 G, 2 B; a grey block serves all)
    // through the table, left-aligned in 16 bits.
    uint16_t apply(int channel, uint16_t sample) const;
    // For whole lines: a loaded block's table of channel c (the grey table
    // for every channel of a one-table block), indexed by a 16-bit sample
    // shifted right by index_shift(); table8 holds the high bytes of the
    // same entries, for 8-bit output. Valid until the next load or clear.
    const uint16_t* table(int channel) const { return m_tables[table_of(channel)].data(); }
    const uint8_t* table8(int channel) const { return m_high[table_of(channel)].data(); }
    int index_shift() const { return 16 - m_input_bits; }
    // Changes at every load and clear, so a line converted through the
    // tables can be reused for as long as it stays the same.
    uint64_t generation() const { return m_generation; }
    // The block's size for a header, 0 when the header is not a table block.
    static size_t block_size(const uint8_t* header, size_t size);

private:
    int table_of(int channel) const { return m_table_count == 3 && channel >= 0 && channel < 3 ? channel : 0; }
    void finish_load(int count, int input_bits);

    bool m_loaded = false;
    uint64_t m_generation = 0;
    int m_table_count = 0;
    int m_input_bits = 8;
    std::vector<uint16_t> m_tables[3];
    std::vector<uint8_t> m_high[3];
};

}  // namespace scanner
