// The magnifier: its cells for two client sizes, colours of the wrong size
// ignored, and the centre cell's inverted frame.
#include <gtest/gtest.h>

#include <vector>

#include "source/views/wnd_micro.h"
#include "window_fixture.h"

namespace views_test {
namespace {

TEST(MagnifierCells, CellsAreCeilSizedCentredAndInflatedByOne) {
    struct Case { int width, height; int cell_w, cell_h; int shift_x, shift_y; };
    const Case cases[] = {{70, 50, 10, 10, 0, 0}, {72, 52, 11, 11, 2, 1}, {7, 5, 1, 1, 0, 0}, {71, 49, 11, 10, 3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        RECT cells[35];
        views::layout_magnifier_cells(RECT{0, 0, c.width, c.height}, 7, 5, cells);
        for (int row = 0; row < 5; ++row) {
            for (int column = 0; column < 7; ++column) {
                const RECT& r = cells[row * 7 + column];
                EXPECT_EQ(r.left, c.shift_x + column * c.cell_w - 1);
                EXPECT_EQ(r.top, c.shift_y + row * c.cell_h - 1);
                EXPECT_EQ(r.right - r.left, c.cell_w + 2);
                EXPECT_EQ(r.bottom - r.top, c.cell_h + 2);
            }
        }
    }
}

class Magnifier : public WindowTest {
protected:
    void TearDown() override {
        micro.DestroyWindow();
        WindowTest::TearDown();
    }
    CWndMicro micro;
};

TEST_F(Magnifier, ShowsSevenByFiveColoursAndIgnoresOtherSizes) {
    ASSERT_TRUE(micro.Create(child_class(), "", WS_CHILD | WS_VISIBLE, platform::CRect(5, 5, 75, 55), &frame, 1));
    std::vector<COLORREF> colours(35);
    for (int i = 0; i < 35; ++i) colours[static_cast<size_t>(i)] = RGB(7 * i, 255 - 5 * i, 100 + i);
    const platform::CSize wrong[] = {{6, 5}, {7, 4}, {5, 7}, {0, 0}};
    for (const platform::CSize& size : wrong) {
        micro.SetPixels(colours.data(), size);
        EXPECT_EQ(micro.colours()[0], RGB(255, 255, 255)) << size.cx << " x " << size.cy;
    }
    micro.SetPixels(colours.data(), platform::CSize(7, 5));
    ASSERT_EQ(std::vector<COLORREF>(micro.colours(), micro.colours() + 35), colours);
    const auto pixels = client_pixels(micro.GetSafeHwnd());
    auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y * 70 + x)]; };
    // Cell (column 1, row 3) covers x 10..19, y 30..39; its neighbours overlap its rim.
    EXPECT_EQ(at(15, 35), colours[3 * 7 + 1]);
    EXPECT_EQ(at(0, 0), colours[0]);
    EXPECT_EQ(at(69, 49), colours[34]);
    // The centre cell (column 3, row 2: x 30..39, y 20..29) with its outline
    // inverted at 1 + 2 pixels in: the outline's pixels are the cell's
    // colour under NOT-XOR with black, i.e. inverted.
    const COLORREF centre = colours[17];
    const COLORREF inverted = ~centre & 0x00FFFFFFu;
    EXPECT_EQ(at(31, 21), inverted);
    EXPECT_EQ(at(35, 21), inverted);
    EXPECT_EQ(at(35, 25), centre);
    EXPECT_EQ(at(30, 20), centre);
}

}  // namespace
}  // namespace views_test
