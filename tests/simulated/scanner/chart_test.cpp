// The chart: deterministic, consistent between overlapping windows, and
// channel-asymmetric; line art thresholds grey MSB-first.
#include "simulated/scanner/chart.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

namespace {

using scanner::ChartMode;
using scanner::ChartWindow;

// Renders a 61 by 43 window and a 13 by 9 window lying wholly inside it, then compares the shared
// pixels. This holds only if each pixel depends on its place on the chart and not on where the
// window starts.
TEST(Chart, OverlappingWindowsAgree) {
    const ChartWindow big{1200, 2400, 61, 43};
    // 1/1200 inch per pixel at 1200 dpi: a window 7 pixels right and 5 down.
    const ChartWindow inner{1200 + 7, 2400 + 5, 13, 9};
    // Line art stays out of this list: its pixels are single bits, so a shift of 7 pixels does not
    // fall on a byte boundary and memcmp could not compare the rows.
    for (ChartMode mode : {ChartMode::Grey8, ChartMode::Grey16, ChartMode::Colour24, ChartMode::Colour48}) {
        SCOPED_TRACE(static_cast<int>(mode));
        const auto a = scanner::render_chart(big, {1200, 1200}, mode);
        const auto b = scanner::render_chart(inner, {1200, 1200}, mode);
        const size_t px = scanner::chart_bytes_per_pixel(mode);
        // Row y of the inner image is row y + 5 of the big one, starting 7 pixels in. In Colour48,
        // at 6 bytes a pixel, that is byte 42. Only the inner row length is compared, because the
        // big rows run on further.
        for (uint32_t y = 0; y < inner.lines; ++y)
            ASSERT_EQ(0, std::memcmp(b.data.data() + y * b.bytes_per_line,
                                     a.data.data() + (y + 5) * a.bytes_per_line + 7 * px, b.bytes_per_line))
                << "line " << y;
    }
}

TEST(Chart, BandsDifferPerChannelAndByPosition) {
    // One line in each of the eight flatbed bands.
    for (uint32_t band = 0; band < 8; ++band) {
        SCOPED_TRACE(band);
        // Bands are 600 units of 1/1200 inch high, so the tops are 150, 750 and so on up to 4350,
        // each a quarter of the way into its band. At 100 dpi a pixel covers 12 units, and 97
        // pixels span 1164 units, just under an inch.
        const ChartWindow w{0, band * 600 + 150, 97, 1};
        const auto image = scanner::render_chart(w, {100, 100}, ChartMode::Colour48);
        // Both flags gather over the whole line, so one differing pixel anywhere is enough.
        bool channels_differ = false, pixels_differ = false;
        for (size_t x = 0; x < 97; ++x) {
            const uint8_t* p = image.data.data() + x * 6;
            // Comparing the first sample with the second and the second with the third is enough:
            // if both pairs match, all three are equal.
            channels_differ |= std::memcmp(p, p + 2, 2) != 0 || std::memcmp(p + 2, p + 4, 2) != 0;
            // The reference is pixel 0, which matches itself, so any difference comes from a later
            // pixel.
            pixels_differ |= std::memcmp(p, image.data.data(), 6) != 0;
        }
        EXPECT_TRUE(channels_differ);
        EXPECT_TRUE(pixels_differ);
    }
}

TEST(Chart, EightBitIsTheHighByteOfSixteen) {
    const ChartWindow w{300, 900, 29, 7};
    const auto deep = scanner::render_chart(w, {600, 600}, ChartMode::Colour48);
    const auto shallow = scanner::render_chart(w, {600, 600}, ChartMode::Colour24);
    // Deep samples are stored high byte first, so shallow byte i pairs with deep byte 2i: sample
    // 10 is at bytes 20 and 21. The match is exact, so the low byte is dropped and not rounded in;
    // 0x12FF would give 0x12.
    for (size_t i = 0; i < shallow.data.size(); ++i)
        ASSERT_EQ(shallow.data[i], deep.data[i * 2]);
}

TEST(Chart, LineArtIsGreyThresholdedMostSignificantBitFirst) {
    const ChartWindow w{0, 1800 + 20, 45, 3, scanner::ChartSource::Flatbed, 100};
    const auto grey = scanner::render_chart(w, {300, 300}, ChartMode::Grey8);
    const auto art = scanner::render_chart(w, {300, 300}, ChartMode::LineArt);
    // 45 pixels need 45 bits, which round up to 6 bytes and leave 3 padding bits.
    ASSERT_EQ(art.bytes_per_line, 6u);
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 45; ++x) {
            const bool white = grey.data[y * 45 + x] >= 100;
            // Pixel 10 is in byte 1 at shift 7 - 2 = 5. A set bit means the grey level reached the
            // threshold, and a level of exactly 100 counts as white.
            const bool bit = (art.data[y * 6 + x / 8] >> (7 - x % 8)) & 1;
            ASSERT_EQ(bit, white) << x << "," << y;
        }
    // The last byte holds pixels 40 to 44 in its upper five bits, so the mask 0x07 picks out the
    // three bits beyond the line.
    EXPECT_EQ(art.data[5] & 0x07, 0) << "padding bits stay clear";
}

