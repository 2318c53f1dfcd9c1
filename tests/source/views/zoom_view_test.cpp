// The zooming view in a window: the zoom tool's steps and limits, scroll
// bars that follow the zoomed area, scroll-bar steps, the hand, auto-scroll
// in the edge zones, stable diffusion across overlapping repaints, and the
// adjustment samples' view picking colours.
#include <gtest/gtest.h>

#include "platform/ui/controls.h"
#include "platform/win/clock.h"
#include "source/jobs/job.h"
#include "source/views/wnd_view.h"
#include "source/views/zoom_view.h"
#include "view_fixture.h"
#include "window_fixture.h"

namespace views_test {
namespace {

// The zooming view painting itself, as the views derived from it do.
class PaintedView : public CZoomView {
public:
    // Both counters only grow, so a test notes their value first and compares the difference
    // afterwards.
    int view_changes = 0;
    int paints = 0;
    void OnViewChanged() override { ++view_changes; }

protected:
    // WM_PAINT is answered here in full and the base class does not see it. CPaintDC must exist
    // before rcPaint is read, since beginning the paint fills in the update rectangle and
    // validates it. Passing on that rectangle alone is what lets the diffusion test repaint the
    // picture in pieces.
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg != WM_PAINT) return CZoomView::WindowProc(msg, wParam, lParam);
        ++paints;
        platform::CPaintDC dc(this);
        PaintRect(&dc, dc.m_ps.rcPaint);
        return 0;
    }
};

// A child window of 200 x 150 pixels looking at a picture larger than itself, so at 100 % there
// are 100 pixels to scroll across and 50 down.
class ZoomView : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // 3 x 2 inches at 100 dpi: 300 x 200 display pixels at 100 %.
        image = make_image(300, 200, 100, [](int x, int y) {
            return Rgb{static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x + y)};
        });
        // The area is measured in 1200 units per inch: 3 x 2 inches make 3600 x 2400. At 100 dpi
        // one display pixel is therefore 12 units, which is the factor 12 in the tests below.
        view.SetImage(image.get(), 0)->SetDisplayDpi(100)->SetArea(0, 0, 3600, 2400);
        ASSERT_TRUE(view.Create(child_class(), "", WS_CHILD | WS_VISIBLE, platform::CRect(10, 10, 210, 160), &frame, 1));
        view.UpdateDisplayDepth();
        pump();
    }
    void TearDown() override {
        // The window goes while its parent frame still exists, before the base fixture tears down.
        view.DestroyWindow();
        WindowTest::TearDown();
    }
    platform::CRect view_rect() {
        platform::CRect r;
        view.GetViewRect(&r);
        return r;
    }

    // Members are destroyed in reverse order: the view first, then the image it holds a raw
    // pointer to, then this one. Keep the view declared after the image.
    DisplayBufferReset reset;
    std::unique_ptr<CImageBuffer> image;
    PaintedView view;
};

