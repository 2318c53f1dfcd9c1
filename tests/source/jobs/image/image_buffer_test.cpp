// Image buffers: creation and lines, the raw file round trip per pixel type
// and the files it refuses, scan-bed geometry, region histograms, picking
// pixels, tables, and the grey, RGB and turned copies.
#include "source/jobs/image_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>

#include "image_fixture.h"
#include "pillow_oracle.h"
#include "platform/win/disk.h"
#include "platform/win/responder.h"
#include "source/twain/text/text_ids.h"

namespace image_test {
namespace {

// Each test gets a new fixture, so scratch files and the message box log start fresh. The buffers
// themselves are built inside the tests.
class ImageBufferTest : public ImageFixture {};

// A buffer holding pixels, with the header's sizes.
std::unique_ptr<CImageBuffer> make_image(const BufferFileHeader& header, const std::vector<uint8_t>& pixels,
                                         int negative = 0) {
    // The negative flag goes in through the constructor and the sizes come from the header. A
    // header that Create refuses gives a null pointer instead of an unusable buffer.
    auto image = std::make_unique<CImageBuffer>(negative);
    if (!image->Create(header))
        return nullptr;
    // Lines lie packed in the vector without padding, so line y starts at y × bytes_per_line. The
    // vector must hold at least bytes_per_line × lines bytes.
    for (int y = 0; y < header.lines; ++y)
        image->WriteLine(y, pixels.data() + static_cast<size_t>(y) * header.bytes_per_line, header.bytes_per_line);
    return image;
}

std::vector<uint8_t> pixels_of(const CImageBuffer& image) {
    // The size comes from the buffer's own header, so a wrong width or line count shows up as a
    // vector of another length. A line that ReadLine refuses would stay zero.
    std::vector<uint8_t> pixels(static_cast<size_t>(image.GetBytesPerLine()) * image.GetLines());
    for (int y = 0; y < image.GetLines(); ++y)
        image.ReadLine(y, pixels.data() + static_cast<size_t>(y) * image.GetBytesPerLine(), image.GetBytesPerLine());
    return pixels;
}

// Compares the two headers in their encoded file form, not as structs, so padding bytes between
// fields cannot decide the result.
bool same_header(const BufferFileHeader& a, const BufferFileHeader& b) {
    uint8_t ra[buffer_file::kHeaderSize];
    uint8_t rb[buffer_file::kHeaderSize];
    buffer_file::encode(a, ra);
    buffer_file::encode(b, rb);
    return std::memcmp(ra, rb, sizeof ra) == 0;
}

void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    // Opening cuts off any earlier content of the same name, and the stream closes when it leaves
    // scope, so the file is complete before a caller loads it.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST_F(ImageBufferTest, CreateFillsWhiteAndLinesAreCutToTheImage) {
    CImageBuffer image;
    // A buffer without pixels still carries a header with a valid signature, so code that looks at
    // the header first does not see garbage.
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_TRUE(buffer_file::has_signature(*image.GetHeader()));
    ASSERT_TRUE(image.Create(make_header(buffer_file::kRgb, 8, 5, 3)));
    EXPECT_FALSE(image.IsEmpty());
    EXPECT_TRUE(image.IsColor());
    EXPECT_EQ(image.GetPixelWidth(), 5);
    // 5 RGB pixels take 15 bytes a line, and 3 lines make 45 bytes, each of them 255 after Create.
    EXPECT_EQ(pixels_of(image), std::vector<uint8_t>(45, 255));

