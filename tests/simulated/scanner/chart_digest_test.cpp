// Regression: the chart is the oracle of every device test, so its pixels
// must never move. Each case's 64-bit FNV-1a digest was recorded from the
// straightforward per-pixel drawing; any faster drawing has to give the
// same bytes for windows, resolutions, modes, sources and gamma tables.
#include "simulated/scanner/chart.h"

#include <gtest/gtest.h>

#include <vector>

#include "simulated/scanner/gamma_tables.h"
#include "simulated/scanner/raw_layout.h"

namespace {

using scanner::ChartMode;
using scanner::ChartSource;
using scanner::ChartWindow;

uint64_t fnv1a(const uint8_t* data, size_t size, uint64_t h = 0xCBF29CE484222325ull) {
    for (size_t i = 0; i < size; ++i) {
        h ^= data[i];
        h *= 0x100000001B3ull;
    }
    return h;
}

enum class Gamma { None, ThreeTables8, OneTable10to16 };

// Asymmetric tables so that a channel mix-up shows.
const scanner::GammaTables* gamma_of(Gamma g) {
    static scanner::GammaTables three = [] {
        std::vector<uint8_t> block{0x23, 0, 1, 0, 1, 0};
        for (int t = 0; t < 3; ++t)
            for (int i = 0; i < 256; ++i)
                block.push_back(static_cast<uint8_t>(t == 0 ? 255 - i : t == 1 ? (i * i) >> 8 : (i * 7) & 0xFF));
        scanner::GammaTables tables;
        EXPECT_TRUE(tables.load(block.data(), block.size()));
        return tables;
    }();
    static scanner::GammaTables one = [] {
        std::vector<uint8_t> block{0x21, 0, 4, 0, 32, 0};
        for (int i = 0; i < 1024; ++i) {
            const auto v = static_cast<uint16_t>((i * 61 + 17) * 13);
            block.push_back(static_cast<uint8_t>(v >> 8));
            block.push_back(static_cast<uint8_t>(v));
        }
        scanner::GammaTables tables;
        EXPECT_TRUE(tables.load(block.data(), block.size()));
        return tables;
    }();
    switch (g) {
    case Gamma::None: return nullptr;
    case Gamma::ThreeTables8: return &three;
    case Gamma::OneTable10to16: return &one;
    }
    return nullptr;
}

struct ChartCase {
    ChartWindow window;
    scanner::ChartResolution resolution;
    ChartMode mode;
    Gamma gamma;
    uint64_t digest;
};

constexpr ChartSource F = ChartSource::Flatbed;
constexpr ChartSource T = ChartSource::Transparency;

const ChartCase kChartCases[] = {
    // The whole flatbed chart, every band, at low resolution.
    {{0, 0, 647, 811, F, 0}, {75, 75}, ChartMode::Colour48, Gamma::None, 0x24D710587584B3F2ull},
    {{0, 0, 647, 811, F, 0}, {75, 75}, ChartMode::Colour24, Gamma::None, 0x9E35BED4997B222Aull},
    {{0, 0, 647, 811, F, 0}, {75, 75}, ChartMode::Grey8, Gamma::None, 0x0D8D3843DDA10F5Aull},
    {{0, 0, 647, 811, F, 0}, {75, 75}, ChartMode::Grey16, Gamma::None, 0x625DD72BF0F28940ull},
    {{0, 0, 647, 811, F, 0}, {75, 75}, ChartMode::LineArt, Gamma::None, 0xA5D71F5BAE1B89BEull},
    {{0, 0, 647, 811, F, 90}, {75, 75}, ChartMode::LineArt, Gamma::None, 0x0BB3BAE86F8DE0F6ull},
    // Odd resolutions, odd origins, odd sizes.
    {{13, 7, 333, 977, F, 0}, {317, 113}, ChartMode::Colour48, Gamma::None, 0x592D1EC7590638AFull},
    {{1201, 599, 1001, 203, F, 0}, {600, 600}, ChartMode::Colour24, Gamma::None, 0xCF246C60D90C5907ull},
    {{3, 4321, 77, 1234, F, 200}, {1200, 1200}, ChartMode::LineArt, Gamma::None, 0x15DA20C880674DE5ull},
    {{9999, 1, 2049, 17, F, 0}, {2400, 2400}, ChartMode::Grey16, Gamma::None, 0xF5592D46ADB17CCCull},
    {{555, 2222, 1503, 9, F, 0}, {4800, 4800}, ChartMode::Colour48, Gamma::None, 0x4CCBAA2C340BF525ull},
    {{0, 3000, 999, 31, F, 0}, {4800, 1200}, ChartMode::Grey8, Gamma::None, 0xA7ACC2FBDC134A1Dull},
    {{10, 0, 1, 13001, F, 0}, {1300, 1300}, ChartMode::Colour24, Gamma::None, 0x8F2F183A2BC893ADull},
    {{7, 0, 9, 51, F, 0}, {1, 3}, ChartMode::Colour48, Gamma::None, 0x9C929EE29BC4C137ull},
    {{0, 0, 5, 5, F, 0}, {0, 0}, ChartMode::Colour48, Gamma::None, 0x7D489D5E73BD3C14ull},
    // Gamma tables in each sample form.
    {{40, 60, 511, 700, F, 0}, {150, 150}, ChartMode::Colour24, Gamma::ThreeTables8, 0x77C70655B79426FBull},
    {{40, 60, 511, 700, F, 0}, {150, 150}, ChartMode::Colour48, Gamma::OneTable10to16, 0x7598732FB1B7388Cull},
    {{40, 60, 511, 700, F, 0}, {150, 150}, ChartMode::Grey8, Gamma::ThreeTables8, 0xB0F5B742A22B02FBull},
    {{40, 60, 511, 700, F, 0}, {150, 150}, ChartMode::Grey16, Gamma::OneTable10to16, 0xC469E2B0B1F8F96Cull},
    {{40, 60, 511, 700, F, 0}, {150, 150}, ChartMode::LineArt, Gamma::ThreeTables8, 0xBDBAFA367F3B0DA8ull},
    // The film strip: frames, holes, marks and holder, far along the strip.
    {{0, 0, 1211, 913, T, 0}, {150, 150}, ChartMode::Colour48, Gamma::None, 0xEF27998074A4D452ull},
    {{0, 0, 1211, 913, T, 0}, {150, 150}, ChartMode::Grey8, Gamma::None, 0x1E9FCF20FAFF1423ull},
    {{0, 0, 1211, 913, T, 77}, {150, 150}, ChartMode::LineArt, Gamma::None, 0x3A4270A7929946E9ull},
    {{20001, 333, 801, 401, T, 0}, {1200, 600}, ChartMode::Colour24, Gamma::ThreeTables8, 0x2C8F10B566AC07F2ull},
    {{123, 4567, 2001, 97, T, 0}, {4800, 2400}, ChartMode::Grey16, Gamma::None, 0xC227D5914F45C91Eull},
};

uint64_t chart_digest(const ChartCase& c) {
    const auto image = scanner::render_chart(c.window, c.resolution, c.mode, gamma_of(c.gamma));
    return fnv1a(image.data.data(), image.data.size());
}

TEST(ChartDigest, PixelsNeverChange) {
    for (size_t i = 0; i < sizeof(kChartCases) / sizeof(kChartCases[0]); ++i) {
        const uint64_t got = chart_digest(kChartCases[i]);
        EXPECT_EQ(kChartCases[i].digest, got) << "case " << i;
    }
}

TEST(ChartDigest, LinesOutsideTheWindowContinueTheChart) {
    // Raw layouts ask for lines before the first and after the last.
    const ChartWindow w{611, 4000, 301, 10, F, 0};
    std::vector<uint8_t> line(scanner::chart_bytes_per_line(w.pixels, ChartMode::Colour48));
    uint64_t h = 0xCBF29CE484222325ull;
    for (int64_t y = -700; y < 700; y += 3) {
        scanner::render_chart_line(w, {300, 300}, ChartMode::Colour48, y, line.data());
        h = fnv1a(line.data(), line.size(), h);
    }
    EXPECT_EQ(0x8ABF4391AA1258EBull, h);
}

struct RawCase {
    ChartWindow window;
    scanner::ChartResolution resolution;
    ChartMode mode;
    scanner::RawLayout layout;
    uint64_t digest;
};

scanner::RawLayout layout(uint32_t average, int32_t r, int32_t g, int32_t even_extra, bool split) {
    scanner::RawLayout l;
    l.average = average;
    l.offset[0] = r;
    l.offset[1] = g;
    l.even_extra = even_extra;
    l.split_halves = split;
    return l;
}

const RawCase kRawCases[] = {
    {{100, 200, 401, 120, F, 0}, {600, 600}, ChartMode::Colour24, layout(1, 10, 5, 0, false), 0x8B39DEAB2D984055ull},
    {{100, 200, 401, 120, F, 0}, {600, 600}, ChartMode::Colour48, layout(1, 10, 5, 0, false), 0xA3CC7B8BA713D295ull},
    {{100, 200, 401, 120, F, 0}, {1200, 1200}, ChartMode::Colour24, layout(3, 8, 4, 0, false), 0x8EA95548914CF8ADull},
    {{100, 200, 401, 120, F, 0}, {1200, 1200}, ChartMode::Grey16, layout(2, 0, 0, 0, false), 0x0E314B16C2D25D25ull},
    {{100, 200, 401, 120, F, 0}, {1200, 1200}, ChartMode::Grey8, layout(4, 0, 0, 0, false), 0x5B4C9783FF6550A5ull},
    {{100, 200, 401, 120, F, 0}, {2400, 2400}, ChartMode::Colour48, layout(1, 8, 4, 3, true), 0x1DF27AD88CCEEF85ull},
    {{100, 200, 400, 120, F, 0}, {2400, 1200}, ChartMode::Grey8, layout(1, 0, 0, 2, true), 0x810EFD6D3C240925ull},
    {{100, 200, 403, 120, F, 0}, {4800, 4800}, ChartMode::Colour24, layout(1, 0, 0, 1, true), 0xCFD8C7855E96DC1Dull},
    {{100, 200, 401, 120, F, 0}, {600, 600}, ChartMode::LineArt, layout(1, 0, 0, 0, false), 0xD7A7686698013745ull},
    {{100, 200, 401, 120, T, 0}, {600, 600}, ChartMode::Colour24, layout(1, 0, 0, 0, false), 0x6CF90E94748016FBull},
};

TEST(ChartDigest, RawLinesNeverChange) {
    for (size_t i = 0; i < sizeof(kRawCases) / sizeof(kRawCases[0]); ++i) {
        const RawCase& c = kRawCases[i];
        scanner::RawLineRenderer renderer;
        renderer.configure(c.window, c.resolution, c.mode, c.layout, gamma_of(Gamma::None));
        std::vector<uint8_t> line(renderer.bytes_per_line());
        uint64_t h = 0xCBF29CE484222325ull;
        const int64_t raw_lines = static_cast<int64_t>(c.window.lines) * c.layout.average;
        for (int64_t y = 0; y < raw_lines; ++y) {
            renderer.render(y, line.data());
            h = fnv1a(line.data(), line.size(), h);
        }
        EXPECT_EQ(c.digest, h) << "case " << i;
    }
}

}  // namespace
