// TIFF files read back by Pillow, libtiff and ImageMagick; the directory
// byte for byte; the description text, tag blocks, CMYK and Lab forms.
#include "support/fileformat/tiff_writer.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "platform/win/clock.h"
#include "support/fileformat/session_table.h"
#include "tests/support/fileformat/writer_fixture.h"

namespace fileformat::fixture {
namespace {

struct TiffEntry {
    uint16_t tag = 0, type = 0;
    uint32_t count = 0, value = 0;
    size_t value_at = 0;  // where the value's bytes start in the file
};

size_t type_size(uint16_t type) {
    switch (type) {
    case 3:
        return 2;
    case 4:
        return 4;
    case 5:
        return 8;
    default:
        return 1;
    }
}

std::vector<TiffEntry> read_directory(const std::vector<uint8_t>& b) {
    std::vector<TiffEntry> entries;
    const uint32_t ifd = le32(b, 4);
    const uint16_t n = le16(b, ifd);
    for (uint16_t i = 0; i < n; ++i) {
        const size_t at = ifd + 2 + 12 * i;
        TiffEntry e{le16(b, at), le16(b, at + 2), le32(b, at + 4), le32(b, at + 8), at + 8};
        if (type_size(e.type) * e.count > 4)
            e.value_at = e.value;
        entries.push_back(e);
    }
    return entries;
}

const TiffEntry* find_entry(const std::vector<TiffEntry>& entries, uint16_t tag) {
    for (const TiffEntry& e : entries)
        if (e.tag == tag)
            return &e;
    return nullptr;
}

std::vector<uint8_t> strip_of(const std::vector<uint8_t>& b) {
    const auto entries = read_directory(b);
    const uint32_t offset = find_entry(entries, 273)->value;
    const uint32_t count = find_entry(entries, 279)->value;
    return std::vector<uint8_t>(b.begin() + offset, b.begin() + offset + count);
}

struct TiffType {
    const char* name;
    uint16_t mode, bits_per_pixel, bits_per_sample;
    uint32_t width;
};

const TiffType kLineArt{"line art", FILEFORMAT_LINE_ART, 1, 1, 40};
const TiffType kGrey8{"grey 8", FILEFORMAT_GREY, 8, 8, 37};
const TiffType kGrey16{"grey 16", FILEFORMAT_GREY, 16, 16, 37};
const TiffType kPalette{"palette", FILEFORMAT_PALETTE, 8, 8, 37};
const TiffType kRgb24{"rgb 24", FILEFORMAT_RGB, 24, 8, 37};
const TiffType kRgb48{"rgb 48", FILEFORMAT_RGB, 48, 16, 37};
const TiffType kCmyk32{"cmyk 32", FILEFORMAT_CMYK, 32, 8, 37};
const TiffType kCmyk64{"cmyk 64", FILEFORMAT_CMYK, 64, 16, 37};
const TiffType kHandoff{"cmyk hand-off 24", FILEFORMAT_CMYK, 24, 8, 37};
const TiffType kLab24{"lab 24", FILEFORMAT_LAB, 24, 8, 37};
const TiffType kLab48{"lab 48", FILEFORMAT_LAB, 48, 16, 37};

const BandPlan kPlans[] = {BandPlan::Straight, BandPlan::StagedAtLine, BandPlan::StagedStripes};

// What the file's strip must hold for an image's bytes.
std::vector<uint8_t> stored_form(const TestImage& image) {
    std::vector<uint8_t> out = image.data;
    if (image.mode == FILEFORMAT_CMYK && image.samples() == 4)
        for (uint8_t& v : out)
            v = static_cast<uint8_t>(255 - v);  // ink values
    if (image.mode == FILEFORMAT_LAB) {
        const size_t step = image.bits_per_sample == 16 ? 2 : 1;
        for (size_t p = 0; p < out.size(); p += 3 * step)
            for (size_t c = 1; c <= 2; ++c) {
                uint8_t* s = &out[p + c * step];
                if (step == 1) {
                    s[0] = static_cast<uint8_t>(s[0] - 128);
                } else {
                    int v = s[0] | s[1] << 8;
                    v = (v == 65535 ? 65534 : v) - 32767;
                    s[0] = static_cast<uint8_t>(v);
                    s[1] = static_cast<uint8_t>(v >> 8);
                }
            }
    }
    return out;
}

class TiffWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        const platform::SYSTEMTIME fixed{2024, 3, 0, 7, 14, 5, 9, 0};
        platform::set_local_time_override(&fixed);
    }
    void TearDown() override { platform::set_local_time_override(nullptr); }

