// Gamma blocks on their way to the bridge's scanner: tables larger than 257
// entries are sampled down to exactly 257, 2-byte entries left-aligned by
// their depth; nothing changes without the scanner's flag; flat tables of
// the diagnostics fill 1- and 2-byte entries.
#include <numeric>
#include <vector>

#include "devices/usbbridge/bridge_module.h"
#include "devices/usbbridge/gamma_reduction.h"
#include "tests/devices/usbbridge/bridge_fixture.h"

namespace {

using bridge::reduce_gamma_block;

// Checks how gamma tables are cut to 257 entries and how flat tables are filled, first on the
// functions alone and then through QVdRawWrite to the simulated scanner. Input comes from
// block_of, which puts the tables, one after another, behind a given header. Neighbouring entries
// differ in value, so a sample taken one entry off is noticed. Two-byte entries are written with
// the high byte first, the order in which the tests read them back.
std::vector<uint8_t> block_of(std::vector<uint8_t> header, size_t entries, size_t tables, size_t entry_bytes) {
    std::vector<uint8_t> block = header;
    for (size_t t = 0; t < tables; ++t)
        for (size_t i = 0; i < entries; ++i)
            for (size_t b = 0; b < entry_bytes; ++b)
                block.push_back(static_cast<uint8_t>(entry_bytes == 1 ? (i * 7 + t * 50) % 251
                                                                      : b == 0 ? (i >> 6) + t : (i * 5 + t) & 0xFF));
    return block;
}

TEST(GammaReduction, A1024EntryTableGoesOutAs257Entries) {
    const std::vector<uint8_t> block = block_of({0x25, 0, 4, 0, 1, 0}, 1024, 1, 1);
    std::vector<uint8_t> out;
    ASSERT_TRUE(reduce_gamma_block(block.data(), static_cast<uint32_t>(block.size()), out));
    // The size is the 6 header bytes and 257 entries. The header itself goes through unchanged, as
    // the next check shows.
    ASSERT_EQ(out.size(), 263u);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 6), std::vector<uint8_t>(block.begin(), block.begin() + 6));
    // 1024 entries over 256 samples give a step of 4, so the samples are entries 0, 4, 8 and so on
    // up to 1020.
    for (size_t i = 0; i < 256; ++i)
        EXPECT_EQ(out[6 + i], block[6 + 4 * i]) << i;
    // A further step would land on 1024, one past the end, so the last sample is the table's final
    // entry, 1023.
    EXPECT_EQ(out[6 + 256], block[6 + 1023]);
}

TEST(GammaReduction, TwoByteEntriesAreLeftAlignedByTheirDepth) {
    struct ShiftCase { uint8_t depth_code; int shift; };
    // The depth code sits in header byte 4. A shift of 6, for example, moves a 10-bit 0x03FF up to
    // 0xFFC0, with its top bit in bit 15.
    const ShiftCase cases[] = {{2, 7}, {4, 6}, {8, 4}, {16, 2}, {32, 0}};
    for (const ShiftCase& c : cases) {
        SCOPED_TRACE(int{c.depth_code});
        const std::vector<uint8_t> block = block_of({0x21, 0, 4, 0, c.depth_code, 0}, 1024, 1, 2);
        std::vector<uint8_t> out;
        ASSERT_TRUE(reduce_gamma_block(block.data(), static_cast<uint32_t>(block.size()), out));
        ASSERT_EQ(out.size(), 6u + 257 * 2);
        for (size_t i = 0; i < 257; ++i) {
            const size_t from = i < 256 ? 4 * i : 1023;
            const uint16_t value = static_cast<uint16_t>(block[6 + 2 * from] << 8 | block[7 + 2 * from]);
            // The cast drops what is shifted beyond 16 bits. Entry 1023 is 0x0FFB, and a shift of
            // 7 leaves 0xFD80 of it.
            const uint16_t want = static_cast<uint16_t>(value << c.shift);
            EXPECT_EQ(out[6 + 2 * i], want >> 8) << i;
            EXPECT_EQ(out[7 + 2 * i], want & 0xFF) << i;
        }
    }
}

// 600 entries: a whole step of two entries, 256 samples and the last; the
// three tables each keep to their own entries.
TEST(GammaReduction, TablesOfAnyLengthBecomeExactly257Entries) {
    const std::vector<uint8_t> block = block_of({0x23, 0, 4, 0, 1, 0}, 600, 3, 1);
    std::vector<uint8_t> out;
    ASSERT_TRUE(reduce_gamma_block(block.data(), static_cast<uint32_t>(block.size()), out));
    // 600 / 256 gives a whole step of 2, so each table yields entries 0 to 510 in steps of two and
    // then entry 599; those between 511 and 598 are passed over.
    ASSERT_EQ(out.size(), 6u + 3 * 257);
    for (size_t t = 0; t < 3; ++t) {
        const uint8_t* table = block.data() + 6 + t * 600;
        const uint8_t* packed = out.data() + 6 + t * 257;
        for (size_t i = 0; i < 256; ++i)
            EXPECT_EQ(packed[i], table[2 * i]) << t << "/" << i;
        EXPECT_EQ(packed[256], table[599]) << t;
    }
}