TEST_F(ZoomView, ZoomToolStepsStayWithinTheRange) {
    view.set_tool_mode(CZoomView::kZoomTool);
    enum Button { kLeft, kRight };
    struct Case { int start; Button button; bool shift; int zoom; bool changed; };
    // A plain left click multiplies the zoom by one and a half, 100 to 150. Shift with the left
    // button, or the right button alone, divides by the same factor, 150 to 100. In the last row
    // 5000 would become 7500, so the limit leaves it as it was and no change may be reported.
    const Case cases[] = {
        {100, kLeft, true, 100, false},   // 66 is clamped to 100: nothing redrawn
        {4000, kLeft, false, 5000, true}, // 6000 is clamped
        {150, kLeft, true, 100, true},
        {150, kRight, false, 100, true},
        {100, kLeft, false, 150, true},
        {5000, kLeft, false, 5000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << (c.button == kLeft ? " left" : " right") << (c.shift ? " shift" : ""));
        // The point 100,75 is the middle of the 200 x 150 view and also the point clicked below.
        // Pumping before the counters are read keeps the repaint caused by this setup out of the
        // comparison.
        view.SetZoom(c.start, 100, 75, 0);
        pump();
        const int changes = view.view_changes;
        const int paints = view.paints;
        platform::set_key_state(VK_SHIFT, c.shift);
        const POINT at = screen_point(view, 100, 75);
        if (c.button == kLeft)
            platform::inject_left_click(at.x, at.y);
        else
            platform::inject_right_click(at.x, at.y);
        pump();
        // The key state belongs to the platform, not to the view, so it is released before the
        // next row sets its own start zoom.
        platform::set_key_state(VK_SHIFT, false);
        EXPECT_EQ(view.GetZoom(), c.zoom);
        EXPECT_EQ(view.view_changes - changes, c.changed ? 1 : 0);
        // Paints are compared just for the unchanged rows. A changed row may repaint more than
        // once without failing.
        if (!c.changed) {
            EXPECT_EQ(view.paints, paints);
        }
        EXPECT_FALSE(view.is_dragging());
    }
}

TEST_F(ZoomView, TheAnchorLandsAtTheCentreUnlessTheLimitsStopIt) {
    struct Case { POINT doc; int zoom; bool centred; };
    // At 400 dpi a pixel is 1200 / 400 = 3 units. The first anchor lies at pixel 600,400, and
    // taking off half the view gives the origin 500,325. The last lies at 20,13, which would need
    // a negative origin on both axes.
    const Case cases[] = {
        {{1800, 1200}, 400, true},  // the middle of the area
        {{2900, 700}, 250, true},
        {{60, 40}, 400, false},     // near the top-left: the origin stops at 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.doc.x << "," << c.doc.y << " at " << c.zoom);
        // Each row starts from 100 % at the top-left, so the scroll position left by the row
        // before has no influence.
        view.SetZoom(100, 0, 0, 1);
        view.SetZoom(c.zoom, c.doc.x, c.doc.y, 1);
        EXPECT_EQ(view.GetZoom(), c.zoom);
        EXPECT_EQ(view.GetDisplayDpi(), c.zoom);
        platform::CPoint shown(c.doc);
        view.DocToClient(&shown);
        const platform::CPoint centre = view_rect().CenterPoint();
        if (c.centred) {
            // One pixel of tolerance covers rounding: at 250 dpi a pixel is 4.8 units, and 2900 /
            // 4.8 is 604.17.
            EXPECT_NEAR(shown.x, centre.x, 1);
            EXPECT_NEAR(shown.y, centre.y, 1);
        } else {
            EXPECT_EQ(view.GetScrollOrigin().x, 0);
            EXPECT_EQ(view.GetScrollOrigin().y, 0);
        }
        // Back to 100 % around the view's centre keeps the origin in its limits.
        view.ZoomTo100();
        platform::CRect limits;
        // At 100 % the area is 300 x 200 pixels again. An origin of 500, valid at 400 %, would lie
        // far outside it if it were carried over.
        view.GetScrollLimits(&limits);
        EXPECT_LE(view.GetScrollOrigin().x, limits.right);
        EXPECT_LE(view.GetScrollOrigin().y, limits.bottom);
    }
}