    std::string write(const TiffType& t, BandPlan plan = BandPlan::Straight,
                      const PaletteMemory* palette = nullptr) {
        m_image = make_image(t.mode, t.bits_per_pixel, t.bits_per_sample, t.width, 23);
        const std::string path = m_test.file("image.tif");
        const FileFormatRecord record = make_record(
            FILEFORMAT_TIFF, m_image, plan == BandPlan::Straight ? 0 : 2, palette);
        EXPECT_EQ(write_file(path, record, m_image, plan).status, 0);
        return path;
    }

    WriterTest m_test;
    TestImage m_image;
};

TEST_F(TiffWriterTest, EightBitTypesReadBackInPillowPixelForPixel) {
    if (!pillow_available())
        GTEST_SKIP() << "Pillow (/usr/bin/python3 with python3-pil) is not installed";
    struct Case {
        TiffType type;
        const char* pillow_mode;
    };
    const Case cases[] = {{kLineArt, "1"}, {kGrey8, "L"},     {kPalette, "P"},
                          {kRgb24, "RGB"}, {kCmyk32, "CMYK"}, {kLab24, "LAB"}};
    PaletteMemory palette(distinct_palette(200));
    for (const Case& c : cases)
        for (BandPlan plan : kPlans) {
            SCOPED_TRACE(::testing::Message() << c.type.name << ", " << plan_name(plan));
            const std::string path =
                write(c.type, plan, c.type.mode == FILEFORMAT_PALETTE ? &palette : nullptr);
            const PillowImage read = pillow_read(path);
            ASSERT_TRUE(read.ok) << read.error;
            EXPECT_EQ(read.mode, c.pillow_mode);
            EXPECT_EQ(read.width, m_image.width);
            EXPECT_EQ(read.height, 23u);
            // Pillow's CMYK is ink and its TIFF Lab is the signed form.
            EXPECT_EQ(read.bytes, stored_form(m_image));
            if (c.type.mode == FILEFORMAT_PALETTE) {
                const auto entries = distinct_palette(200);
                ASSERT_EQ(read.palette.size(), 768u);
                EXPECT_EQ(read.palette[0], entries[0].red);
                EXPECT_EQ(read.palette[3 * 199 + 2], entries[199].blue);
                EXPECT_EQ(read.palette[3 * 200], 0);  // padding entries are black
            }
        }
}

TEST_F(TiffWriterTest, EveryTypeOpensInLibtiffWithoutComplaint) {
    if (!tool_exists("/usr/bin/tiffinfo") || !tool_exists("/usr/bin/tiff2rgba"))
        GTEST_SKIP() << "libtiff-tools (tiffinfo, tiff2rgba) are not installed";
    PaletteMemory palette(distinct_palette(200));
    const TiffType types[] = {kLineArt, kGrey8, kGrey16, kPalette, kRgb24, kRgb48,
                              kCmyk32,  kCmyk64, kHandoff, kLab24, kLab48};
    for (const TiffType& t : types) {
        SCOPED_TRACE(t.name);
        const std::string path = write(t, BandPlan::Straight, &palette);
        const bool handoff = t.mode == FILEFORMAT_CMYK && t.bits_per_pixel == 24;
        const CommandResult info = run_command({"/usr/bin/tiffinfo", "-D", path});
        EXPECT_EQ(info.exit_code, 0);
        // The separation program's hand-off keeps its three DotRange pairs.
        EXPECT_EQ(unexpected_libtiff_warnings(info.errors),
                  handoff ? "TIFFFetchNormalTag: Warning, incorrect count for field \"DotRange\", "
                            "expected 2, got 6.\n"
                          : "");
        EXPECT_NE(info.output.find("Image Width: " + std::to_string(t.width) + " Image Length: 23"),
                  std::string::npos);
        // libtiff's RGBA interface has no 3-ink or 16-bit ink separations.
        if (t.mode == FILEFORMAT_CMYK && (handoff || t.bits_per_sample == 16))
            continue;
        const std::string rgba = m_test.file("rgba.tif");
        const CommandResult converted = run_command({"/usr/bin/tiff2rgba", path, rgba});
        EXPECT_EQ(converted.exit_code, 0) << converted.errors;
        EXPECT_EQ(unexpected_libtiff_warnings(converted.errors), "");
    }
}