TEST(GammaReduction, BlocksThatNeedNoChangeAreLeftAlone) {
    struct Case { const char* name; std::vector<uint8_t> block; };
    // Each row rules out the reduction for one reason: header byte 2 is 1 instead of 4, the header
    // announces no table, the table already has 257 entries, or the block is shorter than its
    // header.
    const Case cases[] = {
        {"8-bit input", block_of({0x21, 0, 1, 0, 1, 0}, 1024, 1, 1)},
        {"no table", block_of({0x20, 0, 4, 0, 1, 0}, 1024, 1, 1)},
        {"257 entries", block_of({0x21, 0, 4, 0, 1, 0}, 257, 1, 1)},
        {"short block", {0x21, 0, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled beforehand to show that a refusal leaves the caller's output as it was, not
        // emptied.
        std::vector<uint8_t> out = {1, 2, 3};
        EXPECT_FALSE(reduce_gamma_block(c.block.data(), static_cast<uint32_t>(c.block.size()), out));
        EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3}));
    }
}

TEST(FlatGamma, OneByteEntriesTakeTheValuesLowBytes) {
    std::vector<uint8_t> block = {0x23, 0, 1, 0, 1, 0};
    // 17 bytes follow the header, which makes three parts of 17 / 3 = 5 bytes with 2 left over.
    block.resize(6 + 3 * 5 + 2, 0xEE);  // two bytes beyond the three parts stay
    // Of 0x0112 only the low byte 0x12 fits a one-byte entry.
    const uint16_t values[3] = {0x0112, 0x7F, 0xFF};
    bridge::fill_flat_gamma(block.data(), static_cast<uint32_t>(block.size()), values);
    const std::vector<uint8_t> want = {0x23, 0, 1, 0, 1, 0, 0x12, 0x12, 0x12, 0x12, 0x12, 0x7F, 0x7F, 0x7F,
                                       0x7F, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xEE, 0xEE};
    EXPECT_EQ(block, want);
}

TEST(FlatGamma, TwoByteEntriesGoMostSignificantFirstAndAnOddPartEndsHigh) {
    std::vector<uint8_t> block = {0x23, 0, 4, 0, 4, 0};
    // Each part is 5 bytes, two entries and a half, so it ends on a lone high byte. The next part
    // starts again with the high byte of its own value.
    block.resize(6 + 3 * 5, 0xEE);
    const uint16_t values[3] = {0x0123, 0x0345, 0x03FF};
    bridge::fill_flat_gamma(block.data(), static_cast<uint32_t>(block.size()), values);
    const std::vector<uint8_t> want = {0x23, 0, 4, 0, 4, 0, 0x01, 0x23, 0x01, 0x23, 0x01, 0x03, 0x45, 0x03,
                                       0x45, 0x03, 0x03, 0xFF, 0x03, 0xFF, 0x03};
    EXPECT_EQ(block, want);
}

// Each test starts with an open module whose flag has been read from the scanner, and with a fresh
// block of 6 + 1024 = 1030 bytes that is due for reduction.
class GammaThroughTheBridge : public bridge_test::BridgeFixture {
protected:
    void SetUp() override {
        BridgeFixture::SetUp();
        ASSERT_EQ(create(), QVD_OK);
        ScannerCapabilities caps;
        ASSERT_EQ(QVdGetScannerCapabilities(m_handle, &caps), QVD_OK);  // reads the flag
        m_block = block_of({0x25, 0, 4, 0, 1, 0}, 1024, 1, 1);
    }
    // Needs at least one command in the scanner's log, since back() on an empty one is undefined.
    std::string last_cdb() const { return m_bridge->scanner()->command_log().back(); }
    std::vector<uint8_t> m_block;
};

TEST_F(GammaThroughTheBridge, TheScannersFlagSamplesTheTablesDown) {
    const std::vector<uint8_t> sent = m_block;
    uint32_t length = static_cast<uint32_t>(m_block.size());
    m_bridge->clear_log();
    ASSERT_EQ(QVdRawWrite(m_handle, m_block.data(), &length, QVD_DATA_GAMMA), QVD_OK);
    // Bytes 6 to 8 of the block carry the length, and 00 01 07 is 263: the command must announce
    // the reduced size, not the 1030 bytes the caller passed.
    EXPECT_EQ(last_cdb(), "2A 00 03 00 00 00 00 01 07 00");
    // Entries 0 and 1 are the command and its status, so the data phase is the third.
    EXPECT_EQ(m_bridge->phases()[2], "data-out 263");
    EXPECT_TRUE(m_bridge->scanner()->gamma_loaded());
    EXPECT_EQ(m_block, sent);  // the caller's block is left as it was
}

TEST_F(GammaThroughTheBridge, WithoutTheFlagTheBlockGoesOutWhole) {
    // Cleared after the set-up, because reading the capabilities there is what sets it.
    bridge::module().transport().state().gamma_downsample = false;
    uint32_t length = static_cast<uint32_t>(m_block.size());
    m_bridge->clear_log();
    ASSERT_EQ(QVdRawWrite(m_handle, m_block.data(), &length, QVD_DATA_GAMMA), QVD_OK);
    // Here the length bytes 00 04 06 are 1030, the whole block with its header.
    EXPECT_EQ(last_cdb(), "2A 00 03 00 00 00 00 04 06 00");
    EXPECT_EQ(m_bridge->phases()[2], "data-out 1030");
}

}  // namespace
