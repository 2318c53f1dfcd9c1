// The ruler: units, ticks and label spacing as tables, then a painted
// ruler whose labels sit where the ticks say and whose markers, drawn
// twice, leave the pixels as they were.
#include <gtest/gtest.h>

#include "source/views/ruler_scale.h"
#include "source/views/wnd_ruler.h"
#include "window_fixture.h"

namespace views_test {
namespace {

// The step is in inches: 0.19685039 is half a centimetre, 0.5 / 2.54. The factor is what a label
// grows by over two ticks, and for unit 3 it is the resolution passed in, here 300. The unknown
// unit 9 gets the same values as unit 0.
TEST(RulerScale, UnitsGiveTheirLabelFactorAndTickStep) {
    struct Case { int unit; int factor; float step; };
    const Case cases[] = {{0, 1, 0.5f}, {1, 1, 0.19685039f}, {2, 10, 0.19685039f}, {3, 300, 0.5f},
                          {4, 6, 0.5f}, {5, 72, 0.5f},       {9, 1, 0.5f}};
    for (const Case& c : cases) {
        const views::UnitScale s = views::unit_scale(c.unit, 300);
        EXPECT_EQ(s.label_factor, c.factor) << c.unit;
        EXPECT_FLOAT_EQ(s.tick_step, c.step) << c.unit;
    }
}

TEST(RulerScale, LabelsGoOnTheSmallestEvenTickCountThatHoldsThem) {
    struct Case { int width, dpi; float step; int every; };
    // At 28 dpi two ticks span 28 px, so a 28 px label just fits, while 29 px needs four ticks (56
    // px) and 57 px needs six (84 px).
    const Case cases[] = {
        {15, 28, 0.5f, 2},  // 14 px a tick: a label every inch
        {30, 28, 0.5f, 4},  // every two inches
        {28, 28, 0.5f, 2},  {29, 28, 0.5f, 4}, {57, 28, 0.5f, 6}, {20, 100, 0.19685039f, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(views::label_every(c.width, c.dpi, c.step), c.every) << c.width << " px at " << c.dpi;
    // At 0 dpi ticks have no width, so no count could hold a label and the answer is 0.
    EXPECT_EQ(views::label_every(15, 0, 0.5f), 0);
}

TEST(RulerScale, TicksCountOutwardFromTheMiddleOrDownFromTheTop) {
    // 8.5 inches at 28 dpi: the middle is 119 px from the origin.
    const views::RulerGeometry horizontal{false, 0, 28, 20, 8.5f, 0.5f};
    // Half of 8.5 inches is 8.5 ticks, cut to 8 on the left. That tick lies at 20 + 119 - 8 x 14 =
    // 27, and eight ticks further on is the middle, at 139.
    const int first = views::first_tick_index(horizontal);
    EXPECT_EQ(first, -8);
    EXPECT_EQ(views::tick_position(horizontal, first, 0), 27);
    EXPECT_EQ(views::tick_position(horizontal, first, 8), 139);
    struct Label { int index, factor, label; };
    // A label is the index without its sign, times the factor, halved and rounded down: -7 with
    // factor 1 gives 3, and 4 with factor 10 gives 20.
    const Label labels[] = {{-8, 1, 4}, {-7, 1, 3}, {0, 1, 0}, {2, 1, 1}, {3, 1, 1}, {4, 10, 20}, {2, 300, 300}, {-2, 72, 72}};
    for (const Label& l : labels) EXPECT_EQ(views::tick_label(l.index, l.factor), l.label) << l.index;
    const views::RulerGeometry vertical{true, 0, 28, 3, 11.0f, 0.5f};
    EXPECT_EQ(views::first_tick_index(vertical), 0);
    EXPECT_EQ(views::tick_position(vertical, 0, 2), 31);
    // Scrolled by 100 px: the first tick is the one at or before the edge.
    const views::RulerGeometry scrolled{true, 100, 28, 0, 11.0f, 0.5f};
    // 100 / 14 is just over 7, and tick 7 lies at 98 - 100 = -2, partly off the edge but still
    // needed.
    EXPECT_EQ(views::first_tick_index(scrolled), 7);
    EXPECT_EQ(views::tick_position(scrolled, 7, 0), -2);
    EXPECT_EQ(views::widest_label_value(8.5f, 0.5f, 1), -17);
    // 2400 units are 2 inches or 56 px; less the scroll offset of 10 and plus the origin of 5,
    // that is 51. The extent below is 238 - 20 = 218 in the same way.
    EXPECT_EQ(views::marker_position(2400, 28, 10, 5), 51);
    EXPECT_EQ(views::ruler_extent(28, 8.5f, 20), 218);
}

class Ruler : public WindowTest {
protected:
    void TearDown() override {
        // The ruler is a child of the fixture's frame, so its window goes before the base class
        // tears down.
        ruler.DestroyWindow();
        WindowTest::TearDown();
    }
    CWndRuler ruler{0};
};

TEST_F(Ruler, MarkersDrawnTwiceLeaveThePixelsAsTheyWere) {
    ASSERT_TRUE(ruler.Create(child_class(), "", WS_CHILD | WS_VISIBLE, platform::CRect(0, 0, 300, 20), &frame, 1));
    ruler.SetUnit(0, 100);
    ruler.SetDisplayDpi(28);
    ruler.SetLength(10200);
    ruler.SetOrigin(10);
    ruler.Invalidate(TRUE);
    ruler.UpdateWindow();
    // The baseline is taken only once UpdateWindow has forced the paint, or the first comparison
    // would include the ruler itself.
    const auto before = client_pixels(ruler.GetSafeHwnd());
    // Drawing a marker twice restores the pixels, so two equal markers drawn separately would
    // cancel out and show nothing.
    ruler.SetMarkers(1200, 1200);  // one line for two equal markers
    const auto marked = client_pixels(ruler.GetSafeHwnd());
    int changed_columns = 0;
    for (int x = 0; x < 300; ++x) {
        bool changed = false;
        for (int y = 0; y < 20; ++y) changed = changed || marked[static_cast<size_t>(y * 300 + x)] != before[static_cast<size_t>(y * 300 + x)];
        changed_columns += changed ? 1 : 0;
        if (changed) {
            EXPECT_EQ(x, 38);  // 1200 / 1200 x 28 + 10
        }
    }
    EXPECT_EQ(changed_columns, 1);
    // Each call must remove the old lines before drawing new ones. After -1, -1 no line is
    // visible, yet markers_drawn still reports true.
    ruler.SetMarkers(2400, 3600);
    ruler.SetMarkers(-1, -1);
    EXPECT_EQ(client_pixels(ruler.GetSafeHwnd()), before);
    EXPECT_TRUE(ruler.markers_drawn());
}

TEST_F(Ruler, UnitChangesBeforeCreationWaitForTheWindow) {
    ruler.SetUnit(2, 100);
    EXPECT_EQ(ruler.label_factor(), 1);  // stored only
    ASSERT_TRUE(ruler.Create(child_class(), "", WS_CHILD | WS_VISIBLE, platform::CRect(0, 0, 300, 20), &frame, 1));
    EXPECT_EQ(ruler.label_factor(), 10);
    EXPECT_FLOAT_EQ(ruler.tick_step(), 0.19685039f);
    // Once the window exists, a change of unit takes effect at once.
    ruler.SetUnit(3, 300);
    EXPECT_EQ(ruler.label_factor(), 300);
    platform::CRect r;
    ruler.SetDisplayDpi(20);
    ruler.SetLength(6000);  // 5 inches: 100 px
    ruler.SetOrigin(30);
    ruler.GetRulerRect(&r);
    EXPECT_EQ(r, platform::CRect(30, 0, 130, 20));
    // Scrolling leaves the left edge at the origin and shortens the right: 30 + 100 - 40 = 90.
    ruler.SetOffset(40);
    ruler.GetRulerRect(&r);
    EXPECT_EQ(r, platform::CRect(30, 0, 90, 20));
}

}  // namespace
}  // namespace views_test
