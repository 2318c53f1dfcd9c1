// What the preview view draws over its image and what it reports: the other
// jobs' outlines, the crawling selection box, the readout, the unit popup,
// the fit on resizing and the pickers. Pixels are read from its surface.
#include "preview_view_fixture.h"

#include <memory>

#include "platform/ui/input.h"
#include "platform/ui/messages.h"
#include "platform/win/responder.h"
#include "source/control/preview_notify.h"
#include "source/jobs/buffer_file.h"
#include "source/jobs/image_buffer.h"
#include "source/jobs/job.h"
#include "source/twain/widgets/tool_tip.h"

namespace views_test {
namespace {

using Log = std::vector<std::string>;

constexpr RECT kCurrent{1200, 1200, 3600, 2400};
constexpr RECT kOther{4800, 4800, 7200, 7500};
constexpr uint32_t kBlue = 0x0000FF;    // as the surface holds it, 0x00RRGGBB
constexpr uint32_t kYellow = 0xFFFF00;

// Read through the display copy by the pickers.
std::unique_ptr<CImageBuffer> g_image;

const CImageBuffer* display_copy() {
    return g_image.get();
}

class PreviewDrawing : public PreviewViewTest {
protected:
    void SetUp() override {
        PreviewViewTest::SetUp();
        make_view(420, 540, 40, kCurrent);
        m_calls.preferences.SetPreviewRect(RECT{600, 600, 9600, 13200});
    }
    void repaint() {
        m_view->Invalidate(FALSE);
        m_view->UpdateWindow();
    }
    uint32_t background() const { return 0xFFFFFF; }  // the view's white without an image
    // 'b' blue, 'y' yellow, '.' anything else, along count pixels from start.
    std::string dashes(const std::vector<uint32_t>& all, POINT start, int dx, int dy, int count) const {
        std::string s;
        for (int i = 0; i < count; ++i) {
            const uint32_t p = pixel(all, POINT{start.x + i * dx, start.y + i * dy});
            s += p == kBlue ? 'b' : p == kYellow ? 'y' : '.';
        }
        return s;
    }
};

TEST_F(PreviewDrawing, IdenticalFramesShowOneOutlineAndTheCurrentJobNone) {
    const POINT on_other = client_of({6000, kOther.top});
    const POINT on_current = client_of({2400, kCurrent.top});
    for (int twins = 1; twins <= 3; ++twins) {
        SCOPED_TRACE(twins);
        m_calls.jobs.SetCurrentByIndex(0);
        m_calls.add_job(kOther, 0.0f);  // each new job becomes current
        m_calls.jobs.SetCurrentByIndex(0);
        repaint();
        const auto all = pixels();
        // Not-XOR outlines drawn twice would cancel: drawn once they show.
        EXPECT_NE(pixel(all, on_other), background());
        EXPECT_EQ(pixel(all, on_current), background());
    }
    // While a preview runs no frame is drawn, the preview rectangle still is.
    control::SetPreviewRunning(true);
    repaint();
    const auto all = pixels();
    EXPECT_EQ(pixel(all, on_other), background());
    EXPECT_NE(pixel(all, client_of({6000, 600})), background());
}

TEST_F(PreviewDrawing, RepaintingOneOutlineLeavesTheOthersAsTheyWere) {
    const RECT second{1500, 9000, 4500, 12000};
    m_calls.add_job(kOther, 0.0f);
    m_calls.add_job(second, 30.0f);
    m_calls.jobs.SetCurrentByIndex(0);
    const auto image = make_preview(340, 468);  // the whole bed
    m_view->SetImage(image.get(), 0);
    repaint();
    const auto before = pixels();
    // Only the strips round the first outline, then the turned one's box,
    // are painted again; the not-XOR outlines elsewhere must not flip.
    m_view->InvalidateFrame(kOther);
    EXPECT_EQ(pixels(), before);
    m_view->InvalidateFrameOutline(second, 0, 30.0f);
    EXPECT_EQ(pixels(), before);
    m_view->InvalidateAllFrames();
    EXPECT_EQ(pixels(), before);
    const POINT on_outline = client_of({6000, kOther.top});
    // Image pixel (200, 160) is red 210, green 108, blue 104; the black
    // pen's not-XOR shows its inverse.
    EXPECT_EQ(pixel(before, on_outline), 0x2D9397u);
    m_view->SetImage(nullptr, 0);
}

TEST_F(PreviewDrawing, AViewOfNoSizeDrawsNothingAndKeepsGoing) {
    CViewPrev::reset_remembered_size();
    m_view->SendMessage(WM_SIZE, 0, MAKELONG(0, 0));
    EXPECT_LE(m_view->GetBaseDisplayDpi(), 0);
    repaint();
    advance(200);  // the box timer ticks on
    m_view->SendMessage(WM_SIZE, 0, MAKELONG(420, 540));
    EXPECT_GT(m_view->GetBaseDisplayDpi(), 0);
    advance(100);
    EXPECT_EQ(pixel(pixels(), client_of({kCurrent.left, kCurrent.top})), kBlue);
}

TEST_F(PreviewDrawing, TheBoxIsFourBlueTwoYellowRoundItsCornersAndCrawls) {
    advance(100);
    const POINT top_left = client_of({kCurrent.left, kCurrent.top});
    const POINT top_right = client_of({kCurrent.right, kCurrent.top});
    auto all = pixels();
    EXPECT_EQ(dashes(all, top_left, 1, 0, 14), "bbbbyybbbbyybb");
    // 80 pixels along the top: the right edge starts at phase 80 mod 6 = 2.
    EXPECT_EQ(dashes(all, top_right, 0, 1, 12), "bbyybbbbyybb");
    // The next tick draws over the same pixels; the one after moves them on by 2.
    advance(100);
    EXPECT_EQ(dashes(pixels(), top_left, 1, 0, 8), "bbbbyybb");
    const auto before = pixels();
    advance(100);
    const auto after = pixels();
    EXPECT_EQ(dashes(after, top_left, 1, 0, 8), "bbyybbbb");
    // Only outline pixels changed.
    const POINT bottom_right = client_of({kCurrent.right, kCurrent.bottom});
    int changed = 0;
    for (size_t i = 0; i < after.size(); ++i) {
        if (after[i] == before[i])
            continue;
        ++changed;
        const int x = static_cast<int>(i % static_cast<size_t>(m_width));
        const int y = static_cast<int>(i / static_cast<size_t>(m_width));
        const bool on_vertical = (x == top_left.x || x == bottom_right.x) && y >= top_left.y && y <= bottom_right.y;
        const bool on_horizontal = (y == top_left.y || y == bottom_right.y) && x >= top_left.x && x <= bottom_right.x;
        EXPECT_TRUE(on_vertical || on_horizontal) << x << "," << y;
    }
    EXPECT_GT(changed, 0);
}

TEST_F(PreviewDrawing, TheBoxComesBackWithin100MsOfARepaint) {
    advance(100);
    const POINT top_left = client_of({kCurrent.left, kCurrent.top});
    ASSERT_EQ(pixel(pixels(), top_left), kBlue);
    repaint();
    EXPECT_FALSE(m_view->selection_box().drawn);
    EXPECT_EQ(pixel(pixels(), top_left), background());
    advance(99);
    EXPECT_EQ(pixel(pixels(), top_left), background());
    advance(1);
    EXPECT_EQ(pixel(pixels(), top_left), kBlue);

    // RedrawSelectionBox wipes it the same way (without an image the
    // repainted strips get the background's white border, not dashes).
    m_view->RedrawSelectionBox();
    EXPECT_EQ(dashes(pixels(), top_left, 1, 0, 6), "......");
    advance(100);
    EXPECT_EQ(pixel(pixels(), top_left), kBlue);
}

TEST_F(PreviewDrawing, TheReadoutCountsFromTheMiddleOfTheBedInTheViewUnit) {
    struct Case {
        int unit;
        const char* report;
    };
    const Case cases[] = {
        {1031, "cursor 0,2"},
        {1035, "cursor 0,12 whole"},
        {1036, "cursor 0,144 whole"},
        {1033, "cursor 0,50.8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        m_view->SetUnit(c.unit, 100);
        m_calls.clear();
        move({5100, 2400});
        ASSERT_FALSE(m_calls.reports.empty());
        EXPECT_EQ(m_calls.reports.front(), c.report);
        move({5130, 2430});  // leave, so the next case moves again
    }
}

TEST_F(PreviewDrawing, TheUnitButtonOffersTheUnitsWithTheViewUnitChecked) {
    m_calls.preferences.SetViewUnit(1033);
    static HMENU* menu = &m_calls.last_translated;
    static UINT checked[6];
    platform::responder_set_strict(true);
    platform::responder_set_unscripted_handler([](const platform::ResponderRecord&) {
        for (int i = 0; i < 6; ++i)
            checked[i] = platform::GetMenuState(*menu, 1031 + i, MF_BYCOMMAND) & MF_CHECKED;
    });
    m_view->SendMessage(WM_COMMAND, CViewPrev::kCornerButtonId, 0);
    platform::PumpMessages();
    platform::responder_set_unscripted_handler(nullptr);
    platform::responder_set_strict(false);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(checked[i] != 0, i == 2) << 1031 + i;
    const auto log = platform::responder_log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().text, "inch\ncm\nmm\npixel\npica\npoint\n");

    m_calls.clear();
    platform::responder_script(platform::responder_kind::kPopupMenu, 1035);
    m_view->SendMessage(WM_COMMAND, CViewPrev::kCornerButtonId, 0);
    platform::PumpMessages();
    EXPECT_EQ(m_calls.log, (Log{"translate", "dispatch 1035"}));
    EXPECT_EQ(m_view->view_unit(), 1035);
    EXPECT_EQ(m_calls.preferences.GetViewUnit(), 1035);
}

TEST_F(PreviewDrawing, ResizesFitTheBedAndTheSameSizeOrScrollBarsChangeNothing) {
    const int ruler = m_view->ruler_width();
    auto size = [&](int cx, int cy) {
        m_view->SendMessage(WM_SIZE, 0, MAKELONG(cx, cy));
    };
    CViewPrev::reset_remembered_size();
    size(360, 500);
    // 8.5 x 11.7 inch into what the rulers leave: the width is tighter.
    EXPECT_EQ(m_view->GetBaseDisplayDpi(), static_cast<int>((360 - ruler) / 8.5));
    m_view->SetDisplayDpi(77);
    size(360, 500);
    EXPECT_EQ(m_view->GetBaseDisplayDpi(), 77);
    m_view->ShowRulers(FALSE);
    size(361, 500);
    EXPECT_EQ(m_view->GetBaseDisplayDpi(), static_cast<int>(361 / 8.5));
    // Zoomed in, scroll bars appear and shrink the client: no refit.
    const int dpi = m_view->GetBaseDisplayDpi();
    m_view->SetZoom(400, 5100, 7020, 1);
    platform::PumpMessages();
    EXPECT_TRUE(m_view->IsScrollBarShown());
    EXPECT_EQ(m_view->GetBaseDisplayDpi(), dpi);
}

TEST_F(PreviewViewTest, TheRulersAndTheUnitButtonGetTheirTooltips) {
    platform::CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, platform::AfxRegisterWndClass(0), "Owner", WS_POPUP,
                               platform::CRect(0, 0, 50, 50), nullptr, 0));
    QVgToolTip tips;
    ASSERT_TRUE(tips.Create(&owner));
    m_calls.tooltip = &tips;
    make_view(420, 540, 40, kCurrent);
    EXPECT_EQ(tips.GetToolCount(), 3);
    m_view.reset();
    m_calls.tooltip = nullptr;
}