TEST_F(TiffWriterTest, Tiff2rgbaShowsTheImageItself) {
    if (!tool_exists("/usr/bin/tiff2rgba") || !pillow_available())
        GTEST_SKIP() << "tiff2rgba (libtiff-tools) or Pillow is not installed";
    PaletteMemory palette(distinct_palette(200));
    const auto entries = distinct_palette(200);
    for (const TiffType& t : {kGrey8, kPalette, kRgb24}) {
        SCOPED_TRACE(t.name);
        const std::string path = write(t, BandPlan::Straight, &palette);
        const std::string rgba = m_test.file("rgba.tif");
        ASSERT_EQ(run_command({"/usr/bin/tiff2rgba", "-c", "none", path, rgba}).exit_code, 0);
        const PillowImage read = pillow_read(rgba);
        ASSERT_TRUE(read.ok) << read.error;
        ASSERT_EQ(read.bytes.size(), 37u * 23 * 4);
        for (uint32_t y = 0; y < 23; ++y)
            for (uint32_t x = 0; x < 37; ++x) {
                const uint8_t* px = &read.bytes[(y * 37 + x) * 4];
                uint32_t expected[3];
                for (uint32_t c = 0; c < 3; ++c) {
                    if (t.mode == FILEFORMAT_GREY)
                        expected[c] = m_image.sample(x, y, 0);
                    else if (t.mode == FILEFORMAT_PALETTE) {
                        const PaletteEntry& e = entries[m_image.sample(x, y, 0)];
                        expected[c] = c == 0 ? e.red : c == 1 ? e.green : e.blue;
                    } else {
                        expected[c] = m_image.sample(x, y, c);
                    }
                }
                ASSERT_EQ(px[0], expected[0]) << x << "," << y;
                ASSERT_EQ(px[1], expected[1]) << x << "," << y;
                ASSERT_EQ(px[2], expected[2]) << x << "," << y;
            }
    }
}

TEST_F(TiffWriterTest, SixteenBitTypesReadBackInImageMagick) {
    if (!imagemagick_available())
        GTEST_SKIP() << "ImageMagick (/usr/bin/convert) is not installed";
    struct Case {
        TiffType type;
        const char* map;
    };
    for (const Case& c : {Case{kGrey16, "gray"}, Case{kRgb48, "rgb"}, Case{kCmyk64, "cmyk"}})
        for (BandPlan plan : kPlans) {
            SCOPED_TRACE(::testing::Message() << c.type.name << ", " << plan_name(plan));
            const std::string path = write(c.type, plan);
            const MagickRaw raw = imagemagick_raw(path, c.map, 16);
            ASSERT_TRUE(raw.ok) << raw.errors;
            EXPECT_EQ(raw.bytes, stored_form(m_image));
        }
}