TEST_F(ZoomView, ScrollBarsFollowTheZoomedArea) {
    view.enable_scroll_bars(true);
    const int bar = platform::GetSystemMetrics(SM_CXHSCROLL);
    struct Case { int width, height; bool horizontal, vertical; };
    // The view is 200 x 150 without bars.
    const Case cases[] = {
        {150, 100, false, false},
        {200, 300, true, true},   // as wide as the view, but the vertical bar takes width
        {400, 100, true, false},
        {150, 400, false, true},
        {150, 100, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        view.SetArea(0, 0, c.width * 12, c.height * 12);
        view.UpdateDisplayScale();
        pump();
        EXPECT_EQ(view.horizontal_bar_shown(), c.horizontal);
        EXPECT_EQ(view.vertical_bar_shown(), c.vertical);
        EXPECT_TRUE(view.scroll_bars_settled());
        int min = -1, max = -1;
        view.GetScrollRange(SB_HORZ, &min, &max);
        EXPECT_EQ(min, 0);
        // The range ends at the largest origin, not at the content's width: 400 pixels in a view
        // of 200 give 200. When the vertical bar is shown the visible width shrinks, so the
        // maximum grows by the bar's width.
        EXPECT_EQ(max, c.horizontal ? c.width + (c.vertical ? bar : 0) - 200 : 0);
        if (!c.horizontal) {
            EXPECT_EQ(view.GetScrollOrigin().x, 0);
        }
        const platform::CRect client = view_rect();
        EXPECT_EQ(client.Width(), 200 - (c.vertical ? bar : 0));
    }
}

TEST_F(ZoomView, ScrollBarStepsAreATenthAndAThirdAndStopAtTheEnds) {
    view.enable_scroll_bars(true);
    view.SetArea(0, 0, 800 * 12, 600 * 12);
    view.UpdateDisplayScale();
    pump();
    // Read after the bars have appeared, because the steps are fractions of the visible width.
    // With a bar of 17 pixels that would be 183, a line step of 18 and a page step of 61.
    const int width = view_rect().Width();
    int min = 0, max = 0;
    view.GetScrollRange(SB_HORZ, &min, &max);
    struct Case { UINT code; int start; int expected; };
    const Case cases[] = {
        {SB_LINERIGHT, 0, width / 10},   {SB_LINELEFT, 50, 50 - width / 10}, {SB_PAGERIGHT, 0, width / 3},
        {SB_PAGELEFT, 10, 0},            {SB_RIGHT, 0, max},                 {SB_LEFT, 90, 0},
        {SB_LINERIGHT, max, max},        {SB_ENDSCROLL, 33, 33},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " from " << c.start);
        platform::CPoint applied;
        // ScrollBy takes a distance, so subtracting the current origin turns the row's start into
        // an absolute position.
        view.ScrollBy(&applied, c.start - view.GetScrollOrigin().x, 0);
        view.SendMessage(WM_HSCROLL, c.code, 0);
        EXPECT_EQ(view.GetScrollOrigin().x, c.expected);
        EXPECT_EQ(view.GetScrollPos(SB_HORZ), c.expected);
    }
}

TEST_F(ZoomView, TheHandMovesTheContentWithTheCursor) {
    view.set_tool_mode(CZoomView::kHandTool);
    struct Case { int start_x; int drag; int expected; };
    // The origin moves against the cursor: 50 with a drag of 10 to the right gives 40, and 20 with
    // 30 to the left gives 50. From 4 the result would be -6 and stops at 0.
    const Case cases[] = {{50, 10, 40}, {4, 10, 0}, {20, -30, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start_x);
        platform::CPoint applied;
        view.ScrollBy(&applied, c.start_x - view.GetScrollOrigin().x, 0);
        const POINT from = screen_point(view, 100, 70);
        platform::inject_left_down(from.x, from.y);
        pump();
        EXPECT_TRUE(view.is_dragging());
        platform::inject_mouse_move(from.x + c.drag, from.y);
        pump();
        platform::inject_left_up(from.x + c.drag, from.y);
        pump();
        EXPECT_EQ(view.GetScrollOrigin().x, c.expected);
        EXPECT_EQ(platform::cursor_resource_id(platform::GetCursor()), 314u);
    }
}

