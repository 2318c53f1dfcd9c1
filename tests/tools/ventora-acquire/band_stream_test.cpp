/*
 * Feeds a BandStream pieces of image lines and checks the bands it hands to a sink. The sink
 * copies what it accepts into memory, so a test can compare band order, row counts and bytes after
 * finish. It can also refuse one chosen band, which shows how a write error gets back to the
 * caller.
 */
#include "tools/ventora-acquire/band_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records every band as the file writer would receive it.
class RecordingSink : public acquire::BandSink {
public:
    explicit RecordingSink(uint32_t band_rows, int fail_at_band = -1) : m_rows(band_rows), m_fail_at(fail_at_band) {}
    bool begin(const acquire::AcquiredImage&, std::string&) override { return true; }
    bool band(uint32_t first_line, uint32_t rows, uint8_t* data, std::string& error) override {
        // The count of bands accepted so far is the index of this one, so the default of -1
        // matches none. A refused band is not recorded, so the count stays and later bands would
        // be refused too.
        if (static_cast<int>(firsts.size()) == m_fail_at) {
            error = "disk full";
            return false;
        }
        firsts.push_back(first_line);
        counts.push_back(rows);
        // Rows are taken as packed, kRow bytes each, so a test must give the stream that same line
        // length.
        bytes.insert(bytes.end(), data, data + static_cast<size_t>(rows) * kRow);
        return true;
    }
    bool end(std::string&) override { return true; }
    uint32_t rows_per_band(uint32_t) const override { return m_rows; }

    static constexpr uint32_t kRow = 5;
    std::vector<uint32_t> firsts, counts;
    std::vector<uint8_t> bytes;

private:
    uint32_t m_rows;
    int m_fail_at;
};

std::vector<uint8_t> line_of(uint8_t value, size_t length) { return std::vector<uint8_t>(length, value); }

TEST(BandStream, StripsBecomeTheWritersBandsInOrderWithMissingLinesZero) {
    RecordingSink sink(3);
    acquire::BandStream stream(sink, RecordingSink::kRow, 7);
    std::string error;
    // Lines 0, 1 and 4 arrive; 2, 3, 5 and 6 never do; line 1 in two pieces.
    ASSERT_TRUE(stream.put(0, 0, line_of(0x11, 5).data(), 5, error));
    ASSERT_TRUE(stream.put(1, 0, line_of(0x22, 2).data(), 2, error));
    ASSERT_TRUE(stream.put(1, 2, line_of(0x33, 9).data(), 9, error));  // cut at the line's end
    ASSERT_TRUE(stream.put(4, 1, line_of(0x44, 3).data(), 3, error));
    ASSERT_TRUE(stream.put(9, 0, line_of(0x55, 5).data(), 5, error));  // below the image: dropped
    ASSERT_TRUE(stream.finish(error)) << error;
    EXPECT_EQ(sink.firsts, (std::vector<uint32_t>{0, 3, 6}));
    EXPECT_EQ(sink.counts, (std::vector<uint32_t>{3, 3, 1}));
    std::vector<uint8_t> expected(7 * RecordingSink::kRow, 0);
    std::fill_n(expected.begin(), 5, 0x11);
    std::fill_n(expected.begin() + 5, 2, 0x22);
    std::fill_n(expected.begin() + 7, 3, 0x33);
    std::fill_n(expected.begin() + 21, 3, 0x44);
    EXPECT_EQ(sink.bytes, expected);
}

TEST(BandStream, ALineAboveTheWrittenBandsAndAFailedBandStopTheImage) {
    {
        RecordingSink sink(2);
        acquire::BandStream stream(sink, RecordingSink::kRow, 6);
        std::string error;
        ASSERT_TRUE(stream.put(3, 0, line_of(1, 5).data(), 5, error));
        EXPECT_FALSE(stream.put(1, 0, line_of(2, 5).data(), 5, error));
        EXPECT_NE(error.find("line 1"), std::string::npos) << error;
    }
    {
        RecordingSink sink(2, 1);
        acquire::BandStream stream(sink, RecordingSink::kRow, 6);
        std::string error;
        ASSERT_TRUE(stream.put(0, 0, line_of(1, 5).data(), 5, error));
        EXPECT_FALSE(stream.finish(error));
        EXPECT_EQ(error, "disk full");
        EXPECT_EQ(sink.firsts, (std::vector<uint32_t>{0}));
    }
}

}  // namespace