    const std::vector<uint8_t> source = pattern(5, 3, 3);
    // From line 2, 30 bytes are offered but only the last line's 15 fit.
    ASSERT_TRUE(image.WriteLine(2, source.data(), 30));
    // The zero fill makes an overrun visible: bytes 0..14 must come from the image and byte 15
    // must still be 0.
    std::vector<uint8_t> back(30, 0);
    ASSERT_TRUE(image.ReadLine(2, back.data(), 30));
    EXPECT_TRUE(std::equal(source.begin(), source.begin() + 15, back.begin()));
    EXPECT_EQ(back[15], 0);  // nothing written past the image's end
    // Lines run from 0 to 2, so 3 is the first index past the end. A bad index or a count of zero
    // is refused, whereas too large a count is cut.
    EXPECT_FALSE(image.ReadLine(3, back.data(), 1));
    EXPECT_FALSE(image.ReadLine(-1, back.data(), 1));
    EXPECT_FALSE(image.WriteLine(0, source.data(), 0));
    CImageBuffer empty;
    EXPECT_FALSE(empty.ReadLine(0, back.data(), 1));
}

TEST_F(ImageBufferTest, PixelWidthAndColourFollowThePixelType) {
    struct Case {
        int pixel_type;
        int bytes_per_line;
        int width;
        BOOL colour;
    };
    // Type 0 packs 8 pixels in a byte, so 3 bytes are 24 pixels; type 6 takes 3 bytes a pixel, so
    // 21 bytes are 7. Type 5 counts as colour, yet its width equals its byte count.
    const Case cases[] = {{0, 3, 24, FALSE}, {2, 7, 7, FALSE}, {6, 21, 7, TRUE}, {5, 21, 21, TRUE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixel_type);
        BufferFileHeader h = make_header(c.pixel_type, 8, 1, 2);
        // Replaces the line size that make_header worked out, so the width must come from
        // bytes_per_line and the pixel type.
        h.bytes_per_line = c.bytes_per_line;
        CImageBuffer image;
        ASSERT_TRUE(image.Create(h));
        EXPECT_EQ(image.GetPixelWidth(), c.width);
        EXPECT_EQ(image.IsColor(), c.colour);
    }
}

TEST_F(ImageBufferTest, SaveAndLoadRoundTripEveryPixelType) {
    struct Case {
        const char* what;
        int pixel_type;
        int bits;
    };
    const Case cases[] = {
        {"line art", buffer_file::kLineArt, 1}, {"grey", buffer_file::kGrey, 8},
        {"grey 16", buffer_file::kGrey, 16},    {"rgb", buffer_file::kRgb, 8},
        {"rgb 16", buffer_file::kRgb, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The two resolutions differ so that swapped fields would show. A width of 11 is no
        // multiple of 8, so a line art line needs 2 bytes, the second partly used.
        const BufferFileHeader header = make_header(c.pixel_type, c.bits, 11, 5, 150, 75);
        // The pattern is laid over bytes, not pixels: a 16-bit RGB line has 11 × 3 × 2 = 66 bytes,
        // which gives 330 for 5 lines. This way one call serves each pixel type.
        std::vector<uint8_t> pixels = pattern(header.bytes_per_line, header.lines, 1);
        auto image = make_image(header, pixels, 1);
        ASSERT_NE(image, nullptr);
        const std::string file = path("buffer.raw");
        int failure = 0;
        ASSERT_TRUE(image->SaveFile(file.c_str(), &failure));
        EXPECT_EQ(failure, 0);

        std::vector<uint8_t> bytes = read_all(file);
        // The file is the 44-byte header followed directly by the pixels. The image carries
        // negative flag 1, yet the header bytes must equal the plain encoded header, so the flag
        // leaves no trace there.
        ASSERT_EQ(bytes.size(), 44u + pixels.size());
        uint8_t raw[buffer_file::kHeaderSize];
        buffer_file::encode(header, raw);
        EXPECT_EQ(std::memcmp(bytes.data(), raw, sizeof raw), 0);

        CImageBuffer loaded;
        ASSERT_TRUE(loaded.LoadFile(file.c_str(), &failure));
        EXPECT_EQ(failure, 0);
        EXPECT_TRUE(same_header(*loaded.GetHeader(), header));
        EXPECT_EQ(pixels_of(loaded), pixels);
    }
    EXPECT_TRUE(warning_texts().empty());
}

TEST_F(ImageBufferTest, AHundredByTenGreyImageIsA1044ByteFile) {
    auto image = make_image(make_header(buffer_file::kGrey, 8, 100, 10), pattern(100, 10, 1));
    ASSERT_NE(image, nullptr);
    const std::string file = path("grey.raw");
    ASSERT_TRUE(image->SaveFile(file.c_str(), nullptr));
    std::vector<uint8_t> bytes = read_all(file);
    EXPECT_EQ(bytes.size(), 1044u);
    // One byte too many is enough for a refusal: the file size must match the header exactly. The
    // failure code stays 0, so the caller has no message to show.
    bytes.push_back(0);
    write_bytes(file, bytes);
    CImageBuffer loaded;
    int failure = 0;
    EXPECT_FALSE(loaded.LoadFile(file.c_str(), &failure));
    EXPECT_EQ(failure, 0);
}

TEST_F(ImageBufferTest, DamagedFilesAreRefusedSilentlyAndTheBufferKeepsItsImage) {
    // 6 bytes a line and 4 lines make 24 pixel bytes. Most of the cases below keep that payload,
    // so the changed header field is what has to cause the refusal.
    const BufferFileHeader good = make_header(buffer_file::kGrey, 8, 6, 4);
    auto header_bytes = [](const BufferFileHeader& h) {
        uint8_t raw[buffer_file::kHeaderSize];
        buffer_file::encode(h, raw);
        return std::vector<uint8_t>(raw, raw + sizeof raw);
    };
    auto file_of = [&](BufferFileHeader h, size_t pixel_bytes) {
        std::vector<uint8_t> bytes = header_bytes(h);
        bytes.resize(bytes.size() + pixel_bytes, 0x5A);
        return bytes;
    };
    const std::vector<uint8_t> good_bytes = header_bytes(good);
    BufferFileHeader wrong_signature = good;
    wrong_signature.signature[0] = 'L';
    BufferFileHeader billions = good;
    billions.lines = 2000000000;
    // The product of the two negative sizes is -4 × -6 = 24, which matches the payload, so a check
    // of the product alone would let this header through.
    BufferFileHeader negative = good;
    negative.bytes_per_line = -4;
    negative.lines = -6;
    // 0 × 6553600 is 0, which agrees with a file that ends after its header. The sizes are
    // consistent here, but there is nothing to load.
    BufferFileHeader no_pixels = good;
    no_pixels.bytes_per_line = 0;
    no_pixels.lines = 6553600;
    // 0x10000 × 0x10001 is 0x100010000, which cut to 32 bits is 0x10000. The file holds just that
    // many pixel bytes, so only a wider product tells the two apart.
    BufferFileHeader wrapping = good;
    wrapping.bytes_per_line = 0x10000;
    wrapping.lines = 0x10001;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"size_one_more.raw", file_of(good, 25)},
        {"size_one_less.raw", file_of(good, 23)},
        {"wrong_signature.raw", file_of(wrong_signature, 24)},
        {"billions_of_lines.raw", file_of(billions, 24)},
        {"negative_sizes.raw", file_of(negative, 24)},
        {"wrapping_product.raw", file_of(wrapping, 0x10000)},
        {"no_pixels.raw", file_of(no_pixels, 0)},
        {"truncated_header.raw", std::vector<uint8_t>(good_bytes.begin(), good_bytes.begin() + 30)},
        {"empty.raw", {}},
    };
    const std::vector<uint8_t> kept_pixels = pattern(3, 2, 3);
    auto image = make_image(make_header(buffer_file::kRgb, 8, 3, 2), kept_pixels);
    ASSERT_NE(image, nullptr);
    // Copied by value, because GetHeader points at the live header, and comparing that with itself
    // after a load would prove nothing.
    const BufferFileHeader kept = *image->GetHeader();
    // One buffer goes through every case, so a load must check the file before it replaces the
    // header or the pixels. A half-done load would show in the comparisons below.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_bytes(path(c.name), c.bytes);
        int failure = 0;
        EXPECT_FALSE(image->LoadFile(path(c.name).c_str(), &failure));
        EXPECT_EQ(failure, 0);
        EXPECT_TRUE(same_header(*image->GetHeader(), kept));
        EXPECT_EQ(pixels_of(*image), kept_pixels);
    }
    EXPECT_TRUE(warning_texts().empty());
}