TEST_F(ZoomView, AHeldButtonInAnEdgeZoneScrollsFartherEachTick) {
    // With a manual clock the scroll timer advances just when the test says so, which makes the
    // number of ticks exact.
    platform::ScopedClock clock(platform::ClockMode::Manual);
    view.set_tool_mode(1);  // a derived view's frame tool
    // 900 pixels each way leave ample room around the start at 200,200, so no limit cuts a step
    // short.
    view.SetArea(0, 0, 900 * 12, 900 * 12);
    view.UpdateDisplayScale();
    const platform::CRect r = view_rect();
    struct Case { POINT at; int dx; int dy; };
    const Case cases[] = {
        {{r.right - 1, 0}, 1, -1},             // top-right corner zone
        {{r.right - 1, r.Height() / 2}, 1, 0}, // right zone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
        platform::CPoint applied;
        view.ScrollBy(&applied, 200 - view.GetScrollOrigin().x, 200 - view.GetScrollOrigin().y);
        const POINT at = screen_point(view, c.at.x, c.at.y);
        platform::inject_left_down(at.x, at.y);
        pump();
        int expected_x = 200;
        int expected_y = 200;
        for (int tick = 1; tick <= 3; ++tick) {
            platform::Clock::advance(100);
            pump();
            // The step grows by 5 pixels per tick: 5, 10, 15. To the right the origin goes 205,
            // 215, 230, and upwards 195, 185, 170. The second row expects 5 first again, so the
            // growth must restart with each press.
            expected_x += 5 * tick * c.dx;
            expected_y += 5 * tick * c.dy;
            EXPECT_EQ(view.GetScrollOrigin().x, expected_x) << tick;
            EXPECT_EQ(view.GetScrollOrigin().y, expected_y) << tick;
        }
        platform::inject_left_up(at.x, at.y);
        pump();
        // The timer stopped with the release.
        platform::Clock::advance(300);
        pump();
        EXPECT_EQ(view.GetScrollOrigin().x, expected_x);
    }
}

