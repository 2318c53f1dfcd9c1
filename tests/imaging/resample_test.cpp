#include "imaging/resample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "imaging_fixture.h"

namespace {

using namespace imaging;

std::vector<uint8_t> along(bool area, int target, int source, std::vector<uint8_t> in, int out_width) {
    std::vector<uint8_t> out(out_width);
    if (area)
        AreaResampleX(out.data(), target, out_width, in.data(), source, static_cast<int>(in.size()), 1, 8, 1);
    else
        LinearResampleX(out.data(), target, out_width, in.data(), source, static_cast<int>(in.size()), 1, 8, 1);
    return out;
}

TEST(ResampleX, WorkedExamples) {
    EXPECT_EQ(along(true, 300, 600, {10, 20, 30, 40}, 2), (std::vector<uint8_t>{15, 35}));
    EXPECT_EQ(along(true, 200, 300, {30, 60, 90}, 2), (std::vector<uint8_t>{40, 80}));
    EXPECT_EQ(along(false, 600, 300, {0, 100, 100}, 6),
              (std::vector<uint8_t>{0, 0, 25, 75, 100, 100}));
    // More output than the input covers: the last pixel repeats.
    EXPECT_EQ(along(true, 300, 600, {10, 20, 30}, 3), (std::vector<uint8_t>{15, 30, 30}));
}

// The area mean by its definition: input pixel i covers [i x target,
// (i + 1) x target) and output pixel o covers [o x source, (o + 1) x source);
// each output is the overlap-weighted sum over source, rounded down, with
// the last input pixel repeated past the line's end.
template <typename Sample>
std::vector<Sample> area_by_definition(int target, int source, const std::vector<Sample>& in, int samples,
                                       int out_width) {
    const int64_t in_width = static_cast<int64_t>(in.size()) / samples;
    std::vector<Sample> out(static_cast<size_t>(out_width) * samples);
    for (int64_t o = 0; o < out_width; ++o) {
        for (int c = 0; c < samples; ++c) {
            int64_t sum = 0;
            for (int64_t i = o * source / target; i * target < (o + 1) * source; ++i) {
                const int64_t from = std::max(i * target, o * source);
                const int64_t to = std::min((i + 1) * target, (o + 1) * source);
                sum += in[std::min(i, in_width - 1) * samples + c] * (to - from);
            }
            out[o * samples + c] = static_cast<Sample>(sum / source);
        }
    }
    return out;
}

// Ratios that reduce to a power of two (240 to 150 is 8 to 5), to another
// divisor and to none, whole factors, and lines a little short of the
// output: every path gives the mean by definition, at both depths.
TEST(ResampleX, EveryRatioGivesTheMeanByDefinition) {
    struct Case {
        int target, source, samples, in_width, out_width;
    };
    const Case cases[] = {
        {150, 240, 3, 1980, 1236}, {300, 480, 3, 97, 60},  {150, 400, 3, 80, 30}, {7, 10, 3, 50, 35},
        {200, 300, 1, 61, 40},     {150, 240, 1, 41, 26},  {300, 1200, 3, 33, 9}, {300, 600, 3, 40, 21},
        {600, 600, 3, 12, 12},     {150, 240, 2, 16, 10},
    };
    uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.target << " from " << c.source << ", " << c.samples << " samples, "
                                        << c.in_width << " to " << c.out_width);
        std::vector<uint8_t> in8(static_cast<size_t>(c.in_width) * c.samples);
        std::vector<uint16_t> in16(in8.size());
        for (size_t i = 0; i < in8.size(); ++i) {
            in8[i] = static_cast<uint8_t>(next());
            in16[i] = static_cast<uint16_t>(next());
        }
        std::vector<uint8_t> out8(static_cast<size_t>(c.out_width) * c.samples);
        AreaResampleX(out8.data(), c.target, c.out_width, in8.data(), c.source, c.in_width, 1, 8, c.samples);
        EXPECT_EQ(out8, area_by_definition(c.target, c.source, in8, c.samples, c.out_width));
        std::vector<uint16_t> out16(out8.size());
        AreaResampleX(reinterpret_cast<uint8_t*>(out16.data()), c.target, c.out_width,
                      reinterpret_cast<const uint8_t*>(in16.data()), c.source, c.in_width, 1, 16, c.samples);
        EXPECT_EQ(out16, area_by_definition(c.target, c.source, in16, c.samples, c.out_width));
    }
}

