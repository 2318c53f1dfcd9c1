/*
 * Checks the TIFF reader against small fixture files, damaged files and files written by external
 * tools. No pixel data is stored here: the fixtures follow a formula, so any block of rows can be
 * computed and compared with what ReadRows returns. Each test opens a file through CTiffHeader,
 * checks the parsed fields or the refusal, and then reads rows in different orders and sizes.
 * Damaged files are also parsed straight from memory through a byte source that watches the reads.
 * The external tool tests skip themselves when the tool is not installed.
 */
#include "source/twain/files/tiff_header.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/win/temp_system_folder.h"

namespace {

// The directory macro is joined without a separator, so its value has to end with a slash.
const std::string kData = std::string(VENTORA_SOURCE_DIR) + "tests/source/twain/files/data/";

// The fixtures' sample values: rows, columns and samples all differ.
uint8_t sample(int row, int column, int s) {
    // The sum wraps at 256: row 4, column 6, sample 2 gives 148 + 66 + 142 = 356, stored as 100.
    // The fixture files hold the same values, so changing a factor means regenerating them.
    return static_cast<uint8_t>((row * 37 + column * 11 + s * 71) % 256);
}

// Samples vary fastest, then columns, then rows, which is the interleaved order ReadRows delivers.
// One byte is produced per sample, so this only describes 8-bit images; width 7 with 3 rows of 3
// samples gives 63 bytes.
std::vector<uint8_t> expected_rows(int width, int first_row, int rows, int samples) {
    std::vector<uint8_t> out;
    for (int y = first_row; y < first_row + rows; ++y)
        for (int x = 0; x < width; ++x)
            for (int s = 0; s < samples; ++s)
                out.push_back(sample(y, x, s));
    return out;
}

// Reads whole rows into a buffer filled with 0xEE, so bytes that ReadRows leaves untouched show up
// as a mismatch with the computed rows. The check is an EXPECT because a fatal ASSERT cannot be
// used in a function that returns a value.
std::vector<uint8_t> read_all(CTiffHeader& tiff, unsigned first_row, unsigned rows) {
    std::vector<uint8_t> out(static_cast<size_t>(tiff.GetBytesPerRow()) * rows, 0xEE);
    EXPECT_TRUE(tiff.ReadRows(first_row, reinterpret_cast<char*>(out.data()),
                              static_cast<unsigned>(out.size())));
    return out;
}

// A file that cannot be opened gives an empty vector, so callers have to check for that before
// they use the bytes.
std::vector<uint8_t> file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Asks the shell whether the name resolves to a command; the output is discarded and only the exit
// status counts. The name goes into the command unquoted, so pass plain literals.
bool have_tool(const char* name) {
    const std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// A source over a copy of the file's bytes that records the furthest byte
// it handed out and how many reads it refused, so a parse can be seen to
// stop at the file's end rather than run on with what it did not get.
class WatchedSource final : public tiff::ByteSource {
public:
    explicit WatchedSource(const std::vector<uint8_t>& bytes) : m_bytes(bytes) {}
    uint64_t size() const override { return m_bytes.size(); }
    bool read(uint64_t offset, void* out, size_t n) const override {
        // Comparing the offset first keeps the subtraction from wrapping, and it avoids offset +
        // n, which could overflow. With 10 bytes, a read of 4 at offset 8 is refused because only
        // 2 remain.
        if (offset > m_bytes.size() || n > m_bytes.size() - offset) {
            ++m_refused;
            return false;
        }
        std::copy_n(m_bytes.begin() + static_cast<std::ptrdiff_t>(offset), n, static_cast<uint8_t*>(out));
        // Holds the position just after the last byte handed out, so a read of the final byte
        // makes it equal to the size.
        m_furthest = std::max<uint64_t>(m_furthest, offset + n);
        return true;
    }
    uint64_t furthest() const { return m_furthest; }
    int refused() const { return m_refused; }

private:
    std::vector<uint8_t> m_bytes;
    // The counters are mutable because ByteSource declares read as const.
    mutable uint64_t m_furthest = 0;
    mutable int m_refused = 0;
};

}  // namespace

TEST(CTiffHeader, ReadsTheHandMadeFixtures) {
    struct Case {
        const char* file;
        uint32_t width, height;
        uint16_t samples, bits;
        // Width x samples x bytes per sample: the 16-bit fixture has 3 x 2 x 2 = 12.
        int bytes_per_row;
        uint32_t dpi;
        uint16_t strips;
    };
    const Case cases[] = {
        {"gray_7x5_one_strip.tif", 7, 5, 1, 8, 7, 300, 1},
        // 11811/100 per cm: 118 truncated, then 118 x 2.54 truncated.
        {"rgb_7x5_three_strips_cm.tif", 7, 5, 3, 8, 21, 299, 3},
        {"cmyk_3x2.tif", 3, 2, 4, 8, 12, 300, 1},
        {"two_16bit_samples_3x1.tif", 3, 1, 2, 16, 12, 300, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        CTiffHeader tiff((kData + c.file).c_str());
        // The fields are only worth comparing after a successful parse, so a failure here ends the
        // test, including the fixtures still to come.
        ASSERT_TRUE(tiff.IsValid());
        EXPECT_EQ(tiff.width, c.width);
        EXPECT_EQ(tiff.height, c.height);
        EXPECT_EQ(tiff.samplesPerPixel, c.samples);
        EXPECT_EQ(tiff.bitsPerSample, c.bits);
        EXPECT_EQ(tiff.GetBytesPerRow(), c.bytes_per_row);
        EXPECT_EQ(tiff.xResolution, c.dpi);
        EXPECT_EQ(tiff.yResolution, c.dpi);
        EXPECT_EQ(tiff.stripCount, c.strips);
    }
}

TEST(CTiffHeader, RowsComeBackFromOneOrSeveralStrips) {
    CTiffHeader gray((kData + "gray_7x5_one_strip.tif").c_str());
    EXPECT_EQ(read_all(gray, 0, 5), expected_rows(7, 0, 5, 1));
    EXPECT_EQ(read_all(gray, 3, 2), expected_rows(7, 3, 2, 1));

    CTiffHeader rgb((kData + "rgb_7x5_three_strips_cm.tif").c_str());
    // Five rows at two per strip give strips holding rows 0-1, 2-3 and 4, so the full read below
    // crosses both boundaries.
    EXPECT_EQ(rgb.rowsPerStrip, 2u);
    EXPECT_EQ(read_all(rgb, 0, 5), expected_rows(7, 0, 5, 3));
    // Rows across a strip boundary, then a read that skips back.
    EXPECT_EQ(read_all(rgb, 1, 3), expected_rows(7, 1, 3, 3));
    EXPECT_EQ(read_all(rgb, 0, 1), expected_rows(7, 0, 1, 3));
    // A part of a row, then the next row: the position after the part is
    // not where the next row starts.
    std::vector<char> part(5);
    // Five bytes are one whole pixel and two samples of the next, out of a 21-byte row.
    ASSERT_TRUE(rgb.ReadRows(2, part.data(), 5));
    const auto whole = expected_rows(7, 2, 2, 3);
    EXPECT_EQ(std::vector<uint8_t>(part.begin(), part.end()),
              std::vector<uint8_t>(whole.begin(), whole.begin() + 5));
    // A reader that simply carried on from its last file position would start 16 bytes too early
    // here.
    EXPECT_EQ(read_all(rgb, 3, 1), expected_rows(7, 3, 1, 3));
}

TEST(CTiffHeader, FourSampleRowsComeBackInverted) {
    CTiffHeader cmyk((kData + "cmyk_3x2.tif").c_str());
    auto expected = expected_rows(3, 0, 2, 4);
    // Inverting a byte is 255 minus its value: row 1, column 2, sample 3 is 272 % 256 = 16 and
    // comes back as 239. The cast drops the high bits that ~ sets after promotion to int.
    for (auto& b : expected)
        b = static_cast<uint8_t>(~b);
    EXPECT_EQ(read_all(cmyk, 0, 2), expected);
}

TEST(CTiffHeader, RowsBeyondTheImageAreRefused) {
    CTiffHeader rgb((kData + "rgb_7x5_three_strips_cm.tif").c_str());
    // Room for six rows, one more than the image has, so the buffer itself is large enough for
    // each request below.
    std::vector<char> buffer(21 * 6, 'x');
    EXPECT_FALSE(rgb.ReadRows(0, buffer.data(), 21 * 6));
    // Row 5 is the first one past the end, so even a single byte is refused. From row 4, 21 bytes
    // are exactly the last row and 22 are one too many.
    EXPECT_FALSE(rgb.ReadRows(5, buffer.data(), 1));
    EXPECT_FALSE(rgb.ReadRows(4, buffer.data(), 22));
    EXPECT_TRUE(rgb.ReadRows(4, buffer.data(), 21));
    CTiffHeader gray((kData + "gray_7x5_one_strip.tif").c_str());
    // 35 bytes is the size of the whole image, but starting at row 1 it would end one row past the
    // last.
    EXPECT_FALSE(gray.ReadRows(1, buffer.data(), 7 * 5));
}

TEST(CTiffHeader, AMissingFileIsNotValidAndReadsNothing) {
    CTiffHeader tiff((kData + "no_such_file.tif").c_str());
    EXPECT_FALSE(tiff.IsValid());
    char buffer[8];
    EXPECT_FALSE(tiff.ReadRows(0, buffer, sizeof buffer));
}

TEST(CTiffHeader, DamagedFilesAreRefusedWithoutReadingPastTheirEnd) {
    using tiff::ParseStatus;
    struct Case { const char* file; ParseStatus status; };
    const Case cases[] = {
        {"truncated_header.tif", ParseStatus::kTruncatedHeader},
        {"big_endian.tif", ParseStatus::kNotLittleEndian},
        {"directory_beyond_file.tif", ParseStatus::kDirectoryOutsideFile},
        {"truncated_directory.tif", ParseStatus::kDirectoryOutsideFile},
        {"strip_count_beyond_file.tif", ParseStatus::kValueOutsideFile},
        {"strip_offset_beyond_file.tif", ParseStatus::kStripOutsideFile},
        {"strip_rows_beyond_file.tif", ParseStatus::kStripOutsideFile},
        {"zero_rows_per_strip.tif", ParseStatus::kZeroRowsPerStrip},
        {"too_few_strips.tif", ParseStatus::kStripsDoNotCoverImage},
        {"width_overflow.tif", ParseStatus::kRowSizeOverflow},
        {"compressed.tif", ParseStatus::kCompressed},
        {"second_directory.tif", ParseStatus::kSecondDirectory},
        {"no_strip_offsets.tif", ParseStatus::kMissingFields},
        {"resolution_beyond_file.tif", ParseStatus::kValueOutsideFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = kData + "malformed/" + c.file;
        CTiffHeader tiff(path.c_str());
        EXPECT_FALSE(tiff.IsValid());
        // The exact reason is compared, so a file refused by the wrong check also fails the test.
        EXPECT_EQ(tiff.parse_status(), c.status);
        char buffer[16];
        EXPECT_FALSE(tiff.ReadRows(0, buffer, sizeof buffer));

        // Second pass: the same bytes go directly to tiff::parse from memory, and the status must
        // match the one reached through the file.
        const std::vector<uint8_t> bytes = file_bytes(path);
        // Catches a fixture that is absent or unreadable, which file_bytes reports as an empty
        // vector.
        ASSERT_FALSE(bytes.empty());
        WatchedSource source(bytes);
        tiff::Layout layout;
        EXPECT_EQ(tiff::parse(source, &layout), c.status);
        EXPECT_LE(source.furthest(), bytes.size());
        // At most the one read that found the end; nothing after it.
        EXPECT_LE(source.refused(), 1);
    }
}

TEST(CTiffHeader, ReadsFilesFromLibtiff) {
    if (!have_tool("tiffcp"))
        GTEST_SKIP() << "tiffcp (libtiff-tools) is not installed";
    platform::TempSystemFolder folder;
    const std::string out = folder.scratch_path() + "strips.tif";
    // Compression is turned off because the reader refuses compressed files. Two rows per strip
    // turn the five rows into three strips, and the resolution is expected to survive the copy as
    // 299.
    const std::string command = "tiffcp -c none -r 2 '" + kData + "rgb_7x5_three_strips_cm.tif' '" +
                                out + "' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    CTiffHeader tiff(out.c_str());
    ASSERT_TRUE(tiff.IsValid());
    EXPECT_EQ(tiff.stripCount, 3);
    EXPECT_EQ(tiff.xResolution, 299u);
    EXPECT_EQ(read_all(tiff, 0, 5), expected_rows(7, 0, 5, 3));

    const std::string single = folder.scratch_path() + "single.tif";
    const std::string one_strip = "tiffcp -c none -r 5 '" + kData + "gray_7x5_one_strip.tif' '" +
                                  single + "' 2>/dev/null";
    ASSERT_EQ(std::system(one_strip.c_str()), 0);
    CTiffHeader gray(single.c_str());
    ASSERT_TRUE(gray.IsValid());
    EXPECT_EQ(gray.stripCount, 1);
    EXPECT_EQ(gray.xResolution, 300u);
    EXPECT_EQ(read_all(gray, 0, 5), expected_rows(7, 0, 5, 1));
}

TEST(CTiffHeader, ReadsFilesFromImageMagick) {
    if (!have_tool("convert"))
        GTEST_SKIP() << "convert (ImageMagick) is not installed";
    platform::TempSystemFolder folder;
    const std::string ppm = folder.scratch_path() + "chart.ppm";
    {
        // The inner scope closes the stream, and so flushes the file, before convert reads it. A
        // binary PPM is a short text header followed by interleaved RGB bytes, the same order
        // expected_rows produces.
        std::ofstream out(ppm, std::ios::binary);
        out << "P6\n7 5\n255\n";
        const auto rows = expected_rows(7, 0, 5, 3);
        out.write(reinterpret_cast<const char*>(rows.data()), static_cast<std::streamsize>(rows.size()));
    }
    // The density is passed as text. 118.11 per centimetre is truncated to 118, and 118 x 2.54 =
    // 299.72 is truncated to 299, so the result is not 300.
    struct Case { const char* units; const char* density; uint32_t dpi; };
    const Case cases[] = {
        {"PixelsPerInch", "300", 300},
        {"PixelsPerCentimeter", "118.11", 299},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.units);
        const std::string tif = folder.scratch_path() + c.units + ".tif";
        // The reader takes only little-endian, uncompressed files, so both are requested
        // explicitly.
        const std::string command = "convert '" + ppm + "' -compress none -endian LSB -units " +
                                    c.units + " -density " + c.density + " '" + tif + "' 2>/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        CTiffHeader tiff(tif.c_str());
        ASSERT_TRUE(tiff.IsValid());
        EXPECT_EQ(tiff.width, 7u);
        EXPECT_EQ(tiff.height, 5u);
        EXPECT_EQ(tiff.xResolution, c.dpi);
        EXPECT_EQ(tiff.yResolution, c.dpi);
        EXPECT_EQ(read_all(tiff, 0, 5), expected_rows(7, 0, 5, 3));
    }
}
