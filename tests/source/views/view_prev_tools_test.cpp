// The preview view's tools worked by injected mouse input, checked by the
// commands the control window receives and what they leave in the jobs.
#include "preview_view_fixture.h"

#include "platform/ui/input.h"
#include "source/jobs/job.h"

#include <algorithm>
#include <cmath>
#include "platform/win/responder.h"
#include "source/views/frame_cursors.h"

namespace views_test {
namespace {

using Log = std::vector<std::string>;

// At 40 dpi a pixel is 30 document units and the whole bed fits the view.
class FrameTool : public PreviewViewTest {
protected:
    void SetUp() override {
        PreviewViewTest::SetUp();
        make_view(420, 540, 40, kFrame);
    }
    static constexpr RECT kFrame{1200, 1200, 3600, 2400};  // 2 : 1
};

TEST_F(FrameTool, AMovedFrameStopsFlushAtTheAreaEdgeAndItsReleaseIsFinal) {
    press({2400, 1800});
    RECT clip{};
    ASSERT_TRUE(platform::GetClipCursor(&clip));
    // The cursor is held to the bed plus the handle band.
    const POINT bed_right = screen_of({kArea.right, 0});
    EXPECT_EQ(clip.right, bed_right.x + 8);
    move({2400 + 1800, 1800});
    move({kArea.right + 3000, 1800});  // clipped, and far past the edge
    release({kArea.right + 3000, 1800});  // where the clip holds the cursor
    EXPECT_EQ(m_calls.log, (Log{"rect 6226 3000,1200,5400,2400", "rect 6226 7800,1200,10200,2400",
                                "rect 6227 7800,1200,10200,2400"}));
    EXPECT_EQ(rect_text(m_calls.jobs.GetCurrent()->GetScanRect()), "7800,1200,10200,2400");
    EXPECT_EQ(platform::GetCapture(), nullptr);
    RECT after{};
    platform::GetClipCursor(&after);
    EXPECT_GT(after.right, clip.right);  // the clip went with the release
}

TEST_F(FrameTool, ResizingStopsAt120AndTheNextMoveCountsFromTheLastAcceptedPoint) {
    // The right edge towards the left one: 2400 wide, then 150, then a
    // move to 90 is refused and the frame keeps 150.
    press({3600, 1800});
    move({1200 + 150, 1800});
    move({1200 + 90, 1800});
    move({1200 + 120, 1800});
    release({1200 + 120, 1800});
    EXPECT_EQ(m_calls.log, (Log{"rect 6226 1200,1200,1350,2400", "rect 6226 1200,1200,1320,2400",
                                "rect 6227 1200,1200,1320,2400"}));
}

TEST_F(FrameTool, ShiftOnACornerKeepsTheProportions) {
    platform::set_key_state(VK_SHIFT, true);
    press({3600, 2400});
    move({4800, 3600});
    platform::set_key_state(VK_SHIFT, false);
    release({4800, 3600});
    // 3600 x 2400 dragged; at 2 : 1 the width holds and the height follows.
    EXPECT_EQ(m_calls.log, (Log{"rect 6226 1200,1200,4800,3000", "rect 6227 1200,1200,4800,3000"}));
}

TEST_F(FrameTool, APressAwayFromTheFrameReplacesIt) {
    struct Case {
        const char* name;
        bool shift;
        const char* replaced;
    };
    const Case cases[] = {
        {"rectangle", false, "6000,6000,6900,7800"},
        {"square with Shift", true, "6000,6000,6900,6900"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_calls.jobs.GetCurrent()->SetScanRect(kFrame.left, kFrame.top, kFrame.right, kFrame.bottom);
        m_calls.jobs.GetCurrent()->SetRotation(0.0f);
        m_calls.clear();
        platform::set_key_state(VK_SHIFT, c.shift);
        press({6000, 6000});
        move({6900, 7800});
        platform::set_key_state(VK_SHIFT, false);
        release({6900, 7800});
        const std::string rect = c.replaced;
        EXPECT_EQ(m_calls.log, (Log{"angle 6228 0", "rect 6226 " + rect, "rect 6227 " + rect}));
        EXPECT_EQ(m_calls.jobs.GetCount(), 1);  // only the new-frame tool adds a job
    }
}

TEST_F(FrameTool, ATurnedFrameIsMovedThroughTheRotateHandlersOrReplaced) {
    m_calls.jobs.GetCurrent()->SetScanRect(3000, 4200, 6000, 6000);
    m_calls.jobs.GetCurrent()->SetRotation(30.0f);
    press({4500, 5100});  // its middle
    move({4500 + 900, 5100});
    release({4500 + 900, 5100});
    // Each move sends the unrotated rectangle (the release's own move
    // again, unmoved); no final rectangle and no angle follow a move.
    ASSERT_GE(m_calls.log.size(), 1u);
    for (const std::string& entry : m_calls.log)
        EXPECT_EQ(entry, "rect 6226 3900,4200,6900,6000");
    EXPECT_FLOAT_EQ(m_calls.jobs.GetCurrent()->GetRotation(), 30.0f);

    // Away from it the press drags out an upright frame in its place.
    m_calls.clear();
    press({600, 9000});
    move({1800, 10200});
    release({1800, 10200});
    EXPECT_EQ(m_calls.log, (Log{"angle 6228 0", "rect 6226 600,9000,1800,10200", "rect 6227 600,9000,1800,10200"}));
    EXPECT_EQ(m_calls.jobs.GetCurrent()->GetRotation(), 0.0f);
}

TEST_F(FrameTool, ThePreviewRectangleIsResizedByItsEdgeAndNeverMoved) {
    m_calls.preferences.SetPreviewRect(RECT{300, 300, 9900, 13500});
    press({9900, 6000});
    move({9000, 6000});
    release({9000, 6000});
    EXPECT_EQ(rect_text(m_calls.preferences.GetPreviewRect()), "300,300,9000,13500");
    EXPECT_EQ(m_calls.log, (Log{"rect 6227 1200,1200,3600,2400", "value 32788 0"}));
    EXPECT_EQ(m_calls.preferences.GetPreviewSizeId(), 32788);

    // Its inside is no handle: a drag there draws a new frame instead.
    m_calls.clear();
    press({5100, 9000});
    move({5700, 9600});
    release({5700, 9600});
    EXPECT_EQ(rect_text(m_calls.preferences.GetPreviewRect()), "300,300,9000,13500");
    EXPECT_EQ(m_calls.log, (Log{"angle 6228 0", "rect 6226 5100,9000,5700,9600", "rect 6227 5100,9000,5700,9600"}));

    // Not editable (a holder original): the edge is no handle either.
    m_calls.clear();
    m_view->SetPreviewRectEditable(FALSE);
    press({9000, 6000});
    move({8100, 6600});
    release({8100, 6600});
    EXPECT_EQ(rect_text(m_calls.preferences.GetPreviewRect()), "300,300,9000,13500");
    EXPECT_EQ(m_calls.log.front(), "angle 6228 0");
}

// At 1200 dpi one pixel is one document unit: the top-left of the bed.
class NewFrameTool : public PreviewViewTest {
protected:
    void SetUp() override {
        PreviewViewTest::SetUp();
        make_view(900, 900, 1200, RECT{100, 100, 400, 300});
        m_calls.preferences.SetToolMode(6821);
    }
};

TEST_F(NewFrameTool, ANewFrameNeedsMoreThan120BothWaysThenGoesOnAsACornerDrag) {
    press({300, 300});
    move({420, 420});
    move({421, 420});
    EXPECT_TRUE(m_calls.log.empty());  // 120 is not enough in either direction
    move({421, 421});
    move({600, 500});
    release({600, 500});
    EXPECT_EQ(m_calls.log, (Log{"rect 32800 300,300,421,421", "rect 6226 300,300,600,500",
                                "rect 6227 300,300,600,500", "dispatch 6820"}));
    ASSERT_EQ(m_calls.jobs.GetCount(), 2);
    EXPECT_EQ(m_calls.jobs.IndexOf(m_calls.jobs.GetCurrent()), 1);
    EXPECT_EQ(rect_text(m_calls.jobs.GetJob(0)->GetScanRect()), "100,100,400,300");
    EXPECT_EQ(m_calls.preferences.GetToolCommand(), 6820);
}

TEST_F(NewFrameTool, AShortDragMakesNothingButStillSelectsTheFrameTool) {
    press({300, 300});
    move({400, 600});
    release({400, 600});
    EXPECT_EQ(m_calls.log, (Log{"dispatch 6820"}));
    EXPECT_EQ(m_calls.jobs.GetCount(), 1);
}

TEST_F(NewFrameTool, ShiftKeepsTheProportionsOfTheFirstRectangle) {
    platform::set_key_state(VK_SHIFT, true);
    press({300, 300});
    move({600, 450});
    move({700, 460});
    platform::set_key_state(VK_SHIFT, false);
    release({700, 460});
    // 2 : 1 as first drawn; 160 high keeps 320 wide.
    EXPECT_EQ(m_calls.log, (Log{"rect 32800 300,300,600,450", "rect 6226 300,300,620,460",
                                "rect 6227 300,300,620,460", "dispatch 6820"}));
}

class RotateTool : public PreviewViewTest {
protected:
    void SetUp() override {
        PreviewViewTest::SetUp();
        make_view(420, 540, 40, RECT{3000, 4200, 6000, 6000});
        m_calls.preferences.SetToolMode(6826);
    }
};

TEST_F(RotateTool, ATurnSendsItsAngleWhileDraggingAndOnRelease) {
    press({7200, 5100});   // right of the frame's centre, away from it
    move({7200, 7500});    // swept downwards about the centre
    release({7200, 7500});
    // Every move sends the angle so far (the release's own move too, with
    // nothing swept); the release sends it as final.
    ASSERT_GE(m_calls.log.size(), 2u);
    const std::string angle = m_calls.log.back().substr(11);
    EXPECT_EQ(m_calls.log.back(), "angle 6229 " + angle);
    for (size_t i = 0; i + 1 < m_calls.log.size(); ++i)
        EXPECT_EQ(m_calls.log[i], "angle 6228 " + angle) << i;
    EXPECT_NEAR(std::stof(angle), 41.63f, 0.01f);  // atan(2400 / 2700)
    EXPECT_NE(m_calls.jobs.GetCurrent()->GetRotation(), 0.0f);
}

TEST_F(RotateTool, ATurnThatPushesTheFrameOutOfTheBedIsRefused) {
    // Tall and near the right edge: a few degrees fit, twenty do not.
    m_calls.jobs.GetCurrent()->SetScanRect(8400, 4200, 9600, 9000);
    press({10050, 6600});
    move({10050, 6700});
    const std::vector<std::string> small_turn = m_calls.log;
    move({10050, 9000});
    release({10050, 9000});
    ASSERT_EQ(small_turn.size(), 1u);
    ASSERT_EQ(small_turn[0].rfind("angle 6228 ", 0), 0u) << small_turn[0];
    // The big sweep sent nothing; the release reports the angle kept.
    EXPECT_EQ(m_calls.log, (Log{small_turn[0], "angle 6229 " + small_turn[0].substr(11)}));
    const float kept = m_calls.jobs.GetCurrent()->GetRotation();
    EXPECT_GT(std::abs(kept), 1.0f);
    EXPECT_LT(std::abs(kept), 10.0f);
}

TEST_F(RotateTool, HandleCursorsTurnWithTheFrame) {
    struct Case {
        float angle;
        int cursor;
    };
    // The left edge's middle, upright a west-east arrow.
    const Case cases[] = {{0.0f, views::kCursorSizeWE},
                          {45.0f, views::kCursorSizeNWSE},
                          {90.0f, views::kCursorSizeNS},
                          {-45.0f, views::kCursorSizeNESW}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        m_calls.jobs.GetCurrent()->SetRotation(c.angle);
        EXPECT_EQ(m_view->GetRotatedHandleCursor(1), c.cursor);
    }
    m_calls.jobs.GetCurrent()->SetRotation(0.0f);
    move({3000, 5100});
    EXPECT_EQ(platform::cursor_resource_id(platform::GetCursor()), static_cast<UINT>(views::kCursorSizeWE));
    move({8000, 9000});
    EXPECT_EQ(platform::cursor_resource_id(platform::GetCursor()), static_cast<UINT>(views::kCursorRotate));
}

HMENU* g_menu = nullptr;
UINT g_checked[3] = {};

void read_window_checks(const platform::ResponderRecord&) {
    for (int i = 0; i < 3; ++i)
        g_checked[i] = platform::GetMenuState(*g_menu, 32851 + i, MF_BYCOMMAND) & MF_CHECKED;
}

class ZoomTool : public PreviewViewTest {
protected:
    void SetUp() override {
        PreviewViewTest::SetUp();
        make_view(420, 540, 40, RECT{1200, 1200, 3600, 2400});
        m_calls.preferences.SetToolMode(6822);
    }
};

TEST_F(ZoomTool, ClicksStepBy1Point5AndShiftStepsBack) {
    press({5100, 7020});
    release({5100, 7020});
    EXPECT_EQ(m_view->GetZoom(), 150);
    press({5100, 7020});
    release({5100, 7020});
    EXPECT_EQ(m_view->GetZoom(), 225);
    platform::set_key_state(VK_SHIFT, true);
    const POINT centre = client_of({5100, 7020});
    move_client(centre);
    platform::inject_left_down(screen_of({5100, 7020}).x, screen_of({5100, 7020}).y);
    platform::inject_left_up(screen_of({5100, 7020}).x, screen_of({5100, 7020}).y);
    platform::PumpMessages();
    platform::set_key_state(VK_SHIFT, false);
    EXPECT_EQ(m_view->GetZoom(), 150);
    EXPECT_TRUE(m_calls.log.empty());
}

TEST_F(ZoomTool, ABoxFillsTheViewInItsTighterDirection) {
    platform::CRect view;
    m_view->GetViewRect(&view);
    const POINT a = client_of({3000, 3000});
    const POINT b = client_of({6000, 4500});  // 100 x 50 pixels
    press({3000, 3000});
    move({6000, 4500});
    release({6000, 4500});
    const double across = static_cast<double>(view.Width()) / (b.x - a.x);
    const double down = static_cast<double>(view.Height()) / (b.y - a.y);
    EXPECT_EQ(m_view->GetZoom(), static_cast<int>(100 * std::min(across, down)));
}

TEST_F(ZoomTool, TheRubberBandShowsWhileDraggingAndMovesWithTheMouse) {
    const auto image = make_preview(340, 468);  // the whole bed
    m_view->SetImage(image.get(), 0);
    m_view->Invalidate(FALSE);
    m_view->UpdateWindow();
    const auto untouched = pixels();
    press({3000, 3000});
    move({6000, 4500});
    const auto dragging = pixels();
    // The band's top edge, halfway along, is drawn as a plain outline.
    const POINT on_band = client_of({4500, 3000});
    EXPECT_NE(pixel(dragging, on_band), pixel(untouched, on_band));
    // Moving on takes the old band away before drawing the new one.
    move({4500, 3900});
    EXPECT_EQ(pixel(pixels(), client_of({5400, 3000})), pixel(untouched, client_of({5400, 3000})));
    EXPECT_NE(pixel(pixels(), client_of({3600, 3000})), pixel(untouched, client_of({3600, 3000})));
    release({4500, 3900});
    m_view->SetImage(nullptr, 0);
}

TEST_F(ZoomTool, TheRightButtonZoomsOutAndOtherToolsGetTheWindowsMenu) {
    m_view->SetZoom(300, 5100, 7020, 1);
    const POINT p = screen_of({5100, 7020});
    platform::inject_right_down(p.x, p.y);
    platform::inject_right_up(p.x, p.y);
    platform::PumpMessages();
    EXPECT_EQ(m_view->GetZoom(), 200);
    EXPECT_TRUE(platform::responder_log().empty());

    m_calls.preferences.SetToolMode(6820);
    m_calls.shown_windows[1] = true;  // only the job list is visible
    // Unanswered, in strict mode, the menu is still open when the responder
    // hears of it: its items can be read then.
    g_menu = &m_calls.last_translated;
    platform::responder_set_strict(true);
    platform::responder_set_unscripted_handler(&read_window_checks);
    platform::inject_right_down(p.x, p.y);
    platform::inject_right_up(p.x, p.y);
    platform::PumpMessages();
    platform::responder_set_unscripted_handler(nullptr);
    platform::responder_set_strict(false);
    EXPECT_EQ(g_checked[0], 0u);
    EXPECT_NE(g_checked[1], 0u);
    EXPECT_EQ(g_checked[2], 0u);
    EXPECT_EQ(m_calls.log, (Log{"translate"}));

    m_calls.clear();
    platform::responder_script(platform::responder_kind::kPopupMenu, 32853);
    platform::inject_right_down(p.x, p.y);
    platform::inject_right_up(p.x, p.y);
    platform::PumpMessages();
    EXPECT_EQ(m_calls.log, (Log{"translate", "dispatch 32853"}));
    EXPECT_EQ(m_view->GetZoom(), 200);
}

}  // namespace
}  // namespace views_test