TEST(Chart, FilmStripHasFramesAndDarkHolder) {
    const ChartWindow w{0, 0, 150, 150, scanner::ChartSource::Transparency};
    const auto image = scanner::render_chart(w, {100, 100}, ChartMode::Grey8);
    // Holder between strips is dark; inside a frame the picture shows.
    EXPECT_LT(image.data[145 * 150 + 70], 0x10);
    EXPECT_NE(image.data[70 * 150 + 70], image.data[145 * 150 + 70]);
}

// The strip holder: one grey pixel at 120 dpi (80 units of 1/9600 inch)
// at each point asked, through the painter and the single-pixel drawing.
uint8_t holder_grey(int64_t u, int64_t v) {
    // Dividing by 8 turns 1/9600 inch into the window's 1/1200 inch. A pixel at 120 dpi is 10 of
    // those wide, so stepping back 5 centres it: u = 14400 gives 1795 to 1805. Both u and v must
    // be at least 40, or the cast to unsigned wraps round.
    const ChartWindow w{static_cast<uint32_t>(u / 8 - 5), static_cast<uint32_t>(v / 8 - 5), 1, 1,
                        scanner::ChartSource::Transparency};
    const auto image = scanner::render_chart(w, {120, 120}, ChartMode::Grey8);
    uint16_t rgb[3];
    scanner::chart_rgb16(w, {120, 120}, 0, 0, rgb);
    // The three weights add up to 65536, so the sum is a 16-bit grey times 65536 and the shift by
    // 24 leaves its high byte. Full white gives 65535 * 65536, which still fits 32 bits and yields
    // 255.
    EXPECT_EQ(image.data[0], static_cast<uint8_t>((rgb[0] * 19595u + rgb[1] * 38470u + rgb[2] * 7471u) >> 24));
    return image.data[0];
}

TEST(Chart, StripHolderMarksLieInTheGapsOfTheLeftStrip) {
    const auto holder = scanner::strip_holder_layout();
    ASSERT_EQ(holder.mark_v.size(), 5u);
    ASSERT_EQ(holder.frames.size(), 12u);
    // Frames 0 to 5 run down the left strip, so its five gaps take one mark each: mark k lies
    // strictly between frame k and frame k + 1.
    for (size_t k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        EXPECT_GT(holder.mark_v[k], holder.frames[k].bottom);
        EXPECT_LT(holder.mark_v[k], holder.frames[k + 1].top);
        if (k > 0) {
            EXPECT_EQ(holder.mark_v[k] - holder.mark_v[k - 1], 14400);  // 1.5 inch
        }
    }
    for (size_t k = 0; k < 12; ++k) {
        SCOPED_TRACE(k);
        const auto& f = holder.frames[k];
        EXPECT_EQ(f.right - f.left, 9024);
        EXPECT_EQ(f.bottom - f.top, 13056);
        EXPECT_EQ(f.top, holder.frames[k % 6].top);
        // Comparing two truth values checks both directions: frames 0 to 5 must end at or before
        // the rail, and frames 6 to 11 must reach past it.
        EXPECT_EQ(f.right <= holder.rail_u, k < 6);
        EXPECT_EQ(f.film, k < 10);
    }
    // The holder lies below the film strips the other transparency tests use.
    EXPECT_GE(holder.plate.top, 7 * 9600);
}

TEST(Chart, StripHolderDrawsMarksPlateFilmAndLight) {
    const auto holder = scanner::strip_holder_layout();
    const auto centre = [](const scanner::ChartRect& r, int64_t du, int64_t dv) {
        return std::pair<int64_t, int64_t>{(r.left + r.right) / 2 + du, (r.top + r.bottom) / 2 + dv};
    };
    // Marks are bright, the plate around them dark.
    for (int64_t v : holder.mark_v) {
        EXPECT_GE(holder_grey(holder.rail_u, v), 0xF0);
        // 1600 units is a sixth of an inch, far more than the 40 units the sampled pixel reaches
        // to each side, so a mark must end within that distance.
        EXPECT_LT(holder_grey(holder.rail_u + 1600, v), 0x08);
        EXPECT_LT(holder_grey(holder.rail_u, v + 1600), 0x08);
    }
    // Empty windows and the open light beside the plate are bright.
    for (size_t k : {10u, 11u}) {
        const auto [u, v] = centre(holder.frames[k], 0, 0);
        EXPECT_GE(holder_grey(u, v), 0xF0) << k;
    }
    EXPECT_GE(holder_grey(holder.plate.left - 400, holder.plate.top + 400), 0xF0);
    EXPECT_GE(holder_grey(holder.plate.left + 400, holder.plate.top - 400), 0xF0);
    EXPECT_LT(holder_grey(holder.plate.left + 400, holder.plate.top + 400), 0x08);
    // A filled window shows a picture: not one level across it.
    for (size_t k = 0; k < 10; ++k) {
        const auto [u0, v0] = centre(holder.frames[k], 0, 0);
        const uint8_t first = holder_grey(u0, v0);
        int distinct = 0;
        // The 13 steps go through the centre, which equals the first sample, so at most 12 can
        // differ and at least 4 must. Offsets stay within 1500 across and 3000 down, inside the
        // half sizes of 4512 and 6528.
        for (int64_t d = -3000; d <= 3000; d += 500) {
            const auto [u, v] = centre(holder.frames[k], d / 2, d);
            distinct += holder_grey(u, v) != first ? 1 : 0;
        }
        EXPECT_GT(distinct, 3) << k;
    }
}

}  // namespace
