#include "source/twain/files/dib_reader.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

const std::string kData = std::string(VENTORA_SOURCE_DIR) + "tests/source/twain/files/data/";

std::vector<uint8_t> file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void put_u32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// A packed 1-bit DIB of the given size with its two colours and zero rows.
std::vector<uint8_t> packed_mono(int32_t width, int32_t height) {
    const uint64_t stride = dib::stride_of(width, 1);
    const uint64_t rows = static_cast<uint64_t>(height < 0 ? -int64_t{height} : height);
    std::vector<uint8_t> out(40 + 8 + static_cast<size_t>(stride * rows), 0);
    put_u32(out, 0, 40);                             // biSize
    put_u32(out, 4, static_cast<uint32_t>(width));   // biWidth
    put_u32(out, 8, static_cast<uint32_t>(height));  // biHeight
    out[12] = 1;                                     // biPlanes
    out[14] = 1;                                     // biBitCount
    put_u32(out, 32, 2);                             // biClrUsed
    return out;
}

}  // namespace

TEST(DibReader, ReadsTheLayoutOfTheHandMadeFiles) {
    struct Case {
        const char* file;
        int32_t width, height;
        uint16_t bits;
        size_t colours;
        uint64_t bits_offset, stride;
    };
    const Case cases[] = {
        {"rgb24_7x5.bmp", 7, 5, 24, 0, 54, 24},
        {"rgb32_3x4_top_down.bmp", 3, -4, 32, 0, 54, 12},
        {"pal8_5x3.bmp", 5, 3, 8, 20, 54 + 80, 8},
        {"pal4_6x2.bmp", 6, 2, 4, 16, 54 + 64, 4},
        {"mono_9x2_gap.bmp", 9, 2, 1, 2, 54 + 8 + 6, 4},  // rows start past a gap
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::vector<uint8_t> bytes = file_bytes(kData + c.file);
        ASSERT_FALSE(bytes.empty());
        dib::Layout layout;
        ASSERT_EQ(dib::parse_file(bytes.data(), bytes.size(), &layout), dib::ParseStatus::kOk);
        EXPECT_EQ(layout.width, c.width);
        EXPECT_EQ(layout.height, c.height);
        EXPECT_EQ(layout.rows, static_cast<uint32_t>(c.height < 0 ? -c.height : c.height));
        EXPECT_EQ(layout.bit_count, c.bits);
        EXPECT_EQ(layout.colours.size(), c.colours);
        EXPECT_EQ(layout.bits_offset, c.bits_offset);
        EXPECT_EQ(layout.stride, c.stride);
        EXPECT_EQ(layout.x_pels_per_meter, 2835u);
        EXPECT_EQ(layout.y_pels_per_meter, 3780u);
    }
}

TEST(DibReader, ColourTableEntriesKeepTheirByteOrder) {
    const std::vector<uint8_t> bytes = file_bytes(kData + "pal8_5x3.bmp");
    dib::Layout layout;
    ASSERT_EQ(dib::parse_file(bytes.data(), bytes.size(), &layout), dib::ParseStatus::kOk);
    ASSERT_EQ(layout.colours.size(), 20u);
    // Entry i: blue 3i, green 255 - i, red 7i, reserved 0x77.
    EXPECT_EQ(layout.colours[5].blue, 15);
    EXPECT_EQ(layout.colours[5].green, 250);
    EXPECT_EQ(layout.colours[5].red, 35);
    EXPECT_EQ(layout.colours[5].reserved, 0x77);
}

TEST(DibReader, APackedDibIsTheFileWithoutItsFileHeader) {
    const std::vector<uint8_t> file = file_bytes(kData + "pal4_6x2.bmp");
    const std::vector<uint8_t> packed(file.begin() + 14, file.end());
    dib::Layout layout;
    ASSERT_EQ(dib::parse_packed(packed.data(), packed.size(), &layout), dib::ParseStatus::kOk);
    EXPECT_EQ(layout.bits_offset, 40u + 64u);
    EXPECT_EQ(layout.colours.size(), 16u);
    // With the file header in front, "BM" and the file size read as a
    // header size far past the end.
    EXPECT_EQ(dib::parse_packed(file.data(), file.size(), &layout), dib::ParseStatus::kTruncatedHeader);
}

