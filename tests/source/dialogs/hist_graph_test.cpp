#include "source/dialogs/hist_graph.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "paint_canvas.h"

namespace {

using dialogs_test::PaintCanvas;

// Graph 11 x 20 at (4, 3): column i shows level trunc(i x 25.5 + 0.5), so
// columns 0..10 show levels 0, 26, 51, 77, 102, 128, 153, 179, 204, 230, 255.
const RECT kGraph{4, 3, 15, 23};
const RECT kGradient{2, 30, 132, 37};

struct ScaleCase {
    const char* name;
    int channel;
    COLORREF pen;
    std::vector<std::pair<int, uint32_t>> counts;  // level, count
    std::vector<int> lengths;                      // painted pixels per column
};

TEST(HistGraph, LinesFollowTheScaleRules) {
    const ScaleCase cases[] = {
        {"empty draws nothing", 0, RGB(0, 0, 0), {}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        // Distinct counts 1000, 10, 8, 6, 4: the fourth (6) is far below the
        // peak, so 6 fills the height and everything above it is cut.
        {"one spike scales to the fourth", 2, RGB(0, 255, 0),
         {{0, 1000}, {26, 10}, {51, 8}, {77, 6}, {102, 4}},
         {20, 20, 20, 20, 13, 0, 0, 0, 0, 0, 0}},
        // Only two distinct counts: the peak reaches 95 % of the height.
        {"few counts use 95 %", 1, RGB(255, 0, 0), {{0, 100}, {128, 50}, {255, 50}}, {19, 0, 0, 0, 0, 10, 0, 0, 0, 0, 10}},
        // The fourth (70) is above half the peak: 95 % again.
        {"close counts use 95 %", 3, RGB(0, 0, 255),
         {{0, 100}, {26, 90}, {51, 80}, {77, 70}},
         {19, 17, 15, 13, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CHistogram histogram;
        histogram.Clear();
        for (const auto& [level, count] : c.counts) *histogram.At(level) = count;
        PaintCanvas canvas(20, 26);
        CHistGraph(kGraph, kGradient).DrawHistogram(canvas.dc(), c.channel, histogram, 0);
        for (int i = 0; i < canvas.width(); ++i) {
            SCOPED_TRACE(testing::Message() << "x " << i);
            const int column = i - kGraph.left;
            const int expected = column >= 0 && column < 11 ? c.lengths[static_cast<size_t>(column)] : 0;
            ASSERT_EQ(canvas.painted_in_column(i), expected);
            // Each line stands on the graph's bottom edge and rises from it.
            if (expected > 0) {
                EXPECT_EQ(canvas.at(i, kGraph.bottom), c.pen);
                EXPECT_EQ(canvas.at(i, kGraph.bottom - expected + 1), c.pen);
            }
        }
    }
}

TEST(HistGraph, ForcedFullScaleKeepsTheSpikeBelowTheTop) {
    CHistogram histogram;
    histogram.Clear();
    const std::pair<int, uint32_t> counts[] = {{0, 1000}, {26, 10}, {51, 8}, {77, 6}, {102, 4}};
    for (const auto& [level, count] : counts) *histogram.At(level) = count;
    PaintCanvas canvas(20, 26);
    CHistGraph(kGraph, kGradient).DrawHistogram(canvas.dc(), 0, histogram, 1);
    EXPECT_EQ(canvas.painted_in_column(kGraph.left), 19);
    EXPECT_EQ(canvas.painted_in_column(kGraph.left + 1), 0);  // 10 x 0.019 rounds to nothing
}

TEST(HistGraph, GradientFillsItsRectangleInSixtyFiveSteps) {
    struct Case { int channel, red, green, blue; };  // which components carry the level
    const Case cases[] = {{0, 1, 1, 1}, {1, 1, 0, 0}, {2, 0, 1, 0}, {3, 0, 0, 1}};
    for (const auto& k : cases) {
        const int channel = k.channel;
        const auto colour = [&k](int v) { return RGB(v * k.red, v * k.green, v * k.blue); };
        SCOPED_TRACE(testing::Message() << "channel " << channel);
        PaintCanvas canvas(140, 40);
        CHistGraph(kGraph, kGradient).DrawGradient(canvas.dc(), channel);
        const double step = (kGradient.right - kGradient.left) / 64.0;
        for (int x = 0; x < canvas.width(); ++x) {
            for (int y = kGradient.top - 1; y <= kGradient.bottom; ++y) {
                const bool inside = x >= kGradient.left && x < kGradient.right && y >= kGradient.top &&
                                    y < kGradient.bottom;
                // Step c starts at trunc(left + c x step) and runs up to the next.
                int c = 0;
                while (c < 64 && static_cast<int>(kGradient.left + (c + 1) * step) <= x) ++c;
                const COLORREF expected =
                    inside ? colour(4 * c) : PaintCanvas::kBackground;
                ASSERT_EQ(canvas.at(x, y), expected) << x << "," << y;
            }
        }
        // The dark end on the left, the bright end on the right.
        EXPECT_EQ(canvas.at(kGradient.left, kGradient.top), colour(0));
        EXPECT_EQ(canvas.at(kGradient.right - 1, kGradient.top), colour(252));
    }
}

}  // namespace