// The image names the message; showing it is its caller's part.
TEST_F(ImageBufferTest, OnlyAFailedOpenAndTooLittleSpaceSpeak) {
    CImageBuffer image;
    // The failure pointer is optional: a null one must be accepted, and the call still returns
    // false.
    EXPECT_FALSE(image.LoadFile(path("missing.raw").c_str(), nullptr));
    int failure = 0;
    EXPECT_FALSE(image.LoadFile(path("missing.raw").c_str(), &failure));
    EXPECT_EQ(failure, text::kTextMsgErrorOpenFile);

    // 100 × 10 bytes need ((1000 + 1067) / 1024) × 3 / 2 = 3 KB free.
    auto grey = make_image(make_header(buffer_file::kGrey, 8, 100, 10), pattern(100, 10, 1));
    ASSERT_NE(grey, nullptr);
    // One byte short of the limit. 2067 / 1024 is cut to 2, and 2 × 3 / 2 gives 3 KB. The provider
    // stays in force until another call or TearDown replaces it.
    platform::set_free_space_provider([](const std::string&) -> uint64_t { return 3 * 1024 - 1; });
    EXPECT_FALSE(grey->SaveFile(path("a.raw").c_str(), nullptr));
    failure = 0;
    EXPECT_FALSE(grey->SaveFile(path("a.raw").c_str(), &failure));
    EXPECT_EQ(failure, text::kTextMsgNoSpaceToSave);
    // The space check has to come before any writing, so a refused save leaves no bytes behind.
    EXPECT_TRUE(read_all(path("a.raw")).empty());
    // Exactly 3072 free bytes are enough, so the limit itself belongs to the accepted range.
    platform::set_free_space_provider([](const std::string&) -> uint64_t { return 3 * 1024; });
    failure = 0;
    EXPECT_TRUE(grey->SaveFile(path("a.raw").c_str(), &failure));
    EXPECT_EQ(failure, 0);
    // There is room enough here, so this save fails for want of an image, and that case reports no
    // message.
    CImageBuffer empty;
    EXPECT_FALSE(empty.SaveFile(path("b.raw").c_str(), &failure));
    EXPECT_EQ(failure, 0);
    EXPECT_TRUE(warning_texts().empty());
}