TEST(DibReader, RefusesEveryDamagedFileWithItsOwnStatus) {
    using S = dib::ParseStatus;
    struct Case {
        const char* file;
        S status;
    };
    const Case cases[] = {
        {"empty.bmp", S::kTruncatedHeader},
        {"truncated_file_header.bmp", S::kTruncatedHeader},
        {"not_a_bitmap.bmp", S::kNotABitmapFile},
        {"truncated_info_header.bmp", S::kTruncatedHeader},
        {"core_header.bmp", S::kUnsupportedHeader},
        {"info_header_beyond_file.bmp", S::kTruncatedHeader},
        {"zero_width.bmp", S::kBadWidth},
        {"negative_width.bmp", S::kBadWidth},
        {"zero_height.bmp", S::kBadHeight},
        {"most_negative_height.bmp", S::kBadHeight},
        {"two_planes.bmp", S::kBadPlanes},
        {"bit_count_16.bmp", S::kUnsupportedBitCount},
        {"rle8_compressed.bmp", S::kCompressed},
        {"colour_table_too_large.bmp", S::kColourTableTooLarge},
        {"colour_table_beyond_file.bmp", S::kColourTableOutsideFile},
        {"true_colour_table_beyond_file.bmp", S::kColourTableOutsideFile},
        {"pixel_offset_inside_header.bmp", S::kPixelOffsetInsideHeader},
        {"pixel_offset_beyond_file.bmp", S::kPixelsOutsideFile},
        {"rows_beyond_file.bmp", S::kPixelsOutsideFile},
        {"width_overflow.bmp", S::kPixelsOutsideFile},
        {"rows_times_stride_wraps.bmp", S::kPixelsOutsideFile},
        {"wider_than_a_bitmap.bmp", S::kImageTooLarge},
    };
    std::set<std::string> listed;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        listed.insert(c.file);
        const std::vector<uint8_t> bytes = file_bytes(kData + "malformed/" + c.file);
        dib::Layout layout;
        EXPECT_EQ(dib::parse_file(bytes.data(), bytes.size(), &layout), c.status);
    }
    // Every damaged bitmap in the folder has its row above.
    DIR* folder = opendir((kData + "malformed").c_str());
    ASSERT_NE(folder, nullptr);
    while (const dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".bmp") == 0) {
            EXPECT_EQ(listed.count(name), 1u) << name << " has no expected status";
        }
    }
    closedir(folder);
}

TEST(DibReader, EveryCutOfASoundFileIsRefused) {
    // Exact-size copies, so a read past the cut would show under the
    // address sanitizer as well as in the status.
    for (const char* name : {"rgb24_7x5.bmp", "pal8_5x3.bmp", "mono_9x2_gap.bmp"}) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> whole = file_bytes(kData + name);
        for (size_t cut = 0; cut < whole.size(); ++cut) {
            const std::vector<uint8_t> part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
            dib::Layout layout;
            EXPECT_NE(dib::parse_file(part.data(), part.size(), &layout), dib::ParseStatus::kOk) << cut;
        }
    }
}

TEST(DibReader, BitmapsAreBoundedInSideAndPixels) {
    struct Case {
        int32_t width, height;
        dib::ParseStatus status;
    };
    const Case cases[] = {
        {0x8000, 1, dib::ParseStatus::kOk},
        {0x8001, 1, dib::ParseStatus::kImageTooLarge},
        {1, -0x8001, dib::ParseStatus::kImageTooLarge},
        {8192, 8192, dib::ParseStatus::kOk},           // exactly the pixel bound
        {8192, 8193, dib::ParseStatus::kImageTooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        const std::vector<uint8_t> bytes = packed_mono(c.width, c.height);
        dib::Layout layout;
        EXPECT_EQ(dib::parse_packed(bytes.data(), bytes.size(), &layout), c.status);
    }
}

// A transfer's image is bounded by the batch's sides, not by what a
// window's bitmap may hold: A4 at 1200 dpi passes, a side beyond 30000
// does not.
TEST(DibReader, TransferFilesAreBoundByTheTransfersSides) {
    struct Case {
        int32_t width, height;
        dib::ParseStatus window, transfer;
    };
    using S = dib::ParseStatus;
    const Case cases[] = {
        {9921, 14031, S::kImageTooLarge, S::kOk},
        {30000, 30000, S::kImageTooLarge, S::kOk},
        {30001, 8, S::kOk, S::kImageTooLarge},
        {8, -30001, S::kOk, S::kImageTooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        const std::vector<uint8_t> packed = packed_mono(c.width, c.height);
        std::vector<uint8_t> file(14, 0);
        file[0] = 'B';                                          // bfType
        file[1] = 'M';
        put_u32(file, 10, 14 + 40 + 8);                         // bfOffBits
        file.insert(file.end(), packed.begin(), packed.end());
        put_u32(file, 2, static_cast<uint32_t>(file.size()));   // bfSize
        dib::Layout layout;
        EXPECT_EQ(dib::parse_file(file.data(), file.size(), &layout), c.window);
        EXPECT_EQ(dib::parse_file(file.data(), file.size(), &layout, dib::kTransferBounds), c.transfer);
    }
}

TEST(DibReader, RowsArePaddedToFourBytes) {
    struct Case {
        int32_t width;
        uint16_t bits;
        uint64_t stride;
    };
    const Case cases[] = {{1, 1, 4}, {33, 1, 8}, {9, 4, 8}, {5, 8, 8}, {7, 24, 24}, {3, 32, 12},
                          {0x7FFFFFFF, 32, 0x1FFFFFFFCull}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " px, " << c.bits << " bpp");
        EXPECT_EQ(dib::stride_of(c.width, c.bits), c.stride);
    }
}
