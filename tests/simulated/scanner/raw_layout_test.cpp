// Property: reassembling the scanner's raw lines the way the device modules
// do gives back exactly the chart, in every mode and line order.
#include "simulated/scanner/raw_layout.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "simulated/scanner/chart.h"
#include "tests/simulated/scanner/scsi_test_driver.h"

namespace {

// Line art leaves the scanner with the leftmost pixel of each byte in bit 0.
std::vector<uint8_t> bits_turned_round(std::vector<uint8_t> bytes) {
    // The vector came in by value, so turning its bytes in place leaves the caller's raw data
    // alone. Bit n moves to bit 7 - n: 0x06 becomes 0x60.
    for (uint8_t& b : bytes) {
        uint8_t r = 0;
        for (int bit = 0; bit < 8; ++bit)
            r = static_cast<uint8_t>(r | ((b >> bit & 1) << (7 - bit)));
        b = r;
    }
    return bytes;
}

using scanner::ChartMode;
using scanner_test::Frame;

// Byte sizes that the sample helpers and reassemble use to find a value in a raw line. Line art
// has no whole-byte pixels, which is why check_case sends it through bits_turned_round instead.
struct Geometry {
    size_t pixel_bytes;   // bytes per pixel (0 line art)
    size_t sample_bytes;  // 1 or 2
    size_t line_bytes;
};

// The line size comes from the pixel count alone, so the same geometry serves the raw lines, the
// averaged lines and the rebuilt ones.
Geometry geometry_of(const Frame& f, ChartMode mode) {
    Geometry g;
    g.pixel_bytes = scanner::chart_bytes_per_pixel(mode);
    g.sample_bytes = (mode == ChartMode::Grey16 || mode == ChartMode::Colour48) ? 2 : 1;
    g.line_bytes = scanner::chart_bytes_per_line(f.pixels, mode);
    return g;
}

// Composition 0 is line art whatever the bit count says. Composition 5 is colour, any other value
// counts as grey, and a bit count other than 16 is taken as 8.
ChartMode mode_of(const Frame& f) {
    if (f.composition == 0)
        return ChartMode::LineArt;
    if (f.composition == 5)
        return f.bits == 16 ? ChartMode::Colour48 : ChartMode::Colour24;
    return f.bits == 16 ? ChartMode::Grey16 : ChartMode::Grey8;
}

// Renders the window of the frame as it should end up, without the additional lines that
// check_case asks of the scanner for delays and averaging.
scanner::ChartImage expected_chart(const Frame& f) {
    scanner::ChartWindow w;
    w.left = f.left;
    w.top = f.top;
    w.pixels = f.pixels;
    w.lines = f.lines;
    w.source = scanner::is_transparency_source(f.source) ? scanner::ChartSource::Transparency
                                                       : scanner::ChartSource::Flatbed;
    w.threshold = f.threshold;
    return scanner::render_chart(w, {f.x_resolution, f.y_resolution}, mode_of(f));
}

// The offset counts bytes, not samples, and must be the first byte of a sample. Two-byte samples
// are read high byte first: 0x12 0x34 gives 0x1234.
uint32_t sample(const std::vector<uint8_t>& raw, const Geometry& g, size_t line, size_t offset) {
    const uint8_t* p = raw.data() + line * g.line_bytes + offset;
    return g.sample_bytes == 2 ? static_cast<uint32_t>(p[0] << 8 | p[1]) : p[0];
}

// The inverse of sample, with the same byte order. With one-byte samples the bits above 8 are
// dropped, which loses nothing here because each value comes from samples of the same size or
// their mean.
void put_sample(std::vector<uint8_t>& out, const Geometry& g, size_t line, size_t offset, uint32_t v) {
    uint8_t* p = out.data() + line * g.line_bytes + offset;
    if (g.sample_bytes == 2) {
        p[0] = static_cast<uint8_t>(v >> 8);
        p[1] = static_cast<uint8_t>(v);
    } else {
        p[0] = static_cast<uint8_t>(v);
    }
}

// The reference reassembly. Line averaging first (integer mean of A raw
// lines), then per channel c and pixel x: the source line is the output
// line plus the channel's delay, plus the stagger for even pixels whose
// samples sit in the first half of the line.
std::vector<uint8_t> reassemble(const std::vector<uint8_t>& raw, const Frame& f, ChartMode mode,
                                uint32_t average, const int delay[3], int stagger, bool halves) {
    const Geometry g = geometry_of(f, mode);
    const size_t raw_lines = raw.size() / g.line_bytes;
    // Whole groups only: raw lines left over after the last full group of averaged lines are
    // ignored. The average must not be 0.
    std::vector<uint8_t> averaged((raw_lines / average) * g.line_bytes);
    for (size_t d = 0; d < raw_lines / average; ++d)
        for (size_t i = 0; i < g.line_bytes; i += g.sample_bytes) {
            // The sum runs over whole samples, not bytes, since averaging the two bytes of a
            // 16-bit sample apart would lose what carries between them. Division rounds down: 10
            // and 11 give 10.
            uint32_t sum = 0;
            for (uint32_t k = 0; k < average; ++k)
                sum += sample(raw, g, d * average + k, i);
            put_sample(averaged, g, d, i, sum / average);
        }
    std::vector<uint8_t> out(static_cast<size_t>(f.lines) * g.line_bytes);
    const size_t channels = mode == ChartMode::Colour24 || mode == ChartMode::Colour48 ? 3 : 1;
    // Rounded up, because an odd width has one more even pixel than odd ones. With 31 pixels the
    // first half holds 16 samples and the second 15.
    const size_t half = (f.pixels + 1) / 2;
    for (size_t k = 0; k < f.lines; ++k)
        for (size_t x = 0; x < f.pixels; ++x)
            for (size_t c = 0; c < channels; ++c) {
                // The delays count averaged lines, so averaging has to come first. Grey uses
                // channel 0 only, so its delay[0] must be 0, as check_case leaves it.
                size_t line = k + delay[c];
                size_t slot = x;
                if (halves) {
                    // Even pixels come from the first half and from later lines, odd ones from the
                    // second half without the stagger. At width 31, pixel 4 is read from slot 2
                    // and pixel 5 from slot 16 + 2 = 18.
                    if (x % 2 == 0) {
                        line += stagger;
                        slot = x / 2;
                    } else {
                        slot = half + x / 2;
                    }
                }
                const size_t from = slot * g.pixel_bytes + c * g.sample_bytes;
                put_sample(out, g, k, x * g.pixel_bytes + c * g.sample_bytes,
                           sample(averaged, g, line, from));
            }
    return out;
}

// One row of the test table. Besides the frame, the fine mode and the SCAN control byte take part
// in choosing the raw order.
struct Case {
    const char* model;
    Frame frame;
    scanner::FineMode fine;
    uint8_t scan_control;
};

void check_case(Case c) {
    // Moves the window three inches down, so a top of 240 becomes 3840. The case was passed by
    // value, so the table itself keeps its numbers.
    c.frame.top += 3600;
    SCOPED_TRACE(testing::Message() << c.model << " x" << c.frame.x_resolution << " y"
                                    << c.frame.y_resolution << " comp " << int(c.frame.composition)
                                    << " bits " << int(c.frame.bits));
    const auto profile = scanner_test::model(c.model);
    const ChartMode mode = mode_of(c.frame);
    const bool colour = c.frame.composition == 5;
    int delay[3] = {0, 0, 0};
    uint32_t average = 1;
    int stagger = 0;
    bool halves = false;
    if (mode != ChartMode::LineArt && profile.layout == scanner::LineLayout::ColourDelay && colour) {
        // One delay step is y / 120 with a minimum of 1. At 600 dpi the step is 5, so the first
        // channel is 10 lines late and the second 5; at 100 dpi the division gives 0 and the step
        // is raised to 1.
        const int d = c.frame.y_resolution < 120 ? 1 : c.frame.y_resolution / 120;
        delay[0] = 2 * d;
        delay[1] = d;
    }
    if (mode != ChartMode::LineArt && profile.layout == scanner::LineLayout::LineDelay) {
        const int g = profile.row_gap;
        // Auto means fine only when bit 0x80 of the control byte is clear and the horizontal
        // resolution lies above 300 and up to 1200. So 600 dpi is fine with control 0x20 and plain
        // with 0x80, while 300 dpi is plain either way.
        const bool fine = c.fine == scanner::FineMode::On ||
                          (c.fine == scanner::FineMode::Auto && (c.scan_control & 0x80) == 0 &&
                           c.frame.x_resolution > 300 && c.frame.x_resolution <= 1200);
        // Checked before fine, so above 1200 dpi the halves and stagger apply even with fine mode
        // on, and no averaging takes place. They apply to grey as well as colour.
        if (c.frame.x_resolution > 1200) {
            halves = true;
            stagger = profile.stagger;
            // The channel delays here hang on the vertical resolution: 2400 by 1200 is staggered
            // but has no colour delay. The fine branch at 1200 lines per inch uses half the row
            // gaps used here.
            if (colour && c.frame.y_resolution >= 2400) {
                delay[0] = 4 * g;
                delay[1] = 2 * g;
            }
        } else if (fine) {
            average = profile.line_average;
            if (colour && c.frame.y_resolution == 1200) {
                delay[0] = 2 * g;
                delay[1] = g;
            }
        }
    }
    // The furthest line reassemble can read is the last output line plus the largest delay plus
    // the stagger, so this many additional lines keep each read inside the buffer.
    const int extra = std::max({delay[0], delay[1], delay[2]}) + stagger;
    // The asked frame grows while the frame to rebuild stays as it is. The sum is multiplied by
    // the average because delays count averaged lines: 13 lines with a delay of 10 and no
    // averaging ask for 23.
    Frame asked = c.frame;
    // Every case sits in the chart's noise band, where any shifted line or
    // pixel shows.
    asked.lines = (c.frame.lines + extra) * average;

    scanner::DeviceSettings settings;
    settings.fine_mode = c.fine;
    settings.faults.unit_attention_after_reset = false;
    scanner::SimulatedScanner s(profile, settings);
    // The order matters: the window must be set before the scan, and a READ ahead of SCAN is
    // refused. Each ASSERT stops this case at the first step that fails.
    ASSERT_EQ(scanner_test::set_window(s, asked).status, QV_SCSI_STATUS_SUCCESS);
    ASSERT_EQ(scanner_test::scan(s, c.scan_control).status, QV_SCSI_STATUS_SUCCESS);
    const Geometry g = geometry_of(c.frame, mode);
    const auto raw = scanner_test::read_all(s, g.line_bytes * asked.lines);
    ASSERT_EQ(raw.size(), g.line_bytes * asked.lines);
    // Line art is never delayed or averaged here, so its raw size already equals the chart's and
    // only the bit order needs undoing.
    const auto rebuilt = mode == ChartMode::LineArt
                             ? bits_turned_round(raw)
                             : reassemble(raw, c.frame, mode, average, delay, stagger, halves);
    const auto chart = expected_chart(c.frame);
    ASSERT_EQ(rebuilt.size(), chart.data.size());
    EXPECT_TRUE(rebuilt == chart.data);
    // Guards against an empty proof: if the scanner sent plain chart lines, a wrong delay might go
    // unnoticed. Raw is longer than the chart in these cases, so the first bytes can be taken
    // without running past its end.
    if (extra > 0 || average > 1) {
        EXPECT_FALSE(std::vector<uint8_t>(raw.begin(), raw.begin() + chart.data.size()) == chart.data)
            << "the raw order should differ from the chart";
    }
}

TEST(RawLayout, ReassemblyGivesTheChartInEveryMode) {
    using F = scanner::FineMode;
    // Frame values run in the order x and y resolution, left, top, pixels, lines, composition,
    // bits, then source and threshold where given. The staggered cases include the odd width 31,
    // which makes the two halves unequal.
    const Case cases[] = {
        // whole lines (SCSI flatbed)
        {"Lumora 800", {300, 300, 120, 240, 37, 11, 2, 8}, F::Auto, 0x20},
        {"Lumora 800", {600, 300, 0, 0, 29, 9, 5, 8}, F::Auto, 0x20},
        {"Lumora 800", {150, 150, 600, 60, 23, 7, 5, 16}, F::Auto, 0x20},
        {"Lumora 800", {200, 200, 48, 96, 45, 6, 0, 1}, F::Auto, 0x20},
        // colour delay: D = y / 120, at least 1
        {"Lumora 525", {600, 600, 120, 240, 31, 13, 5, 8}, F::Auto, 0x20},
        {"Lumora 525", {100, 100, 12, 24, 19, 7, 5, 16}, F::Auto, 0x20},
        {"Lumora 525", {1200, 2400, 240, 0, 17, 9, 5, 8}, F::Auto, 0x20},
        {"Lumora 525", {600, 600, 120, 240, 33, 9, 2, 8}, F::Auto, 0x20},
        {"Lumora 525", {300, 300, 4000, 2176, 21, 8, 5, 8, 255}, F::Auto, 0x20},  // film frame
        // line delay: plain, fine (averaging, 1200 dpi row gaps), high (stagger)
        {"Lumora 510", {300, 300, 120, 240, 27, 7, 5, 8}, F::Auto, 0x20},
        {"Lumora 510", {600, 600, 120, 240, 27, 7, 2, 8}, F::Auto, 0x20},
        {"Lumora 510", {600, 600, 60, 240, 25, 6, 5, 16}, F::Auto, 0x20},
        {"Lumora 510", {1200, 1200, 60, 120, 23, 9, 5, 8}, F::Auto, 0x20},
        {"Lumora 510", {1200, 1200, 60, 120, 21, 8, 2, 16}, F::On, 0x20},
        {"Lumora 510", {600, 600, 120, 240, 27, 7, 5, 8}, F::Auto, 0x80},
        {"Lumora 510", {2400, 2400, 60, 120, 34, 8, 5, 8}, F::Auto, 0x20},
        {"Lumora 510", {2400, 1200, 60, 120, 31, 6, 5, 16}, F::Auto, 0x20},
        {"Lumora 510", {2400, 2400, 60, 120, 26, 7, 2, 8}, F::Auto, 0x20},
        {"Lumora 530U", {600, 600, 0, 0, 22, 5, 5, 8}, F::Auto, 0x20},
        {"Lumora 530U", {4800, 4800, 0, 0, 20, 6, 5, 16}, F::Auto, 0x20},
    };
    // A failed ASSERT leaves check_case only, so the remaining cases still run.
    for (const auto& c : cases)
        check_case(c);
}

TEST(RawLayout, ColourDelayAt600DpiPutsRedTenLinesBehindBlue) {
    EXPECT_EQ(scanner::colour_line_delay(600), 5u);
    EXPECT_EQ(scanner::colour_line_delay(100), 1u);
    // 119 / 120 is 0 in whole numbers, so this shows the lower limit of 1, and 240 shows the first
    // step above it.
    EXPECT_EQ(scanner::colour_line_delay(119), 1u);
    EXPECT_EQ(scanner::colour_line_delay(240), 2u);
    scanner::LayoutInputs in;
    in.colour = true;
    in.y_resolution = 600;
    const auto layout = scanner::colour_delay_layout(in);
    // Twice the step of 5 for the first channel, once for the second and none for the third, the
    // same rule check_case uses to fill its delays.
    EXPECT_EQ(layout.offset[0], 10);
    EXPECT_EQ(layout.offset[1], 5);
    EXPECT_EQ(layout.offset[2], 0);
}

}  // namespace
