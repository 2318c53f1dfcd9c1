// Histogram statistics, clip levels, automatic gamma and threshold and the
// smoothing, on counts worked out by hand; the counts and moments of whole
// images against Pillow's.
#include "source/jobs/histogram.h"

#include <gtest/gtest.h>

#include <map>

#include "image_fixture.h"
#include "pillow_oracle.h"
#include "source/jobs/image_buffer.h"

namespace image_test {
namespace {

// Clears the levels first, so those not named in the map are certain to be 0, then writes the
// counts through the pointers that At returns.
CHistogram histogram_of(const std::map<int, uint32_t>& counts) {
    CHistogram h(256);
    h.Clear();
    for (const auto& [level, count] : counts)
        *h.At(level) = count;
    return h;
}

// With a total of 0 there is nothing to divide by, so each statistic needs a fixed answer. The
// clip levels then span the full range from 0 to 255.
TEST(Histogram, AnEmptyHistogramHasNeutralAnswers) {
    CHistogram h(256);
    h.Clear();
    EXPECT_EQ(h.GetTotal(), 0u);
    EXPECT_EQ(h.GetMean(), 0.0);
    EXPECT_EQ(h.GetStdDev(), 0.0);
    EXPECT_EQ(h.GetMedian(), 0);
    EXPECT_EQ(h.GetHighClipLevel(), 255);
    EXPECT_EQ(h.GetLowClipLevel(), 0);
    EXPECT_EQ(h.AutoThreshold(), 113);
}

TEST(Histogram, StatisticsOfSmallCounts) {
    // 2 × level 1, level 4, level 10: mean 4, m2 = 118 / 4, variance 13.5.
    CHistogram h = histogram_of({{1, 2}, {4, 1}, {10, 1}});
    // Sum of levels 1 + 1 + 4 + 10 = 16 over 4 samples. The squares give (1 + 1 + 16 + 100) / 4 =
    // 29.5, less 4 × 4 leaves 13.5, whose root is 3.6742346.
    EXPECT_EQ(h.GetTotal(), 4u);
    EXPECT_DOUBLE_EQ(h.GetMean(), 4.0);
    EXPECT_NEAR(h.GetStdDev(), 3.6742346, 1e-6);
    EXPECT_EQ(h.GetMedian(), 1);  // the cumulative count reaches 4 / 2 at level 1
    EXPECT_EQ(h.GetCumulative(3), 2u);
    EXPECT_EQ(h.GetCumulative(255), 4u);

    // With one filled level the mean of the squares equals the square of the mean, so the
    // deviation must come out as exactly 0.
    CHistogram single = histogram_of({{200, 2000}});
    EXPECT_EQ(single.GetMedian(), 200);
    EXPECT_DOUBLE_EQ(single.GetMean(), 200.0);
    EXPECT_EQ(single.GetStdDev(), 0.0);
}

TEST(Histogram, ProductsOfLargeCountsDoNotWrap) {
    // 255 × 3000000000 is 765000000000, far beyond 32 bits, and the sum of squares is 255 times
    // larger still. Both need wider arithmetic to give an exact 255.
    CHistogram h = histogram_of({{255, 3000000000u}});
    EXPECT_DOUBLE_EQ(h.GetMean(), 255.0);
    EXPECT_EQ(h.GetStdDev(), 0.0);
}

TEST(Histogram, ClipLevels) {
    struct Case {
        const char* what;
        std::map<int, uint32_t> counts;
        int low;
        int high;
    };
    // In the second case the high limit is trunc(0.9965 × 2000) = 1993; dropping the 20 samples on
    // 255 leaves 1980, so the walk down ends at 254. In the close dark tail the walk up stops at
    // 12, only 2 above the first filled level, so that level 10 is the answer. The low level can
    // lie above the high one, as 200 and 199 show, so a caller cannot count on their order.
    const Case cases[] = {
        // The walk up stops at 199, within 3 of the first filled level.
        {"one level", {{200, 2000}}, 200, 199},
        {"a few bright samples", {{100, 1980}, {255, 20}}, 100, 254},
        // Limit 3 of 1002: reached at 20, stop 19, 9 above the first level 10.
        {"dark tail far below", {{10, 2}, {20, 1000}}, 19, 19},
        {"dark tail close by", {{10, 2}, {13, 1000}}, 10, 12},
        // High limit trunc(0.9965 × 1004) = 1000: levels 251 and 250 go.
        {"bright tail", {{100, 1000}, {250, 2}, {251, 2}}, 100, 249},
        // A single sample on level 0 is cut off, and the walk ends there.
        {"one sample on level 0", {{0, 1}}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CHistogram h = histogram_of(c.counts);
        EXPECT_EQ(h.GetLowClipLevel(), c.low);
        EXPECT_EQ(h.GetHighClipLevel(), c.high);
    }
}

TEST(Histogram, ClearingAndAssigningReplaceCachedStatistics) {
    CHistogram h = histogram_of({{10, 5}});
    // This call matters: it makes the histogram compute its statistics once, so that a value kept
    // from here would be noticed after Clear.
    EXPECT_DOUBLE_EQ(h.GetMean(), 10.0);
    h.Clear();
    *h.At(250) = 7;
    EXPECT_EQ(h.GetTotal(), 7u);
    EXPECT_DOUBLE_EQ(h.GetMean(), 250.0);
    EXPECT_EQ(h.GetHighClipLevel(), 249);

    CHistogram other(16);
    other.Clear();
    *other.At(3) = 4;
    // Takes over the size as well as the counts: 256 levels become 16, and the statistics read
    // above must not survive.
    h.Assign(other);
    EXPECT_EQ(h.GetCount(), 16);
    EXPECT_EQ(h.GetTotal(), 4u);
    EXPECT_DOUBLE_EQ(h.GetMean(), 3.0);
    EXPECT_EQ(h.GetMax(), 4u);
}

TEST(Histogram, NthLargestTakesDistinctCounts) {
    // Two levels share the count 7, which is one rank and not two. After 9, 7 and 2 only empty
    // levels are left, so rank 4 and any rank beyond it give 0.
    CHistogram h = histogram_of({{3, 7}, {5, 9}, {8, 7}, {9, 2}});
    EXPECT_EQ(h.GetNthLargest(1), 9u);
    EXPECT_EQ(h.GetNthLargest(2), 7u);
    EXPECT_EQ(h.GetNthLargest(3), 2u);
    EXPECT_EQ(h.GetNthLargest(4), 0u);
    EXPECT_EQ(h.GetNthLargest(6), 0u);
}

TEST(Histogram, AutoThresholdTakesTheLowestLevelOfLargestVariance) {
    struct Case {
        const char* what;
        std::map<int, uint32_t> counts;
        int threshold;
    };
    // With weights 3/4 and 1/4 and a distance of 100 the variance between the two groups is 3/16 ×
    // 10000 = 1875. The result is the chosen level less 15: 100 gives 85, and 5 would give -10,
    // which is held at 0. With a single filled level no split has a variance, and the answer is
    // the same 113 as for an empty histogram.
    const Case cases[] = {
        // Every split from 100 to 199 has the variance 1875: the tie keeps 100.
        {"two levels, ties", {{100, 3}, {200, 1}}, 85},
        {"no variance", {{77, 50}}, 113},
        {"split near black clamps at 0", {{5, 1}, {60, 1}}, 0},
        {"only level 0", {{0, 9}}, 113},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CHistogram h = histogram_of(c.counts);
        EXPECT_EQ(h.AutoThreshold(), c.threshold);
    }
    // Two broad peaks: the threshold lies between them, less 15.
    CHistogram bimodal(256);
    bimodal.Clear();
    // The counts fall to 0 at a distance of 10, so the filled levels are 41 to 59 and 191 to 209
    // with a wide gap between them.
    for (int d = -10; d <= 10; ++d) {
        *bimodal.At(50 + d) = static_cast<uint32_t>(100 - d * d);
        *bimodal.At(200 + d) = static_cast<uint32_t>(100 - d * d);
    }
    const int t = bimodal.AutoThreshold();
    // The bounds are the two peak centres less the same 15, so the check holds for any split
    // between the peaks.
    EXPECT_GE(t, 50 - 15);
    EXPECT_LT(t, 200 - 15);
}

TEST(Histogram, AutoGammaFromTheQuartileLevels) {
    struct Case {
        const char* what;
        std::map<int, uint32_t> counts;
        int low;
        int high;
        float gamma;
    };
    // When both g24 and g48 exceed 1, the smaller is multiplied by 1.25. In the last case (120 -
    // 100) × 255 / 100 = 51 comes first, then 1.161 × 1.25 gives about 1.451. The clip levels
    // therefore change the result even though the counts stay the same.
    const Case cases[] = {
        // L24 64, L48 128: g24 0.997 and g48 0.994 are both below 1.
        {"L72 192", {{64, 25}, {128, 25}, {192, 25}, {250, 25}}, 0, 255, 1.2f},
        {"L72 150", {{64, 25}, {128, 25}, {150, 25}, {250, 25}}, 0, 255, 1.4f},
        // L24 30, L48 31: min(g48 3.040, g24 1.544) × 1.25.
        {"dark", {{30, 100}}, 0, 255, 1.92966f},
        {"too dark becomes 1.6", {{10, 100}}, 0, 255, 1.6f},
        // L24 40, L48 200: g48 below 1, so g24 1.336 × 1.15.
        {"dark quarter", {{40, 30}, {200, 70}}, 0, 255, 1.53664f},
        // 120 stretched over 100..200 lands on 51: g24 1.161, g48 2.294.
        {"stretched first", {{120, 100}}, 100, 200, 1.45121f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CHistogram h = histogram_of(c.counts);
        // The expected values are written with at most five decimals, hence the tolerance.
        EXPECT_NEAR(h.AutoGamma(c.low, c.high), c.gamma, 1e-4);
    }
}

TEST(Histogram, SmoothFillsGapsThenWeighsFiveLevels) {
    CHistogram h = histogram_of({{0, 5}, {10, 16}, {12, 32}, {255, 7}});
    // Gaps are filled from the original counts, not from levels filled a step earlier: 14 stays 0
    // although 13 has become 16. Its weighed value is then (32 + 3 × 16) / 16 = 5. Divisions drop
    // the remainder, so 248 / 16 at level 13 gives 15.
    h.Smooth();
    // Empty levels first take half their neighbours: 1 gets 2, 9 gets 8,
    // 11 gets 24, 13 gets 16, 254 gets 3. Level 11 then weighs
    // 8 + 3 × 16 + 8 × 24 + 3 × 32 + 16 = 360, / 16 = 22.
    const std::map<int, uint32_t> expected = {{0, 5},   {1, 0},   {2, 0},   {7, 0},   {8, 2},   {9, 8},
                                              {10, 16}, {11, 22}, {12, 24}, {13, 15}, {14, 5},  {15, 1},
                                              {16, 0},  {253, 1}, {254, 0}, {255, 7}};
    // The two outermost levels at each end lack neighbours for a five-level sum and keep their
    // original counts: 0 and 255 stay 5 and 7, and 1 and 254 go back to 0 although the first step
    // had filled them.
    for (const auto& [level, count] : expected)
        EXPECT_EQ(h.GetValue(level), count) << "level " << level;
}

class HistogramAgainstPillow : public ImageFixture {};

TEST_F(HistogramAgainstPillow, CountsAndMomentsOfWholeImagesAgree) {
    if (!pillow_available())
        GTEST_SKIP() << "Pillow is not installed";
    struct Case {
        int pixel_type;
        int channels;
    };
    for (const Case c : {Case{buffer_file::kRgb, 3}, Case{buffer_file::kGrey, 1}}) {
        SCOPED_TRACE(c.channels);
        const int width = 13;
        const int height = 9;
        const std::vector<uint8_t> pixels = pattern(width, height, c.channels);
        CImageBuffer image;
        ASSERT_TRUE(image.Create(make_header(c.pixel_type, 8, width, height)));
        // The pattern is packed without gaps, so each line is copied from its own offset, y ×
        // width × channels.
        for (int y = 0; y < height; ++y)
            ASSERT_TRUE(image.WriteLine(y, pixels.data() + y * width * c.channels, width * c.channels));
        const std::string file = path("image.pnm");
        ASSERT_TRUE(write_pnm(file, width, height, c.channels, pixels));
        PillowStatistics pillow;
        ASSERT_TRUE(pillow_histogram(file, &pillow));
        // Pillow lists 256 counts for each channel, one channel after the other. The size is
        // checked first because the loop below indexes with channel × 256 + level.
        ASSERT_EQ(pillow.counts.size(), static_cast<size_t>(256 * c.channels));

        CHistogram red;
        CHistogram green;
        CHistogram blue;
        RECT bounds{};
        image.GetBoundsRect(&bounds);
        ASSERT_TRUE(image.ComputeRgbHistogramsInRect(red, green, blue, bounds, FALSE, nullptr, nullptr, nullptr));
        // For a grey image the loop stops after the first entry, so its counts are expected in the
        // red histogram and the other two are not looked at.
        CHistogram* mine[3] = {&red, &green, &blue};
        for (int channel = 0; channel < c.channels; ++channel) {
            for (int level = 0; level < 256; ++level)
                ASSERT_EQ(mine[channel]->GetValue(level), pillow.counts[static_cast<size_t>(channel * 256 + level)])
                    << "channel " << channel << " level " << level;
            EXPECT_NEAR(mine[channel]->GetMean(), pillow.mean[static_cast<size_t>(channel)], 1e-9);
            EXPECT_NEAR(mine[channel]->GetStdDev(), pillow.std_dev[static_cast<size_t>(channel)], 1e-9);
        }
    }
}

}  // namespace
}  // namespace image_test