TEST(ResampleX, ChannelsStaySeparateAndSixteenBits) {
    const uint16_t in[6] = {1000, 50000, 7, 3000, 10000, 9};
    uint16_t out[3];
    AreaResampleX(reinterpret_cast<uint8_t*>(out), 300, 1, reinterpret_cast<const uint8_t*>(in),
                  600, 2, 1, 16, 3);
    EXPECT_EQ(out[0], 2000);
    EXPECT_EQ(out[1], 30000);
    EXPECT_EQ(out[2], 8);
}

TEST(ResampleX, OneBitLinesArePackedAgain) {
    // 16 pixels: first 8 set, last 8 clear; halved: 8 pixels, first 4 set.
    const uint8_t in[2] = {0xFF, 0x00};
    uint8_t out[1] = {0};
    uint8_t scratch[24];
    AreaResampleX(out, 300, 8, in, 600, 16, 1, 1, 1, scratch);
    EXPECT_EQ(out[0], 0xF0);
}

// Runs an across-lines primitive over an image in strips of the given size.
std::vector<uint8_t> across(bool area, int target, int source, const std::vector<uint8_t>& image,
                            int width, int lines, int out_total, int strip) {
    std::vector<uint8_t> result;
    std::vector<int32_t> sums(width, 0);
    std::vector<uint8_t> last(width), pair(2 * width);
    AreaYState area_state;
    area_state.sums = sums.data();
    area_state.last_line = last.data();
    LinearYState linear;
    linear.phase = source / 2;
    linear.previous = pair.data();
    linear.current = pair.data() + width;
    std::vector<uint8_t> out(static_cast<size_t>(width) * (out_total + 8));
    int done = 0;
    for (int first = 0; first < lines; first += strip) {
        const int n = std::min(strip, lines - first);
        int produced = 0;
        const uint8_t* in = image.data() + static_cast<size_t>(first) * width;
        const int room = out_total + 8;
        if (area)
            AreaResampleY(out.data(), target, out_total, done, in, source, lines, n, first,
                          area_state, &produced, width, 8, room);
        else
            LinearResampleY(out.data(), target, out_total, done, in, source, lines, n, first,
                            linear, &produced, width, 8, room);
        result.insert(result.end(), out.begin(), out.begin() + static_cast<size_t>(produced) * width);
        done += produced;
    }
    return result;
}

TEST(ResampleY, StripsEqualTheWhole) {
    struct Case { bool area; int target, source, lines, out_total; };
    const Case cases[] = {
        {true, 300, 600, 23, 11}, {true, 200, 300, 23, 15}, {true, 72, 300, 29, 6},
        {false, 600, 300, 13, 26}, {false, 500, 300, 13, 21}, {false, 300, 300, 9, 9},
    };
    const int width = 5;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.target << "/" << c.source << (c.area ? " area" : " linear"));
        const auto image = imaging_test::pattern(static_cast<size_t>(width) * c.lines, c.lines);
        const auto whole = across(c.area, c.target, c.source, image, width, c.lines, c.out_total, c.lines);
        EXPECT_EQ(whole.size(), static_cast<size_t>(width) * c.out_total);
        for (int strip : {1, 7, 64})
            EXPECT_EQ(across(c.area, c.target, c.source, image, width, c.lines, c.out_total, strip), whole)
                << "strip " << strip;
    }
}

TEST(ResampleY, AreaAveragesLinePairs) {
    const std::vector<uint8_t> image = {10, 20, 30, 40, 50};  // 1 pixel, 5 lines
    const auto out = across(true, 300, 600, image, 1, 5, 3, 5);
    // Pairs average; the last line is filled from the last input line.
    EXPECT_EQ(out, (std::vector<uint8_t>{15, 35, 50}));
}

}  // namespace