class Pickers : public PreviewDrawing {
protected:
    void SetUp() override {
        PreviewDrawing::SetUp();
        g_image = make_preview(7, 5);
        ASSERT_NE(g_image, nullptr);
        CImageBuffer::SetDisplayCopyProvider(&display_copy);
        m_view->SetImage(g_image.get(), 0);
        CJob* job = m_calls.jobs.GetCurrent();
        job->SetHighlights(QChannel(250, 240, 230, 255, 245));
        job->SetShadows(QChannel(5, 6, 7, 8, 9));
    }
    void TearDown() override {
        m_view->SetImage(nullptr, 0);
        CImageBuffer::SetDisplayCopyProvider(nullptr);
        g_image.reset();
        PreviewDrawing::TearDown();
    }
};

TEST_F(Pickers, AGreyJobChangesOnlyTheGreySlot) {
    struct Case {
        int tool;
        int mode;
        const char* sent;
    };
    // Pixel (3, 2) holds red 13, green 123, blue 202.
    const Case cases[] = {
        {6824, job_ids::kModeRgb, "data 20001 13,123,202,255,245"},
        {6824, job_ids::kModeGrey, "data 20001 250,240,230,255,123"},
        {6825, job_ids::kModeRgb, "data 20002 13,123,202,8,9"},
        {6825, job_ids::kModeGrey, "data 20002 5,6,7,8,123"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        m_calls.preferences.SetToolMode(c.tool);
        m_calls.jobs.GetCurrent()->SetScanMode(c.mode);
        m_calls.jobs.GetCurrent()->SetHighlights(QChannel(250, 240, 230, 255, 245));
        m_calls.jobs.GetCurrent()->SetShadows(QChannel(5, 6, 7, 8, 9));
        m_calls.clear();
        const POINT at{3 * 30, 2 * 30};
        press(at);
        release(at);
        EXPECT_EQ(m_calls.log, (Log{c.sent}));
        EXPECT_EQ(m_view->picked_colour(), RGB(13, 123, 202));
    }
    // Off the image the read gives white, the colour outside it.
    m_calls.clear();
    press({9000, 9000});
    release({9000, 9000});
    EXPECT_EQ(m_calls.log, (Log{"data 20002 5,6,7,8,255"}));
}

TEST_F(Pickers, TheReadoutGivesBeforeAndAfterByScanMode) {
    struct Case {
        int mode;
        const char* picker;
    };
    const Case cases[] = {
        {job_ids::kModeRgb, "picker 13,123,202 13,123,202"},
        {job_ids::kModeGrey, "picker 123,123,123 123,123,123"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        m_calls.jobs.GetCurrent()->SetScanMode(c.mode);
        m_calls.clear();
        move({3 * 30, 2 * 30});
        advance(30);  // the readout waits for the mouse to rest
        ASSERT_FALSE(m_calls.reports.empty());
        EXPECT_EQ(m_calls.reports.back(), c.picker);
        move({9000, 9000});
        advance(30);
    }
}

TEST_F(Pickers, ThePixelUnitRefreshesTheReadoutUnderTheViewsCentre) {
    m_calls.magnifier = SIZE{7, 5};
    struct Case {
        int unit;
        Log reports;
    };
    // The centre of the view lies off the small image: white, the colour
    // outside it, before and after.
    const Case cases[] = {
        {1031, {}},
        {1035, {}},
        {1034, {"magnifier 7x5", "picker 255,255,255 255,255,255"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        m_calls.clear();
        m_view->SetUnit(c.unit, 100);
        EXPECT_EQ(m_calls.reports, c.reports);
    }
    // Without an image there is nothing to read.
    m_view->SetImage(nullptr, 0);
    m_calls.clear();
    m_view->SetUnit(1034, 100);
    EXPECT_TRUE(m_calls.reports.empty());
}

}  // namespace
}  // namespace views_test
