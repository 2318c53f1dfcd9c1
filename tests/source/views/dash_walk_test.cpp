#include "source/views/dash_walk.h"
#include "source/views/selection_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Plotted {
    int x;
    int y;
    COLORREF colour;
};

std::vector<Plotted> walk_line(POINT p0, POINT p1, int phase, int* phase_after = nullptr) {
    std::vector<Plotted> out;
    const int after = views::walk_dashed_line(
        p0, p1, phase, [&](int x, int y, COLORREF c) { out.push_back({x, y, c}); });
    if (phase_after != nullptr)
        *phase_after = after;
    return out;
}

// 'b' for blue, 'y' for yellow, one letter a pixel.
std::string colours_of(const std::vector<Plotted>& pixels) {
    std::string s;
    for (const auto& p : pixels)
        s += p.colour == views::kDashBlue ? 'b' : p.colour == views::kDashYellow ? 'y' : '?';
    return s;
}

TEST(DashWalk, PatternIsFourBlueThenTwoYellowFromEachPhase) {
    struct Case {
        int phase;
        const char* colours;
        int after;
    };
    const Case cases[] = {
        {0, "bbbbyybbbbyyb", 1},
        {3, "byybbbbyybbbb", 4},
        {4, "yybbbbyybbbby", 5},
        {5, "ybbbbyybbbbyy", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phase);
        int after = -1;
        const auto pixels = walk_line({2, 7}, {15, 7}, c.phase, &after);
        EXPECT_EQ(colours_of(pixels), c.colours);
        EXPECT_EQ(after, c.after);
    }
}

TEST(DashWalk, LinesStepAlongTheMajorAxisAndLeaveTheEndOut) {
    struct Case {
        POINT p0;
        POINT p1;
        std::vector<POINT> pixels;
    };
    const Case cases[] = {
        {{3, 4}, {3, 4}, {}},
        {{3, 4}, {6, 4}, {{3, 4}, {4, 4}, {5, 4}}},
        {{6, 4}, {3, 4}, {{6, 4}, {5, 4}, {4, 4}}},
        {{1, 9}, {1, 6}, {{1, 9}, {1, 8}, {1, 7}}},
        // Shallow: the error term starts at half of 5 and steps y once past it.
        {{0, 0}, {5, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        // Steep and leftwards: y is the major axis.
        {{4, 0}, {2, 5}, {{4, 0}, {4, 1}, {3, 2}, {3, 3}, {2, 4}}},
        // A diagonal steps both every time.
        {{0, 3}, {3, 0}, {{0, 3}, {1, 2}, {2, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p0.x << "," << c.p0.y << " -> " << c.p1.x << ","
                                        << c.p1.y);
        const auto pixels = walk_line(c.p0, c.p1, 0);
        ASSERT_EQ(pixels.size(), c.pixels.size());
        for (size_t i = 0; i < pixels.size(); ++i) {
            EXPECT_EQ(pixels[i].x, c.pixels[i].x) << i;
            EXPECT_EQ(pixels[i].y, c.pixels[i].y) << i;
        }
    }
}

TEST(DashWalk, RectangleCarriesThePhaseRoundItsCorners) {
    // 5 x 3: edges of 5, 3, 5 and 3 pixels, every pixel of the border once.
    std::vector<Plotted> pixels;
    const int after = views::walk_dashed_rect(
        RECT{10, 20, 15, 23}, 2, [&](int x, int y, COLORREF c) { pixels.push_back({x, y, c}); });
    ASSERT_EQ(pixels.size(), 16u);
    EXPECT_EQ(colours_of(pixels), "bbyybbbbyybbbbyy");
    EXPECT_EQ(after, (2 + 16) % 6);
    EXPECT_EQ(pixels[0].x, 10);
    EXPECT_EQ(pixels[0].y, 20);
    EXPECT_EQ(pixels[5].x, 15);  // the top-right corner starts the right edge
    EXPECT_EQ(pixels[5].y, 20);
    EXPECT_EQ(pixels[15].x, 10);  // the left edge ends below the start
    EXPECT_EQ(pixels[15].y, 21);
}

TEST(SelectionBox, DrawingTogglesBetweenRecordingAndCrawling) {
    views::SelectionBox box;
    const RECT first{100, 200, 700, 500};
    const RECT second{110, 210, 710, 510};
    struct Step {
        RECT drawn_at;
        bool drawn_after;
        int phase_after;
        RECT recorded;
    };
    // Tick 1 records, tick 2 over the same place moves the pattern on,
    // tick 3 records again; after a wrap the phase runs 0, 2, 4, 0.
    const Step steps[] = {
        {first, true, 0, first},   {first, false, 2, first}, {second, true, 2, second},
        {second, false, 4, second}, {second, true, 4, second}, {second, false, 0, second},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        views::note_selection_box_drawn(box, steps[i].drawn_at, 30.0f);
        EXPECT_EQ(box.drawn, steps[i].drawn_after);
        EXPECT_EQ(box.phase, steps[i].phase_after);
        EXPECT_EQ(box.rect.left, steps[i].recorded.left);
        EXPECT_EQ(box.rect.bottom, steps[i].recorded.bottom);
    }
    views::note_selection_box_drawn(box, first, 12.5f);
    views::note_selection_box_covered(box);
    EXPECT_FALSE(box.drawn);
    EXPECT_EQ(box.phase, 0);  // a repaint does not move the pattern
    views::note_selection_box_drawn(box, second, 0.0f);
    EXPECT_TRUE(box.drawn);
    EXPECT_EQ(box.angle, 0.0f);
}

}  // namespace