TEST_F(ZoomView, OverlappingRepaintsOfADiffusedPictureAreIdentical) {
    struct Case { int mode; bool palette_screen; };
    const Case cases[] = {{6247, false}, {32826, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        platform::set_palette_screen(c.palette_screen);
        // The display depth is updated after the screen kind is switched, so the view paints for
        // the new kind.
        view.UpdateDisplayDepth();
        view.SetScanMode(c.mode);
        view.Invalidate(FALSE);
        // UpdateWindow paints at once, so the pixels can be read without pumping messages.
        view.UpdateWindow();
        const auto whole = client_pixels(view.GetSafeHwnd());
        // Error diffusion passes each pixel's error on to its neighbours. Starting at a part's own
        // corner would give other dots than the full repaint, so these rectangles begin at uneven
        // places inside the picture.
        const platform::CRect parts[] = {{50, 40, 120, 90}, {3, 77, 31, 149}, {101, 1, 199, 20}};
        for (const platform::CRect& part : parts) {
            view.InvalidateRect(&part, FALSE);
            view.UpdateWindow();
        }
        const auto again = client_pixels(view.GetSafeHwnd());
        ASSERT_EQ(again.size(), whole.size());
        int differing = 0;
        // The counter is raised for each differing pixel, but just the first five are printed. The
        // view is 200 pixels wide, so index 1250 is pixel 50,6.
        for (size_t i = 0; i < whole.size(); ++i)
            if (again[i] != whole[i] && differing++ < 5) ADD_FAILURE() << "pixel " << i % 200 << "," << i / 200;
        EXPECT_EQ(differing, 0);
    }
    platform::set_palette_screen(false);
}

class SampleView : public WindowTest {
protected:
    void TearDown() override {
        view.DestroyWindow();
        WindowTest::TearDown();
    }
    DisplayBufferReset reset;
    CWndView view;
};

TEST_F(SampleView, PickColorIsWhiteFirstAndZeroOutsideTheDocument) {
    auto image = make_image(7, 5, 30, gradient);
    ASSERT_TRUE(view.Create(child_class(), "", WS_CHILD | WS_VISIBLE, platform::CRect(0, 0, 50, 40), &frame, 1));
    // At 30 dpi a pixel is 1200 / 30 = 40 units, so 7 x 5 pixels make 280 x 200 and client points
    // match image pixels one to one.
    view.SetDisplayDpi(30)->SetArea(0, 0, 280, 200);
    // Starting from 1 proves that the call itself wrote white, even though it returned 0.
    COLORREF colour = 1;
    EXPECT_EQ(view.PickColor(platform::CPoint(2, 2), colour), 0);  // no image
    EXPECT_EQ(colour, RGB(255, 255, 255));
    view.SetImage(image.get(), 0);
    ASSERT_TRUE(AllocateDisplayBuffer(*image));
    // The buffer is allocated to the image's size and filled before it is marked valid.
    ASSERT_TRUE(GetDisplayBuffer()->CopyFrom(*image));
    SetDisplayBufferValid(TRUE);
    struct Case { POINT at; int result; COLORREF colour; };
    const Rgb p = gradient(3, 2);
    // Columns 0 to 6 and rows 0 to 4 are inside. The points 7,2 and 3,5 still lie in the 50 x 40
    // window, so it is the document's edge that rejects them.
    const Case cases[] = {
        {{3, 2}, 1, RGB(p.r, p.g, p.b)},
        {{7, 2}, 0, RGB(255, 255, 255)},   // right of the area (right edge excluded)
        {{3, 5}, 0, RGB(255, 255, 255)},   // below it
        {{-1, 2}, 0, RGB(255, 255, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
        colour = 1;
        EXPECT_EQ(view.PickColor(platform::CPoint(c.at), colour), c.result);
        EXPECT_EQ(colour, c.colour);
    }
}

// The hook is a plain function pointer with no access to the fixture, so the count is kept at
// namespace scope and reset before use.
int g_refreshes = 0;
void count_refresh() { ++g_refreshes; }

TEST_F(SampleView, EachSampleIsDrawnProcessedFromTheScrolledPosition) {
    RecordingControl control;
    CJob job;
    if (job.GetScanJob() == nullptr) job.BuildScanJob(0);
    control.job = &job;
    auto image = make_image(7, 5, 30, gradient);
    ASSERT_TRUE(view.Create(child_class(), "", WS_CHILD | WS_VISIBLE, platform::CRect(0, 0, 50, 40), &frame, 1));
    view.SetImage(image.get(), 0)->SetDisplayDpi(30)->SetArea(0, 0, 280, 200);
    ASSERT_TRUE(AllocateDisplayBuffer(*image));
    Canvas canvas(6, 4);
    view.DrawImageAt(canvas.dc(), 1, 1, 5, 4);
    // Comparing the whole list also proves that creating and setting up the view sent no command
    // of its own.
    EXPECT_EQ(control.commands, std::vector<int>{3});
    const Rgb p = gradient(0, 0);
    EXPECT_EQ(canvas.at(1, 1), RGB(p.r, p.g, p.b));
    // Presses and drags in the view refresh the dialog's samples.
    CWndView::SetSampleRefresh(count_refresh);
    g_refreshes = 0;
    const POINT at = screen_point(view, 10, 10);
    int before = g_refreshes;
    platform::inject_left_down(at.x, at.y);
    pump();
    // More than one refresh per event is allowed, so the count is noted again before each step.
    EXPECT_GT(g_refreshes, before);
    before = g_refreshes;
    platform::inject_mouse_move(at.x + 2, at.y);
    pump();
    EXPECT_GT(g_refreshes, before);
    before = g_refreshes;
    platform::inject_left_up(at.x + 2, at.y);
    pump();
    EXPECT_GT(g_refreshes, before);
    // The hook is static and shared by all views of the class. Clearing it keeps it from outliving
    // this test, and the click that follows must work without one.
    CWndView::SetSampleRefresh(nullptr);
    before = g_refreshes;
    platform::inject_left_click(at.x, at.y);
    pump();
    EXPECT_EQ(g_refreshes, before);  // no dialog: nothing asked
}

}  // namespace
}  // namespace views_test