// A header no block can be made for names the low-memory message, for the
// creator's caller and for the copies that create; one without pixels
// needs no message.
TEST_F(ImageBufferTest, ABlockThatCannotBeHadNamesTheLowMemoryMessage) {
    BufferFileHeader negative = make_header(buffer_file::kRgb, 8, 4, 3);
    negative.lines = -3;
    BufferFileHeader no_pixels = make_header(buffer_file::kRgb, 8, 4, 3);
    no_pixels.lines = 0;
    struct Case { const char* what; BufferFileHeader header; int failure; };
    const Case cases[] = {
        {"negative lines", negative, text::kTextMemoryLow},
        {"no pixels", no_pixels, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CImageBuffer image;
        // Starting at -1 tells an untouched code from one set to 0: the case without pixels must
        // leave the variable alone.
        int failure = -1;
        EXPECT_FALSE(image.Create(c.header, &failure));
        EXPECT_EQ(failure, c.failure == 0 ? -1 : c.failure);
        EXPECT_FALSE(image.Create(c.header));
    }
    auto grey = make_image(make_header(buffer_file::kGrey, 8, 4, 3), pattern(4, 3, 1));
    ASSERT_NE(grey, nullptr);
    // GetHeader gives access to the live header, so this changes the stated width while the block
    // keeps its 12 bytes. ToRgb has to fail on the size before it reads lines that long.
    grey->GetHeader()->bytes_per_line = INT32_MAX;  // three times that overflows the copy's line
    int failure = 0;
    EXPECT_EQ(grey->ToRgb(&failure), nullptr);
    EXPECT_EQ(failure, text::kTextMemoryLow);
    EXPECT_TRUE(warning_texts().empty());
}

TEST_F(ImageBufferTest, CopyTakesHeaderPixelsAndTheNegativeFlag) {
    const BufferFileHeader header = make_header(buffer_file::kRgb, 8, 4, 3);
    auto source = make_image(header, pattern(4, 3, 3), 1);
    // Built with flag 0, so the 1 found after CopyFrom can only come from the source.
    CImageBuffer copy(0);
    ASSERT_TRUE(copy.CopyFrom(*source));
    EXPECT_TRUE(same_header(*copy.GetHeader(), header));
    EXPECT_EQ(pixels_of(copy), pattern(4, 3, 3));
    EXPECT_EQ(copy.GetNegativeFlag(), 1);
}

TEST_F(ImageBufferTest, BedCoordinatesAndPixels) {
    // 13 × 9 pixels at 100 dpi placed at (300, 600) in 1/1200 inch.
    CImageBuffer image;
    // At 100 dpi a pixel is 1200 / 100 = 12 bed units wide, hence the factor 12 in the bounds
    // below. The right and bottom edges lie one past the last pixel.
    ASSERT_TRUE(image.Create(make_header(buffer_file::kRgb, 8, 13, 9)));
    RECT bounds{};
    image.GetBoundsRect(&bounds);
    EXPECT_EQ(bounds.left, 300);
    EXPECT_EQ(bounds.top, 600);
    EXPECT_EQ(bounds.right, 300 + 13 * 12);
    EXPECT_EQ(bounds.bottom, 600 + 9 * 12);
    // (420 - 300) × 100 / 1200 is 10 for x. The y result of 10 lies below the last line, 8, so the
    // conversion does not clamp to the image and callers must check the range.
    POINT p{420, 725};
    image.ToPixelPoint(&p);
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 10);  // 125 × 100 / 1200, truncated

    // Unit 600 doubles the origin to 1200ths: 150 becomes 300 and 301 becomes 602. Pixels are 4
    // units wide at 300 dpi and 8 high at 150 dpi, so the extent is 7 × 4 = 28 by 5 × 8 = 40.
    BufferFileHeader half = make_header(buffer_file::kGrey, 8, 7, 5, 300, 150);
    half.origin_unit = 600;
    half.origin_x = 150;
    half.origin_y = 301;
    ASSERT_TRUE(image.Create(half));
    image.GetBoundsRect(&bounds);
    EXPECT_EQ(bounds.left, 300);
    EXPECT_EQ(bounds.top, 602);
    EXPECT_EQ(bounds.right, 300 + 28);
    EXPECT_EQ(bounds.bottom, 602 + 40);

    // A damaged header with no resolution or unit has an empty extent.
    BufferFileHeader zero = make_header(buffer_file::kGrey, 8, 7, 5, 0, 0);
    // With zero resolutions and a zero unit the scaling has nothing to divide by, so it must guard
    // its divisors instead of failing.
    zero.origin_unit = 0;
    ASSERT_TRUE(image.Create(zero));
    image.GetBoundsRect(&bounds);
    EXPECT_EQ(bounds.right - bounds.left, 0);
    EXPECT_EQ(bounds.bottom - bounds.top, 0);
}