TEST_F(TiffWriterTest, LabSamplesAreStoredSigned) {
    for (BandPlan plan : kPlans) {
        SCOPED_TRACE(plan_name(plan));
        for (const TiffType& t : {kLab24, kLab48}) {
            const std::string path = write(t, plan);
            EXPECT_EQ(strip_of(read_file(path)), stored_form(m_image));
        }
    }
    const std::string path = m_test.file("lab.tif");
    TestImage lab = make_image(FILEFORMAT_LAB, 24, 8, 1, 1);
    lab.data = {100, 0, 255};
    ASSERT_EQ(write_file(path, make_record(FILEFORMAT_TIFF, lab), lab, BandPlan::Straight).status, 0);
    EXPECT_EQ(strip_of(read_file(path)), (std::vector<uint8_t>{100, 0x80, 0x7F}));
}

TEST_F(TiffWriterTest, NeutralLabGreyIsStoredAndReadAsNeutral) {
    // Colour matching puts neutral a and b at 128: three greys of it.
    const std::string path = m_test.file("grey_lab.tif");
    TestImage lab = make_image(FILEFORMAT_LAB, 24, 8, 3, 1);
    lab.data = {40, 128, 128, 128, 128, 128, 230, 128, 128};
    ASSERT_EQ(write_file(path, make_record(FILEFORMAT_TIFF, lab), lab, BandPlan::Straight).status, 0);
    EXPECT_EQ(strip_of(read_file(path)), (std::vector<uint8_t>{40, 0, 0, 128, 0, 0, 230, 0, 0}));
    if (!imagemagick_available())
        GTEST_SKIP() << "ImageMagick (/usr/bin/convert) is not installed";
    const CommandResult text = run_command({"/usr/bin/convert", path, "-depth", "8", "txt:-"});
    ASSERT_EQ(text.exit_code, 0) << text.errors;
    // One line a pixel, ending in "cielab(L,a,b)".
    std::istringstream lines(text.output);
    std::string line;
    std::vector<std::array<double, 3>> read;
    while (std::getline(lines, line)) {
        const size_t at = line.find("cielab(");
        if (line[0] == '#' || at == std::string::npos)
            continue;
        std::array<double, 3> v{};
        ASSERT_EQ(std::sscanf(line.c_str() + at, "cielab(%lf,%lf,%lf)", &v[0], &v[1], &v[2]), 3) << line;
        read.push_back(v);
    }
    ASSERT_EQ(read.size(), 3u) << text.output;
    const double lightness[3] = {40 * 100.0 / 255, 128 * 100.0 / 255, 230 * 100.0 / 255};
    for (size_t p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        EXPECT_NEAR(read[p][0], lightness[p], 0.5);
        EXPECT_LE(std::fabs(read[p][1]), 0.5);  // within the rounding of one 8-bit step
        EXPECT_LE(std::fabs(read[p][2]), 0.5);
    }
}

TEST_F(TiffWriterTest, RgbDirectoryAndValuesStandByteForByte) {
    const std::string path = write(kRgb24);
    const std::vector<uint8_t> b = read_file(path);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 2), "II");
    EXPECT_EQ(le16(b, 2), 42);
    EXPECT_EQ(le32(b, 4), 8u);
    ASSERT_EQ(le16(b, 8), 23);
    struct Expected {
        uint16_t tag, type;
        uint32_t count, value;
    };
    const Expected expected[] = {
        {254, 4, 1, 0},       {256, 4, 1, 37},      {257, 4, 1, 23},      {258, 3, 3, 290},
        {259, 3, 1, 1},       {262, 3, 1, 2},       {270, 2, 48, 347},    {272, 2, 48, 395},
        {273, 4, 1, 443},     {277, 3, 1, 3},       {278, 4, 1, 23},      {279, 4, 1, 37 * 3 * 23},
        {282, 5, 1, 296},     {283, 5, 1, 304},     {284, 3, 1, 1},       {296, 3, 1, 2},
        {305, 2, 15, 312},    {306, 2, 20, 327},    {317, 3, 1, 1},       {37458, 1, 2, 0},
        {37459, 1, 2, 0},     {37460, 1, 2, 0},     {37461, 1, 2, 0},
    };
    for (size_t i = 0; i < 23; ++i) {
        SCOPED_TRACE(expected[i].tag);
        const size_t at = 10 + 12 * i;
        EXPECT_EQ(le16(b, at), expected[i].tag);
        EXPECT_EQ(le16(b, at + 2), expected[i].type);
        EXPECT_EQ(le32(b, at + 4), expected[i].count);
        EXPECT_EQ(le32(b, at + 8), expected[i].value);
    }
    EXPECT_EQ(le32(b, 286), 0u);  // no further directory
    EXPECT_EQ(le16(b, 290), 8);
    EXPECT_EQ(le16(b, 292), 8);
    EXPECT_EQ(le16(b, 294), 8);
    EXPECT_EQ(le32(b, 296), 300u);
    EXPECT_EQ(le32(b, 300), 1u);
    EXPECT_EQ(le32(b, 304), 150u);
    EXPECT_EQ(le32(b, 308), 1u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[312]), 15),
              std::string("NELO Ventora\0\0\0", 15));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[327]), 20),
              std::string("2024:03:07 14:05:09\0", 20));
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 347, b.begin() + 443), std::vector<uint8_t>(96, 0));
    EXPECT_EQ(b.size(), 443u + 37 * 3 * 23);
    EXPECT_EQ(b[443], m_image.data[0]);
}

