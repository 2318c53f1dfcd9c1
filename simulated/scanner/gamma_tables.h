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
    // The block's size for a header, 0 when the header is not a table block.
    static size_t block_size(const uint8_t* header, size_t size);

private:
    bool m_loaded = false;
    int m_table_count = 0;
    int m_input_bits = 8;
    std::vector<uint16_t> m_tables[3];
};

}  // namespace scanner
