/*
 * Checks the removal of printing screens from scans at three levels: the weight table, the
 * twelve-tap filter, and whole scans cut into strips. The table turns the local contrast around a
 * sample into the share its neighbours get in the result, and the filter applies it line by line.
 * Since the filter needs two lines below the current one, strips deliver their lines late, and the
 * later tests check that no line is lost and that the cuts leave no trace. The expected values are
 * worked out here by separate formulas or follow from the input, as with uniform areas.
 */
#include "imaging/descreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "imaging/strip_pipeline.h"
#include "imaging_fixture.h"
#include "interfaces/status.h"

namespace {

using namespace imaging;
using imaging_test::pattern;
using imaging_test::reset_job;
using imaging_test::ScopedStripBudget;

// The numbers fit a bell, peak x exp(-d x d / (2 x s x s)), with d the distance from the centre
// and s the width on that side. Entry 0 has d = 38 and s = 25: 288 x 0.315 = 90.7, so 91. On the
// right, entry 140 is still about 58, and entry 141 would drop to 56 and is held at the floor of
// 57.
TEST(DescreenWeights, RulingOf150At600To300Dpi) {
    uint8_t w[kDescreenWeights];
    BuildDescreenWeights(w, 150, 300, 300, 600);
    // Centre 38, widths 25 and 57, peak 288 (held to 255), floor 57.
    EXPECT_EQ(w[0], 91);
    EXPECT_LT(w[25], 255);
    for (int i = 26; i <= 66; ++i)
        EXPECT_EQ(w[i], 255) << i;
    EXPECT_LT(w[67], 255);
    EXPECT_GT(w[140], 57);
    for (int i = 141; i < kDescreenWeights; ++i)
        EXPECT_EQ(w[i], 57) << i;
}

// With a peak below 255 the table's single highest entry is its centre.
TEST(DescreenWeights, CentresFollowTheRuling) {
    struct Case { int ruling; int centre; };
    const Case cases[] = {{133, 45}, {85, 108}, {65, 253}, {64, 255}, {40, 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ruling);
        uint8_t w[kDescreenWeights];
        BuildDescreenWeights(w, c.ruling, 300, 300, 4800);
        // max_element returns the first of equal maxima. On a table held to 255 that would be the
        // start of the flat top, entry 26 instead of 38 in the test above, so this check needs a
        // peak that is not cut off.
        EXPECT_EQ(std::max_element(w, w + kDescreenWeights) - w, c.centre);
    }
}

TEST(DescreenWeights, OutputAbove300DpiWidensTheBell) {
    uint8_t narrow[kDescreenWeights], wide[kDescreenWeights];
    BuildDescreenWeights(narrow, 150, 300, 300, 600);
    BuildDescreenWeights(wide, 150, 600, 300, 600);
    // Entries 0 and 200 lie on opposite sides of the centre, so each of them tests one of the two
    // widths.
    EXPECT_GT(wide[0], narrow[0]);      // sL 76 instead of 25
    EXPECT_GT(wide[200], narrow[200]);  // sH 152 instead of 57
}

// One interior and one corner sample worked by hand with every weight 128:
// result = ((S x 128) / 12 + C x 128) >> 8.
TEST(DescreenFilter, SamplesBlendWithTheirTwelveNeighbours) {
    const int width = 5, height = 5;
    std::vector<uint8_t> image(width * height);
    for (int i = 0; i < width * height; ++i)
        image[i] = static_cast<uint8_t>(i * 9 + (i % 3) * 17);
    std::vector<uint8_t> weights(kDescreenWeights, 128);
    std::vector<uint8_t> out(width * height);
    const DescreenLines lines{image.data(), 0, static_cast<size_t>(width)};
    DescreenFilter8(lines, 0, height, height, width, 1, weights.data(), out.data(), width);
    const auto at = [&](int x, int y) { return int{image[y * width + x]}; };
    // The taps form a diamond of 1, 3, 4, 3 and 1 samples around the centre. Here they add up to
    // 1551 and the centre is 108, so (198528 / 12 + 13824) >> 8 gives 118.
    const int s = at(2, 0) + at(1, 1) + at(2, 1) + at(3, 1) + at(0, 2) + at(1, 2) + at(3, 2) + at(4, 2) +
                  at(1, 3) + at(2, 3) + at(3, 3) + at(2, 4);
    EXPECT_EQ(out[2 * width + 2], ((s * 128) / 12 + at(2, 2) * 128) >> 8);
    // Pixel (0, 0): up and left taps are the pixel itself or its column.
    const int c = at(0, 0);
    // Taps outside the image are clamped to its edge, so a sample can count more than once: (1, 0)
    // also stands for the tap above it. The sum is 423, and 423 x 128 / 12 = 4512, shifted by 8,
    // gives 17.
    const int s0 = c + c + c + at(1, 0) + c + c + at(1, 0) + at(2, 0) + at(0, 1) + at(0, 1) + at(1, 1) + at(0, 2);
    EXPECT_EQ(out[0], ((s0 * 128) / 12 + c * 128) >> 8);
}

// Lines long enough to cross the filter's inner chunks, colour and grey,
// with the real weights and noisy samples, against the twelve-tap formula
// worked sample by sample (interior pixels; the edges have their own case).
TEST(DescreenFilter, LongLinesMatchTheTwelveTapFormula) {
    const int width = 1031, height = 5;
    std::vector<uint8_t> weights(kDescreenWeights);
    BuildDescreenWeights(weights.data(), 150, 300, 300, 600);
    for (const int samples : {1, 3}) {
        SCOPED_TRACE(samples);
        const int row = width * samples;
        std::vector<uint8_t> image(static_cast<size_t>(row) * height);
        // A fixed seed makes the noise the same in every run. The top byte is taken because the
        // low bits of such a generator repeat after short periods.
        uint32_t noise = 12345;
        for (auto& v : image) {
            noise = noise * 1103515245u + 12345u;
            v = static_cast<uint8_t>(noise >> 24);
        }
        std::vector<uint8_t> out(image.size());
        DescreenFilter8(DescreenLines{image.data(), 0, static_cast<size_t>(row)}, 0, height, height, width, samples,
                        weights.data(), out.data(), static_cast<size_t>(row));
        const auto at = [&](int i, int y) { return int{image[static_cast<size_t>(y) * row + i]}; };
        const int y = 2;
        int mismatches = 0;
        for (int i = 2 * samples; i < (width - 2) * samples; ++i) {
            const int s = samples;
            const int sum = at(i, 0) + at(i - s, 1) + at(i, 1) + at(i + s, 1) + at(i - 2 * s, 2) + at(i - s, 2) +
                            at(i + s, 2) + at(i + 2 * s, 2) + at(i - s, 3) + at(i, 3) + at(i + s, 3) + at(i, 4);
            // The weight is looked up by contrast: the vertical difference plus the horizontal
            // one, up to 255 + 255 = 510. Left and right are s samples away, so a colour sample is
            // compared only with its own channel.
            const int w = weights[std::abs(at(i, 1) - at(i, 3)) + std::abs(at(i - s, 2) - at(i + s, 2))];
            const int want = ((sum * w) / 12 + at(i, y) * (256 - w)) >> 8;
            // Mismatches are counted, so a broken filter gives one failure and not thousands.
            mismatches += out[static_cast<size_t>(y) * row + i] != want;
        }
        EXPECT_EQ(mismatches, 0);
    }
}

// In a flat area the twelve taps add up to 12v, so the blend is (12v x w) / 12 + v x (256 - w) =
// 256v, and the shift returns v for any weight. The channels differ, so a tap that strayed into
// another channel would show.
TEST(DescreenFilter, UniformAreasPassUnchanged) {
    const int width = 9, height = 6, samples = 3;
    std::vector<uint8_t> weights(kDescreenWeights);
    BuildDescreenWeights(weights.data(), 133, 300, 300, 600);
    std::vector<uint8_t> image8(width * height * samples);
    std::vector<uint16_t> image16(width * height * samples);
    for (size_t i = 0; i < image8.size(); ++i) {
        image8[i] = static_cast<uint8_t>(i % 3 == 0 ? 10 : (i % 3 == 1 ? 130 : 241));
        // The added 3 makes the low byte differ from the high one: 10 becomes 2573, or 0x0A0D. A
        // 16-bit path that kept only the high bytes would be caught.
        image16[i] = static_cast<uint16_t>(image8[i] * 257 + 3);
    }
    std::vector<uint8_t> out8(image8.size());
    std::vector<uint16_t> out16(image16.size());
    DescreenFilter8(DescreenLines{image8.data(), 0, width * 3u}, 0, height, height, width, samples,
                    weights.data(), out8.data(), width * 3u);
    DescreenFilter16(DescreenLines{reinterpret_cast<uint8_t*>(image16.data()), 0, width * 6u}, 0, height,
                     height, width, samples, weights.data(), reinterpret_cast<uint8_t*>(out16.data()),
                     width * 6u);
    EXPECT_EQ(out8, image8);
    EXPECT_EQ(out16, image16);
}

// All three stages have the same size and resolution, which leaves the blur as the only step that
// changes the line count. A line is 12 bytes, so the budget holds exactly strip_lines lines.
DescreenSetup setup_300(int lines, int strip_lines) {
    DescreenSetup s;
    s.ruling = 150;
    s.scan_x = s.scan_y = 300;
    s.output_x = s.output_y = 300;
    s.samples = 1;
    s.bits = 8;
    s.scan_width = s.mid_width = s.output_width = 12;
    s.scan_lines = s.mid_lines = s.output_lines = lines;
    s.strip_budget = static_cast<size_t>(strip_lines) * 12;
    return s;
}

// The blur holds back two lines at the first strip and releases them with
// the last, so the image keeps its height.
TEST(Descreen, FirstStripIsTwoLinesShortAndTheLastTwoOver) {
    Descreen d;
    ASSERT_EQ(d.set_up(setup_300(20, 8)), status::kOk);
    ASSERT_EQ(d.lines_per_strip(), 8);
    const auto image = pattern(20 * 12, 3);
    // A strip can deliver more lines than it takes in: the last one here brings 4 and releases 6.
    // The buffer therefore follows max_output_lines() and not the strip height.
    std::vector<uint8_t> out(static_cast<size_t>(d.max_output_lines()) * 12);
    const int strips[3] = {8, 8, 4};
    const int filtered[3] = {6, 14, 20};
    int delivered_total = 0;
    // The line position advances by the strip just processed, so it has to be updated before i is.
    for (int i = 0, line = 0; i < 3; line += strips[i], ++i) {
        int delivered = 0;
        ASSERT_EQ(d.process(image.data() + line * 12, strips[i], out.data(), &delivered), status::kOk);
        EXPECT_EQ(d.filtered_lines(), filtered[i]) << i;
        delivered_total += delivered;
    }
    EXPECT_EQ(delivered_total, 20);
}

TEST(Descreen, TooFewLinesPerStripIsRefused) {
    Descreen d;
    // Six lines a strip is the least that is accepted. The same object can be set up again after a
    // refusal.
    EXPECT_EQ(d.set_up(setup_300(20, 5)), status::kNoMemory);
    EXPECT_EQ(d.set_up(setup_300(20, 6)), status::kOk);
}

struct ScanCase {
    int bits;
    int scan;
    int out;
    uint32_t kind;
};

struct ScanOutput {
    std::vector<uint8_t> bytes;
    int lines = 0;
    int width = 0;
    int32_t begin = 0;
};

// A frame of 60 x 80 (1/600 inch) through the whole strip chain, strip by
// strip; budget 0 takes the whole frame in one strip.
ScanOutput descreened_scan(const ScanCase& c, int strip_lines, const std::vector<uint8_t>* raw_in = nullptr) {
    const int right = 60, bottom = 80;
    // Widths are cut down to a multiple of 4: at 150 dpi 60 units give 15 pixels, and 12 are
    // scanned.
    const int in_width = right * c.scan / 600 / 4 * 4;
    const int samples = c.kind == QV_IMAGE_COLOR ? 3 : 1;
    const size_t stage_line = static_cast<size_t>(in_width) * samples * (c.bits / 8);
    // The extra half line keeps the budget clear of an exact multiple while still too small for
    // one more line. It has to be in force before BeginScan, which settles the strip height.
    ScopedStripBudget budget(strip_lines > 0 ? stage_line * strip_lines + stage_line / 2 : 1 << 24);
    ScanSession session;
    auto job = reset_job();
    int32_t rect[4] = {0, 0, right, bottom};
    job->ImageKind = c.kind;
    job->BitsPerSample = static_cast<int16_t>(c.bits);
    job->RectUnit = 600;
    job->ScanResX = job->ScanResY = static_cast<uint16_t>(c.scan);
    job->OutputResX = job->OutputResY = static_cast<uint16_t>(c.out);
    job->ScreenRuling = 133;
    job->Rect = rect;
    ScanOutput result;
    result.begin = BeginScan(session, *job, 3);
    if (result.begin != status::kOk)
        return result;
    ScanInput input;
    EXPECT_TRUE(scan_input(session, &input));
    const std::vector<uint8_t> raw = raw_in ? *raw_in : pattern(input.line_bytes * input.lines, 21);
    if (strip_lines > 0) {
        EXPECT_EQ(job->StripLines, strip_lines);
    }
    // ProcessStrip changes the job to describe its output: Data then points at the finished lines
    // and StripLines counts them. The input buffer and strip height are saved here and put back
    // before every strip.
    uint8_t* buffer = job->Data;
    const int per_strip = job->StripLines;
    const size_t out_line = static_cast<size_t>(job->BytesPerLine);
    result.width = static_cast<int>(job->Width);
    for (int line = 0; line < input.lines; line += per_strip) {
        // The last strip may be short: 80 lines in strips of 7 leave 3.
        const int n = std::min(per_strip, input.lines - line);
        std::memcpy(buffer, raw.data() + line * input.line_bytes, n * input.line_bytes);
        job->Data = buffer;
        job->StripLines = n;
        EXPECT_EQ(ProcessStrip(session, *job), status::kOk);
        result.bytes.insert(result.bytes.end(), job->Data, job->Data + job->StripLines * out_line);
        result.lines += job->StripLines;
    }
    EXPECT_EQ(result.lines, job->Lines);
    EndScan(session);
    return result;
}

// Strips of 6, 7 and 64 scan lines end in the middle of 300-dpi and output
// lines; every way of cutting the frame gives the bytes of one strip.
TEST(DescreenScan, StripsGiveTheBytesOfOneStrip) {
    const ScanCase cases[] = {
        {8, 600, 300, QV_IMAGE_COLOR},  {16, 600, 300, QV_IMAGE_COLOR}, {8, 600, 450, QV_IMAGE_COLOR},
        {16, 600, 720, QV_IMAGE_COLOR}, {8, 300, 200, QV_IMAGE_GREY},   {16, 600, 200, QV_IMAGE_GREY},
        {8, 200, 200, QV_IMAGE_COLOR},  {16, 150, 400, QV_IMAGE_GREY},
    };
    for (const auto& c : cases) {
        const ScanOutput whole = descreened_scan(c, 0);
        ASSERT_EQ(whole.begin, status::kOk);
        ASSERT_FALSE(whole.bytes.empty());
        for (int strip : {6, 7, 64}) {
            SCOPED_TRACE(testing::Message() << c.bits << "-bit " << c.scan << " -> " << c.out << " dpi, "
                                            << strip << "-line strips");
            const ScanOutput cut = descreened_scan(c, strip);
            ASSERT_EQ(cut.begin, status::kOk);
            EXPECT_EQ(cut.bytes, whole.bytes);
        }
    }
}

// Below 300 dpi the first stage enlarges, so the output keeps the size the
// job asks for.
TEST(DescreenScan, CoarseScansKeepTheAskedSize) {
    const ScanOutput out = descreened_scan({8, 200, 200, QV_IMAGE_COLOR}, 7);
    ASSERT_EQ(out.begin, status::kOk);
    EXPECT_EQ(out.width, 60 * 200 / 600 / 4 * 4);
    // 80 x 200 / 600 is 26.67, and the partial line is dropped, which leaves 26.
    EXPECT_EQ(out.lines, 80 * 200 / 600);
}

TEST(DescreenScan, UniformColourComesOutUnchanged) {
    const ScanCase c{8, 600, 300, QV_IMAGE_COLOR};
    // At 600 dpi one unit of the frame is one pixel, so the raw data measures 60 x 80 and its
    // width is already a multiple of 4.
    const int lines = 80, width = 60;
    std::vector<uint8_t> raw(static_cast<size_t>(lines) * width * 3);
    for (size_t i = 0; i < raw.size(); i += 3) {
        raw[i] = 10;
        raw[i + 1] = 130;
        raw[i + 2] = 240;
    }
    const ScanOutput out = descreened_scan(c, 7, &raw);
    ASSERT_EQ(out.begin, status::kOk);
    ASSERT_EQ(out.bytes.size(), static_cast<size_t>(out.lines) * out.width * 3);
    for (size_t i = 0; i < out.bytes.size(); i += 3) {
        ASSERT_EQ(out.bytes[i], 10) << i;
        ASSERT_EQ(out.bytes[i + 1], 130) << i;
        ASSERT_EQ(out.bytes[i + 2], 240) << i;
    }
}

TEST(DescreenScan, LineArtIgnoresTheRuling) {
    // The helper sets a ruling of 133 for every kind of image, so this scan asks for descreening
    // too and must still begin and run through.
    const ScanOutput out = descreened_scan({8, 600, 300, QV_IMAGE_LINE_ART}, 0);
    EXPECT_EQ(out.begin, status::kOk);
}

}  // namespace