TEST_F(TiffWriterTest, OnlyPaletteImagesCarryAFullColorMap) {
    PaletteMemory palette(distinct_palette(200));
    const auto entries = distinct_palette(200);
    for (const TiffType& t : {kLineArt, kGrey8}) {
        SCOPED_TRACE(t.name);
        const auto directory = read_directory(read_file(write(t, BandPlan::Straight, &palette)));
        EXPECT_EQ(directory.size(), 23u);
        EXPECT_EQ(find_entry(directory, 320), nullptr);
    }
    const std::vector<uint8_t> b = read_file(write(kPalette, BandPlan::Straight, &palette));
    const auto directory = read_directory(b);
    EXPECT_EQ(directory.size(), 24u);
    const TiffEntry* map = find_entry(directory, 320);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->type, 3);
    EXPECT_EQ(map->count, 768u);
    EXPECT_EQ(le16(b, map->value_at), entries[0].red * 256);
    EXPECT_EQ(le16(b, map->value_at + 2 * 199), entries[199].red * 256);
    EXPECT_EQ(le16(b, map->value_at + 2 * 200), 0);                 // padded
    EXPECT_EQ(le16(b, map->value_at + 2 * 256), entries[0].green * 256);
    EXPECT_EQ(le16(b, map->value_at + 2 * 512), entries[0].blue * 256);
}

TEST_F(TiffWriterTest, InkSeparationsCarryOneDotRangePairAndInkValues) {
    struct Case {
        TiffType type;
        uint32_t maximum;
    };
    for (const Case& c : {Case{kCmyk32, 255}, Case{kCmyk64, 65535}}) {
        SCOPED_TRACE(c.type.name);
        const std::vector<uint8_t> b = read_file(write(c.type));
        const auto directory = read_directory(b);
        EXPECT_EQ(directory.size(), 24u);
        const TiffEntry* range = find_entry(directory, 336);
        ASSERT_NE(range, nullptr);
        EXPECT_EQ(range->count, 2u);
        EXPECT_EQ(le16(b, range->value_at), 0);
        EXPECT_EQ(le16(b, range->value_at + 2), c.maximum);
        EXPECT_EQ(find_entry(directory, 262)->value, 5u);
        EXPECT_EQ(strip_of(b), stored_form(m_image));
    }
}

TEST_F(TiffWriterTest, SeparationHandOffKeepsItsOwnForm) {
    const std::vector<uint8_t> b = read_file(write(kHandoff));
    const auto directory = read_directory(b);
    ASSERT_EQ(directory.size(), 24u);
    const TiffEntry* range = find_entry(directory, 336);
    ASSERT_NE(range, nullptr);
    ASSERT_EQ(range->count, 6u);
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(le16(b, range->value_at + 4 * s), 255);
        EXPECT_EQ(le16(b, range->value_at + 4 * s + 2), 0);
    }
    // Values: BitsPerSample (6), 2 resolutions, Software, DateTime, DotRange (12), 2 texts.
    EXPECT_EQ(find_entry(directory, 258)->value, 302u);
    EXPECT_EQ(range->value_at, 359u);
    EXPECT_EQ(find_entry(directory, 270)->value, 371u);
    EXPECT_EQ(find_entry(directory, 273)->value, 467u);
    EXPECT_EQ(strip_of(b), m_image.data);  // the band's bytes as they came
}

