// The 44-byte header at its offsets, and which files the parser accepts.
#include "source/jobs/buffer_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace image_test {
namespace {

// The fields get different values, several of them with four different bytes, so a swapped field
// or a wrong byte order shows in the encoded header. The signature is left as empty_header sets
// it, and -2 checks that the sign survives. These sizes are meant for encode and decode only, not
// for parse.
BufferFileHeader distinct_header() {
    BufferFileHeader h = buffer_file::empty_header();
    h.pixel_type = 6;
    h.reserved = 0x0BADF00D;
    h.bits_per_sample = 16;
    h.origin_unit = 1200;
    h.origin_x = 0x01020304;
    h.origin_y = -2;
    h.bytes_per_line = 0x0A0B0C0D;
    h.lines = 7;
    h.x_dpi = 300;
    h.y_dpi = 0x12345678;
    return h;
}

TEST(BufferFileHeader, FieldsLieLittleEndianAtTheirOffsets) {
    uint8_t raw[buffer_file::kHeaderSize];
    buffer_file::encode(distinct_header(), raw);
    // Eleven fields of four bytes make up the 44. Lowest byte first, 1200 = 0x04B0 becomes B0 04
    // 00 00, 300 = 0x012C becomes 2C 01 00 00, and -2 becomes FE FF FF FF.
    const uint8_t expected[buffer_file::kHeaderSize] = {
        'N',  'E',  'L',  'O',                 // signature
        6,    0,    0,    0,                   // pixel type
        0x0D, 0xF0, 0xAD, 0x0B,                // reserved
        16,   0,    0,    0,                   // bits per sample
        0xB0, 0x04, 0,    0,                   // unit of the origin
        0x04, 0x03, 0x02, 0x01,                // origin x
        0xFE, 0xFF, 0xFF, 0xFF,                // origin y
        0x0D, 0x0C, 0x0B, 0x0A,                // bytes per line
        7,    0,    0,    0,                   // lines
        0x2C, 0x01, 0,    0,                   // x resolution
        0x78, 0x56, 0x34, 0x12,                // y resolution
    };
    EXPECT_EQ(std::memcmp(raw, expected, sizeof raw), 0);
    const BufferFileHeader back = buffer_file::decode(raw);
    EXPECT_TRUE(buffer_file::has_signature(back));
    EXPECT_EQ(back.reserved, 0x0BADF00D);
    EXPECT_EQ(back.origin_y, -2);
    EXPECT_EQ(back.bytes_per_line, 0x0A0B0C0D);
    EXPECT_EQ(back.y_dpi, 0x12345678);
}

TEST(BufferFileHeader, ParseAcceptsOnlyAFileOfExactlyHeaderAndLines) {
    struct Case {
        const char* what;
        int32_t bytes_per_line;
        int32_t lines;
        uint64_t file_size;
        bool accepted;
    };
    // The file size must equal 44 + bytes per line × lines, computed without wrapping, so 100 × 10
    // needs 1044. Agreement alone is not enough: the negative pair multiplies to 44 and the last
    // case matches its size exactly, yet both are refused.
    const Case cases[] = {
        {"exact", 100, 10, 1044, true},
        {"one byte more", 100, 10, 1045, false},
        {"one byte less", 100, 10, 1043, false},
        {"no pixels", 0, 0, 44, true},
        {"billions of lines", 3, 0x7FFFFFFF, 44 + 3000, false},
        // Negative sizes whose product is the file's pixel bytes.
        {"negative sizes", -4, -11, 88, false},
        // 0x10000 × 0x10001 wraps to 0x10000 in 32 bits.
        {"wrapping product", 0x10000, 0x10001, 44 + 0x10000, false},
        {"larger than a block", 0x7FFFFFFF, 4, 44 + 0x1FFFFFFFCull, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BufferFileHeader h = buffer_file::empty_header();
        h.bytes_per_line = c.bytes_per_line;
        h.lines = c.lines;
        uint8_t raw[buffer_file::kHeaderSize];
        buffer_file::encode(h, raw);
        // parse sees just the header bytes and a stated file size, so sizes of several gigabytes
        // can be tried without such a file.
        BufferFileHeader out{};
        EXPECT_EQ(buffer_file::parse(raw, sizeof raw, c.file_size, &out), c.accepted);
    }
}

TEST(BufferFileHeader, ParseRefusesAShortHeaderAndAnotherSignature) {
    BufferFileHeader h = buffer_file::empty_header();
    uint8_t raw[buffer_file::kHeaderSize];
    buffer_file::encode(h, raw);
    BufferFileHeader out{};
    // The second argument is the number of header bytes at hand, the third the size of the whole
    // file. Either one being a byte short is enough to refuse.
    EXPECT_FALSE(buffer_file::parse(raw, 43, 44, &out));
    EXPECT_FALSE(buffer_file::parse(raw, sizeof raw, 43, &out));
    // Turns NELO into NELP and leaves the other bytes alone, so the signature alone decides.
    raw[3] = 'P';
    EXPECT_FALSE(buffer_file::parse(raw, sizeof raw, 44, &out));
}

}  // namespace
}  // namespace image_test