TEST_F(ImageBufferTest, SamplingSteps) {
    struct Case {
        RECT pixels;
        int x;
        int y;
    };
    // The cases agree with the whole root of area / 10000, at least 1: 300 × 300 gives 3, and 1000
    // × 50 gives 2. Narrow regions hold x back: a width of 4 gets step 2 while y gets 4. An
    // inverted rectangle gets 1 and 1.
    const Case cases[] = {
        {{0, 0, 300, 300}, 3, 3},   {{0, 0, 99, 101}, 1, 1},      {{0, 0, 2, 20000}, 1, 2},
        {{5, 5, 1005, 55}, 2, 2},   {{0, 0, 30, 4000}, 3, 3},     {{0, 0, 4, 40000}, 2, 4},
        {{10, 10, 0, 0}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pixels.right - c.pixels.left << " x " << c.pixels.bottom - c.pixels.top);
        int x = 0;
        int y = 0;
        CImageBuffer::GetSamplingSteps(c.pixels, &x, &y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

TEST_F(ImageBufferTest, RegionHistogramsCountTheRegionOnly) {
    const std::vector<uint8_t> rgb = pattern(13, 9, 3);
    auto image = make_image(make_header(buffer_file::kRgb, 8, 13, 9), rgb);
    CHistogram red(16);  // resized to 256 levels
    CHistogram green;
    CHistogram blue;
    // Pixels 10 .. 12 of lines 7 .. 8: the rectangle reaches past the image.
    const RECT tail{300 + 120, 600 + 84, 300 + 400, 600 + 400};
    ASSERT_TRUE(image->ComputeRgbHistogramsInRect(red, green, blue, tail, FALSE, nullptr, nullptr, nullptr));
    EXPECT_EQ(red.GetCount(), 256);
    EXPECT_EQ(red.GetTotal(), 6u);
    // The total of 6 fixes how many pixels are counted, and this loop fixes which ones. It asks
    // for at least 1, since two pixels may share a level.
    for (int y = 7; y < 9; ++y) {
        for (int x = 10; x < 13; ++x) {
            const size_t i = (static_cast<size_t>(y) * 13 + x) * 3;
            EXPECT_GE(red.GetValue(rgb[i]), 1u);
            EXPECT_GE(green.GetValue(rgb[i + 1]), 1u);
            EXPECT_GE(blue.GetValue(rgb[i + 2]), 1u);
        }
    }
    // This region ends left of and above the image's origin. The call still succeeds, and it must
    // clear the counts left by the call before.
    const RECT outside{0, 0, 200, 200};
    ASSERT_TRUE(image->ComputeRgbHistogramsInRect(red, green, blue, outside, FALSE, nullptr, nullptr, nullptr));
    EXPECT_EQ(red.GetTotal(), 0u);

    // Grey pixels count once in each histogram, through the red table.
    auto grey = make_image(make_header(buffer_file::kGrey, 8, 3, 1), {10, 20, 20});
    // Inverting maps 10 to 245 and the two 20s to 235. The green and blue tables are null, yet
    // their histograms must show the inverted levels too.
    CLkTable invert(256);
    invert.Invert();
    RECT all{};
    grey->GetBoundsRect(&all);
    ASSERT_TRUE(grey->ComputeRgbHistogramsInRect(red, green, blue, all, FALSE, &invert, nullptr, nullptr));
    for (CHistogram* h : {&red, &green, &blue}) {
        EXPECT_EQ(h->GetTotal(), 3u);
        EXPECT_EQ(h->GetValue(245), 1u);
        EXPECT_EQ(h->GetValue(235), 2u);
    }
}

TEST_F(ImageBufferTest, LumaWeighsTheChannelsAfterTheirTables) {
    // One white, red, green and blue pixel each. The weights are 38, 76 and 14 out of 128: 255 ×
    // 38 >> 7 is 75, 255 × 76 >> 7 is 151 and 255 × 14 >> 7 is 27.
    auto image = make_image(make_header(buffer_file::kRgb, 8, 4, 1),
                            {255, 255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255});
    CHistogram luma;
    RECT all{};
    image->GetBoundsRect(&all);
    ASSERT_TRUE(image->ComputeLumaHistogramInRect(luma, all, FALSE, nullptr, nullptr, nullptr));
    for (int level : {255, 75, 151, 27})
        EXPECT_EQ(luma.GetValue(level), 1u) << level;
    // Identity tables are not applied; a table that changes blue is.
    CLkTable identity(256);
    CLkTable blue_off(256);
    blue_off.SetStep(256);  // every level to 0
    ASSERT_TRUE(image->ComputeLumaHistogramInRect(luma, all, FALSE, &identity, &identity, &blue_off));
    EXPECT_EQ(luma.GetValue(227), 1u);  // (255 × 38 + 255 × 76) >> 7
    EXPECT_EQ(luma.GetValue(0), 1u);    // the blue pixel
    CImageBuffer empty;
    // An empty image is no error here: the call returns true and leaves the histogram with a total
    // of 0.
    EXPECT_TRUE(empty.ComputeLumaHistogramInRect(luma, all, FALSE, nullptr, nullptr, nullptr));
    EXPECT_EQ(luma.GetTotal(), 0u);
}

TEST_F(ImageBufferTest, TurnedFramesCountTheTurnedRegion) {
    // The side is odd, so the centre falls on pixel (4, 4) and a quarter turn maps the pixel grid
    // onto itself without rounding.
    const std::vector<uint8_t> rgb = pattern(9, 9, 3);
    auto image = make_image(make_header(buffer_file::kRgb, 8, 9, 9), rgb);
    RECT all{};
    image->GetBoundsRect(&all);
    CHistogram r1, g1, b1, r2, g2, b2;
    ASSERT_TRUE(image->ComputeRgbHistogramsInRect(r1, g1, b1, all, FALSE, nullptr, nullptr, nullptr));
    // A quarter turn of the whole square visits every pixel once.
    ASSERT_TRUE(image->ComputeRgbHistogramsInFrame(r2, g2, b2, all, 90.0f, FALSE, nullptr, nullptr, nullptr));
    for (int level = 0; level < 256; ++level) {
        ASSERT_EQ(r1.GetValue(level), r2.GetValue(level));
        ASSERT_EQ(b1.GetValue(level), b2.GetValue(level));
    }
    // Turned by 45 degrees the corners fall outside and are skipped.
    CHistogram luma;
    ASSERT_TRUE(image->ComputeLumaHistogramInFrame(luma, all, 45.0f, FALSE, nullptr, nullptr, nullptr));
    // A square and its copy turned by 45 degrees share about 83 percent of their area, some 67 of
    // 81 pixels. The wide bounds leave room for rounding at the edges.
    EXPECT_LT(luma.GetTotal(), 81u);
    EXPECT_GT(luma.GetTotal(), 45u);
}

// Holds the image that the provider hands out. The provider lambda captures nothing, so it reads
// this global, which does not own the image.
const CImageBuffer* g_display_copy = nullptr;

TEST_F(ImageBufferTest, PickPixelsReadsTheDisplayCopy) {
    const std::vector<uint8_t> rgb = pattern(5, 4, 3);
    auto image = make_image(make_header(buffer_file::kRgb, 8, 5, 4), pattern(5, 4, 3));
    auto display = make_image(make_header(buffer_file::kRgb, 8, 5, 4), rgb);
    int out[6] = {};
    // Pixel (4, 0): the block of 3 × 2 spans x 3..5 and y -1..0.
    PixelPickRequest request{POINT{300 + 48, 600}, out, 3, 2, 0x123456};
    // With no provider there is no display copy to read, so picking fails even though the image
    // itself has pixels.
    CImageBuffer::SetDisplayCopyProvider(nullptr);
    EXPECT_FALSE(image->PickPixels(request));
    g_display_copy = display.get();
    CImageBuffer::SetDisplayCopyProvider([] { return g_display_copy; });
    ASSERT_TRUE(image->PickPixels(request));
    // Packs a pixel with its first channel in the lowest byte, the order in which PickPixels
    // returns colours.
    auto colour = [&](int x, int y) {
        const size_t i = (static_cast<size_t>(y) * 5 + x) * 3;
        return rgb[i] + rgb[i + 1] * 256 + rgb[i + 2] * 65536;
    };
    const int expected[6] = {0x123456, 0x123456, 0x123456, colour(3, 0), colour(4, 0), 0x123456};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(out[i], expected[i]) << i;

    auto grey = make_image(make_header(buffer_file::kGrey, 8, 2, 1), {0x21, 0x7F});
    g_display_copy = grey.get();
    int one = 0;
    ASSERT_TRUE(grey->PickPixels(PixelPickRequest{POINT{300 + 12, 600}, &one, 1, 1, 0}));
    // A grey level is repeated in the three colour bytes. The point lies 12 units from the origin,
    // which is pixel 1 and not pixel 0.
    EXPECT_EQ(one, 0x7F7F7F);
    // The provider is shared by the whole class and outlives the test, so it must go before the
    // local buffers it would hand out are destroyed.
    CImageBuffer::SetDisplayCopyProvider(nullptr);
}

TEST_F(ImageBufferTest, TablesGreyAndRgbCopies) {
    const std::vector<uint8_t> rgb = pattern(4, 3, 3);
    auto image = make_image(make_header(buffer_file::kRgb, 8, 4, 3), rgb, 1);

    // Argument 1 picks the second channel and mixes nothing. The caller owns the returned image.
    // The copy does not inherit the source's origin of 300 or its negative flag of 1.
    std::unique_ptr<CImageBuffer> green(image->ToGray(1));
    ASSERT_NE(green, nullptr);
    EXPECT_EQ(green->GetPixelType(), buffer_file::kGrey);
    EXPECT_EQ(green->GetBytesPerLine(), 4);
    EXPECT_EQ(green->GetHeader()->origin_x, 0);
    EXPECT_EQ(green->GetNegativeFlag(), 0);
    const std::vector<uint8_t> g = pixels_of(*green);
    for (size_t i = 0; i < g.size(); ++i)
        EXPECT_EQ(g[i], rgb[i * 3 + 1]);
    // Channels are numbered 0 to 2, so 3 gives a null pointer.
    EXPECT_EQ(image->ToGray(3), nullptr);

    std::unique_ptr<CImageBuffer> back(green->ToRgb());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetBytesPerLine(), 12);
    // Each grey sample fills three neighbouring bytes, so bytes 0..2 repeat sample 0 and bytes
    // 3..5 repeat sample 1.
    const std::vector<uint8_t> tripled = pixels_of(*back);
    for (size_t i = 0; i < tripled.size(); ++i)
        EXPECT_EQ(tripled[i], g[i / 3]);

    CLkTable invert(256);
    invert.Invert();
    CLkTable identity(256);
    CLkTable half(256);
    // This line rises to twice the level and is cut at 255: 100 becomes 200, while 128 would be
    // 256 and stays at 255.
    half.SetLinear(0, 511);
    // The tables are applied in place, one per channel in red, green, blue order. The vector rgb
    // still has the samples from before.
    ASSERT_TRUE(image->ApplyLuts(invert, identity, half));
    const std::vector<uint8_t> mapped = pixels_of(*image);
    for (size_t i = 0; i < mapped.size(); i += 3) {
        EXPECT_EQ(mapped[i], 255 - rgb[i]);
        EXPECT_EQ(mapped[i + 1], rgb[i + 1]);
        EXPECT_EQ(mapped[i + 2], std::min(2 * rgb[i + 2], 255));  // saturated
    }
    CImageBuffer empty;
    EXPECT_FALSE(empty.ApplyLuts(invert, identity, half));
}

TEST_F(ImageBufferTest, TurnedCropsCopyTheFrameAndGreyOutsideIt) {
    const std::vector<uint8_t> rgb = pattern(13, 9, 3);
    auto image = make_image(make_header(buffer_file::kRgb, 8, 13, 9), rgb, 1);
    auto source = [&](int x, int y, int c) { return rgb[(static_cast<size_t>(y) * 13 + x) * 3 + c]; };

    // Pixels x 2..7, y 1..6: centre (5, 4), the crop's centre (3, 3).
    const RECT frame{300 + 24, 600 + 12, 300 + 96, 600 + 84};
    std::unique_ptr<CImageBuffer> crop(image->CropRotated(frame, 0.0f, 6871));
    ASSERT_NE(crop, nullptr);
    EXPECT_EQ(crop->GetPixelWidth(), 6);
    EXPECT_EQ(crop->GetLines(), 6);
    EXPECT_EQ(crop->GetNegativeFlag(), 1);
    // With no turn the crop must be an exact copy, shifted by 2 columns and 1 line, so any
    // rounding slip in the centre shows as a wrong sample.
    std::vector<uint8_t> pixels = pixels_of(*crop);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(pixels[(static_cast<size_t>(y) * 6 + x) * 3 + c], source(x + 2, y + 1, c));

    // Pixels x 10..15 reach three columns past the preview.
    const RECT past{300 + 120, 600 + 12, 300 + 192, 600 + 84};
    crop.reset(image->CropRotated(past, 0.0f, 6871));
    ASSERT_NE(crop, nullptr);
    pixels = pixels_of(*crop);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
            const uint8_t* p = &pixels[(static_cast<size_t>(y) * 6 + x) * 3];
            // Crop columns 0..2 fall on image columns 10..12 and must hold image samples; columns
            // 3..5 have no source and take the grey level 192.
            if (x + 10 < 13) {
                EXPECT_EQ(p[2], source(x + 10, y + 1, 2));
            } else {
                EXPECT_EQ(p[0], 192);
                EXPECT_EQ(p[1], 192);
                EXPECT_EQ(p[2], 192);
            }
        }
    }

    // A quarter-turn orientation exchanges the crop's sides.
    const RECT wide{300, 600, 300 + 72, 600 + 48};
    crop.reset(image->CropRotated(wide, 0.0f, 6874));
    ASSERT_NE(crop, nullptr);
    EXPECT_EQ(crop->GetPixelWidth(), 4);
    EXPECT_EQ(crop->GetLines(), 6);
}

}  // namespace
}  // namespace image_test