TEST_F(TiffWriterTest, DescriptionStaysForLaterFilesAndTagBlocksForOne) {
    const char text[] = "Model 7 at 1200 dpi";
    ASSERT_EQ(file_format_command(FILEFORMAT_DESCRIPTION, -1, const_cast<char*>(text)), 0);
    const uint8_t long_block[] = {6, 0, 'o', 'p', 't', 'i', 'o', 'n'};
    const uint8_t short_block[] = {3, 0, 0xA1, 0xB2, 0xC3};
    ASSERT_EQ(file_format_command(20, -1, const_cast<uint8_t*>(long_block)), 0);
    ASSERT_EQ(file_format_command(23, -1, const_cast<uint8_t*>(short_block)), 0);

    const std::vector<uint8_t> first = read_file(write(kGrey8));
    const auto d1 = read_directory(first);
    for (uint16_t tag : {270, 272}) {
        const TiffEntry* e = find_entry(d1, tag);
        EXPECT_EQ(e->count, 48u);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&first[e->value_at])), text);
    }
    const TiffEntry* block = find_entry(d1, 37458);
    EXPECT_EQ(block->count, 6u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&first[block->value_at]), 6), "option");
    const TiffEntry* inline_block = find_entry(d1, 37461);
    EXPECT_EQ(inline_block->count, 3u);
    EXPECT_EQ(inline_block->value, 0x00C3B2A1u);  // in the entry itself
    // The value area ends with the 6-byte block; the 3-byte one takes no room.
    EXPECT_EQ(find_entry(d1, 273)->value, block->value_at + 6);

    const std::vector<uint8_t> second = read_file(write(kGrey8));
    const auto d2 = read_directory(second);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&second[find_entry(d2, 270)->value_at])),
              text);
    for (uint16_t tag : {37458, 37459, 37460, 37461}) {
        EXPECT_EQ(find_entry(d2, tag)->count, 2u);
        EXPECT_EQ(find_entry(d2, tag)->value, 0u);
    }
}

TEST_F(TiffWriterTest, AnEmptyTagBlockEmptiesItsSlot) {
    const uint8_t block[] = {5, 0, 1, 2, 3, 4, 5};
    const uint8_t empty[] = {0, 0};
    ASSERT_EQ(file_format_command(20, -1, const_cast<uint8_t*>(block)), 0);
    ASSERT_EQ(file_format_command(20, -1, const_cast<uint8_t*>(empty)), 0);
    const auto directory = read_directory(read_file(write(kGrey8)));
    EXPECT_EQ(find_entry(directory, 37458)->count, 2u);
    EXPECT_EQ(find_entry(directory, 37458)->value, 0u);
}

TEST_F(TiffWriterTest, ALongDescriptionIsCutToKeepItsTerminator) {
    const std::string text(100, 'd');
    ASSERT_EQ(file_format_command(FILEFORMAT_DESCRIPTION, -1, const_cast<char*>(text.c_str())), 0);
    for (const TiffType& t : {kGrey8, kHandoff}) {
        SCOPED_TRACE(t.name);
        const std::vector<uint8_t> b = read_file(write(t));
        const auto directory = read_directory(b);
        const TiffEntry* e = find_entry(directory, 270);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[e->value_at]), 47), text.substr(0, 47));
        // The hand-off reader takes all 48 bytes as they always came.
        EXPECT_EQ(b[e->value_at + 47], t.mode == FILEFORMAT_GREY ? 0 : 'd');
    }
}

}  // namespace
}  // namespace fileformat::fixture
