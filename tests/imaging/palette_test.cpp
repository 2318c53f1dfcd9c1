// Palette building: the fixed cube, the exact pass and the median cut, on
// frames whose palettes are worked out here by hand.
#include "imaging/palette.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "imaging_fixture.h"
#include "interfaces/status.h"

namespace {

using imaging::PaletteEntry;

// An image of the given colours, each repeated its count of times, in one
// line of width pixels (the last line padded with the first colour).
struct Image {
    std::vector<uint8_t> pixels;
    int width = 0, lines = 0;
};

Image image_of(const std::vector<std::pair<std::array<uint8_t, 3>, int>>& colours, int width) {
    std::vector<uint8_t> px;
    for (const auto& [rgb, count] : colours)
        for (int i = 0; i < count; ++i)
            px.insert(px.end(), rgb.begin(), rgb.end());
    Image image;
    image.width = width;
    const size_t pixels = px.size() / 3;
    image.lines = static_cast<int>((pixels + width - 1) / width);
    while (px.size() < static_cast<size_t>(image.lines) * width * 3)
        px.insert(px.end(), px.begin(), px.begin() + 3);
    image.pixels = std::move(px);
    return image;
}

struct Built {
    int32_t result;
    uint16_t count;
    std::vector<PaletteEntry> entries;  // all 256
};

Built build(const Image& image, uint32_t colour_space, uint32_t kind = QV_IMAGE_COLOR,
            bool with_rect = true) {
    auto job = imaging_test::reset_job();
    std::memset(job->Palette, 0xAB, sizeof job->Palette);
    int32_t rect[4] = {0, 0, image.width, image.lines};
    job->Rect = with_rect ? rect : nullptr;
    job->Width = static_cast<uint32_t>(image.width);
    job->ColorSpace = colour_space;
    job->ImageKind = kind;
    Built b;
    b.count = 0;
    b.result = imaging::BuildScanPalette(*job, image.pixels.data(), image.lines, &b.count);
    for (int i = 0; i < 256; ++i)
        b.entries.push_back(PaletteEntry{job->Palette[i], job->Palette[256 + i], job->Palette[512 + i]});
    return b;
}

// Colour i of a family of distinct 5-bit colours.
std::array<uint8_t, 3> distinct(int i) {
    return {static_cast<uint8_t>((i % 32) * 8), static_cast<uint8_t>((i / 32 % 32) * 8),
            static_cast<uint8_t>((i / 1024) * 8 + 3)};
}

TEST(Palette, EdgeCases) {
    struct Case {
        const char* name;
        int colours;
        uint32_t space;
        uint32_t kind;
        bool rect;
        int32_t result;
        int count;
    };
    const Case cases[] = {
        {"200 colours", 200, 2, QV_IMAGE_COLOR, true, 0, 200},
        {"256 colours", 256, 2, QV_IMAGE_COLOR, true, 0, 256},
        {"257 colours", 257, 2, QV_IMAGE_COLOR, true, 0, 255},
        {"fixed", 3, 3, QV_IMAGE_COLOR, true, 0, 216},
        {"RGB output", 5, 1, QV_IMAGE_COLOR, true, 0, 0},
        {"grey image", 5, 2, QV_IMAGE_GREY, true, 0, 0},
        {"no frame", 5, 2, QV_IMAGE_COLOR, false, status::kError, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<std::array<uint8_t, 3>, int>> colours;
        for (int i = 0; i < c.colours; ++i)
            colours.push_back({distinct(i), 1 + (i * 7) % 5});
        const Built b = build(image_of(colours, 17), c.space, c.kind, c.rect);
        EXPECT_EQ(b.result, c.result);
        EXPECT_EQ(b.count, c.count);
        // Entries past the count keep what they held.
        for (int i = c.count; i < 256; ++i)
            ASSERT_EQ(b.entries[i].red, 0xAB) << i;
    }
}

TEST(Palette, ExactColoursMostFrequentFirstTiesByKey) {
    // (255, 255, 255) is key 31,31,31 and comes back as 255; the two
    // colours of count 3 come in ascending key order.
    const Image image = image_of({{{8, 16, 24}, 3}, {{255, 255, 255}, 9}, {{0, 0, 8}, 3}, {{200, 8, 0}, 1}}, 4);
    const Built b = build(image, 2);
    ASSERT_EQ(b.count, 4);
    EXPECT_EQ(b.entries[0].red, 255);
    EXPECT_EQ(b.entries[0].blue, 255);
    EXPECT_EQ(b.entries[1].blue, 8 + 8 / 32);  // (0, 0, 8): key 1 before key 1091
    EXPECT_EQ(b.entries[2].red, 8);
    EXPECT_EQ(b.entries[2].green, 16);
    EXPECT_EQ(b.entries[2].blue, 24 + 3 / 4);  // 5-bit 3 expands to 24
    EXPECT_EQ(b.entries[3].red, 25 * 8 + 25 / 4);
}

TEST(Palette, AColourOfMoreThan65535PixelsStaysFirst) {
    const Image image = image_of({{{10, 200, 30}, 1000}, {{90, 20, 250}, 70000}, {{1, 2, 3}, 65535}}, 1000);
    const Built b = build(image, 2);
    EXPECT_EQ(b.entries[0].red, 11 * 8 + 11 / 4);
    EXPECT_EQ(b.entries[0].blue, 31 * 8 + 31 / 4);
}

TEST(Palette, FixedCubeFromWhiteToBlack) {
    const std::vector<PaletteEntry> cube = imaging::MakeFixedPalette();
    ASSERT_EQ(cube.size(), 216u);
    EXPECT_EQ(cube[0].red + cube[0].green + cube[0].blue, 3 * 255);
    EXPECT_EQ(cube[215].red + cube[215].green + cube[215].blue, 0);
    EXPECT_EQ(cube[36 * 1 + 6 * 2 + 3].red, 204);
    EXPECT_EQ(cube[36 * 1 + 6 * 2 + 3].green, 153);
    EXPECT_EQ(cube[36 * 1 + 6 * 2 + 3].blue, 102);
}

TEST(Palette, MedianCutOf1024KeysByHand) {
    // Every (r5, g5) once, blue 0: 1024 keys of one pixel each.
    std::vector<uint8_t> px;
    for (int r = 0; r < 32; ++r)
        for (int g = 0; g < 32; ++g)
            px.insert(px.end(), {static_cast<uint8_t>(8 * r), static_cast<uint8_t>(8 * g), 0});
    const int32_t area[4] = {0, 0, 1024, 1};
    std::vector<PaletteEntry> palette;
    ASSERT_EQ(imaging::MedianCutPalette(px.data(), 1024, area, &palette), status::kOk);
    ASSERT_EQ(palette.size(), 255u);
    // All counts tie: the 127 first keys in ascending order.
    for (int i = 0; i < 127; ++i) {
        const int r = i / 32, g = i % 32;
        ASSERT_EQ(palette[i].red, r * 8 + r / 4) << i;
        ASSERT_EQ(palette[i].green, g * 8 + g / 4) << i;
    }
    // Levels 1-3 cut red into eight bands of 4; levels 4-6 cut green
    // (the longer side) into eight bands of 4; level 7 halves red at
    // its middle. Each half's mean: red 4a + 0.5 or 4a + 2.5, green 4b + 1.5.
    for (int a = 0; a < 8; ++a)
        for (int b = 0; b < 8; ++b)
            for (int half = 0; half < 2; ++half) {
                const PaletteEntry& e = palette[127 + 16 * a + 2 * b + half];
                SCOPED_TRACE(testing::Message() << a << "," << b << "," << half);
                EXPECT_EQ(e.red, 32 * a + 4 + 16 * half);
                EXPECT_EQ(e.green, 32 * b + 12);
                EXPECT_EQ(e.blue, 0);
            }
}

// Colours that differ only below 1/16 of the range share a 4-bit key: the
// 4-bit builder merges them, the 5-bit one keeps them apart.
TEST(Palette, FourBitKeysMergeColoursThatDifferBelowASixteenth) {
    const Image image = image_of({{{0x10, 0x20, 0x30}, 3},
                                  {{0x1F, 0x2F, 0x3F}, 2},
                                  {{0x18, 0x27, 0x31}, 1},
                                  {{0xF0, 0x05, 0x9A}, 4},
                                  {{0xFE, 0x0A, 0x9F}, 1},
                                  {{0x00, 0x00, 0x0F}, 2}},
                                 13);
    using imaging::PalettePrecision;
    struct KeyCase {
        uint8_t r, g, b;
        uint16_t four, five;
    };
    const KeyCase keys[] = {
        {0x10, 0x20, 0x30, 0x123, 2 << 10 | 4 << 5 | 6}, {0x1F, 0x2F, 0x3F, 0x123, 3 << 10 | 5 << 5 | 7},
        {0x18, 0x27, 0x31, 0x123, 3 << 10 | 4 << 5 | 6}, {0xF0, 0x05, 0x9A, 0xF09, 30 << 10 | 0 << 5 | 19},
        {0xFE, 0x0A, 0x9F, 0xF09, 31 << 10 | 1 << 5 | 19}, {0x00, 0x00, 0x0F, 0x000, 1},
    };
    for (const KeyCase& k : keys) {
        SCOPED_TRACE(testing::Message() << int(k.r) << "," << int(k.g) << "," << int(k.b));
        EXPECT_EQ(imaging::palette_key(k.r, k.g, k.b, PalettePrecision::FourBits), k.four);
        EXPECT_EQ(imaging::palette_key(k.r, k.g, k.b, PalettePrecision::FiveBits), k.five);
    }
    const int32_t area[4] = {0, 0, image.width, 1};
    std::vector<PaletteEntry> four;
    ASSERT_EQ(imaging::MedianCutPalette(image.pixels.data(), image.width, area, &four, PalettePrecision::FourBits),
              status::kOk);
    // Most frequent first; components expanded as c4 x 17.
    ASSERT_EQ(four.size(), 3u);
    EXPECT_EQ((std::array<int, 3>{four[0].red, four[0].green, four[0].blue}), (std::array<int, 3>{17, 34, 51}));
    EXPECT_EQ((std::array<int, 3>{four[1].red, four[1].green, four[1].blue}), (std::array<int, 3>{255, 0, 153}));
    EXPECT_EQ((std::array<int, 3>{four[2].red, four[2].green, four[2].blue}), (std::array<int, 3>{0, 0, 0}));
    std::vector<PaletteEntry> five;
    ASSERT_EQ(imaging::MedianCutPalette(image.pixels.data(), image.width, area, &five), status::kOk);
    EXPECT_EQ(five.size(), 6u);
}

TEST(Palette, FourBitMedianCutOf512KeysByHand) {
    // Every (r4, g4) with blue 0 and 1, one pixel each, the low bits of
    // every component varied so that only the high four can count.
    std::vector<uint8_t> px;
    for (int r = 0; r < 16; ++r)
        for (int g = 0; g < 16; ++g)
            for (int b = 0; b < 2; ++b)
                px.insert(px.end(), {static_cast<uint8_t>(16 * r + (7 * g + b) % 16),
                                     static_cast<uint8_t>(16 * g + (5 * r) % 16), static_cast<uint8_t>(16 * b + 9)});
    const int32_t area[4] = {0, 0, 512, 1};
    std::vector<PaletteEntry> palette;
    ASSERT_EQ(imaging::MedianCutPalette(px.data(), 512, area, &palette, imaging::PalettePrecision::FourBits),
              status::kOk);
    ASSERT_EQ(palette.size(), 255u);
    // All counts tie: the 127 first keys in ascending order, as c4 x 17.
    for (int i = 0; i < 127; ++i) {
        ASSERT_EQ(palette[i].red, 17 * (i / 32)) << i;
        ASSERT_EQ(palette[i].green, 17 * (i / 2 % 16)) << i;
        ASSERT_EQ(palette[i].blue, 17 * (i % 2)) << i;
    }
    // Levels 1-3 cut red into eight pairs; levels 4-6 cut green (the
    // longest side) into eight pairs; level 7 halves red at its middle.
    // Each half's mean as floor(16 x S / N): red 2c or 2c + 1, green
    // 2a + 0.5, blue 0.5.
    for (int c = 0; c < 8; ++c)
        for (int a = 0; a < 8; ++a)
            for (int half = 0; half < 2; ++half) {
                const PaletteEntry& e = palette[127 + 16 * c + 2 * a + half];
                SCOPED_TRACE(testing::Message() << c << "," << a << "," << half);
                EXPECT_EQ(e.red, 32 * c + 16 * half);
                EXPECT_EQ(e.green, 32 * a + 8);
                EXPECT_EQ(e.blue, 8);
            }
}

}  // namespace
