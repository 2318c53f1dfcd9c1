// A preview view whose calls reach the loaded control window itself, no
// stand-in between: frames dragged and picked by injected mouse input land in
// the control window's jobs and scan records, and its frame timer follows.
#include <memory>
#include <string>

#include "open_control_window.h"
#include "platform/ui/afx.h"
#include "platform/ui/input.h"
#include "platform/ui/message_queue.h"
#include "platform/win/clock.h"
#include "recording_child_windows.h"
#include "source/control/control_window_calls.h"
#include "source/control/preview_notify.h"
#include "source/jobs/buffer_file.h"
#include "source/views/view_prev.h"

namespace twain_test {
namespace {

std::string rect_text(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// The picker reads through the display copy: a 7 x 5 RGB preview at 40 dpi
// whose pixel (3, 2) is red 13, green 123, blue 202.
std::unique_ptr<CImageBuffer> g_image;

const CImageBuffer* display_copy() {
    return g_image.get();
}

std::unique_ptr<CImageBuffer> make_image() {
    BufferFileHeader header = buffer_file::empty_header();
    header.pixel_type = buffer_file::kRgb;
    header.bits_per_sample = 8;
    header.origin_unit = 1200;
    header.bytes_per_line = 7 * 3;
    header.lines = 5;
    header.x_dpi = 40;
    header.y_dpi = 40;
    auto image = std::make_unique<CImageBuffer>();
    if (!image->Create(header))
        return nullptr;
    uint8_t line[7 * 3];
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) {
            line[x * 3] = static_cast<uint8_t>(10 + x);
            line[x * 3 + 1] = static_cast<uint8_t>(100 + 10 * y + x);
            line[x * 3 + 2] = static_cast<uint8_t>(200 + y);
        }
        if (!image->WriteLine(y, line, sizeof line))
            return nullptr;
    }
    return image;
}

// At 40 dpi a pixel is 30 document units and the whole bed fits the view.
class RealControlPreview : public OpenControlWindow {
protected:
    static constexpr RECT kFrame{1200, 1200, 3600, 2400};

    void SetUp() override {
        OpenControlWindow::SetUp();
        SetControlWindowCalls(nullptr);
        CViewPrev::reset_remembered_size();
        platform::reset_input_state();
        control::SetPreviewRunning(false);
        Control().SetChildWindows(m_windows.windows());
        Control().SetToolMode(6820);
        Job().SetScanRect(kFrame.left, kFrame.top, kFrame.right, kFrame.bottom);
        Job().SetRotation(0.0f);
        ASSERT_TRUE(m_parent.CreateEx(0, platform::AfxRegisterWndClass(0), "Preview", WS_POPUP | WS_VISIBLE,
                                      platform::CRect(0, 0, 420, 540), nullptr, 0));
        m_view = std::make_unique<CViewPrev>();
        ASSERT_TRUE(m_view->Create(platform::AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE,
                                   platform::CRect(0, 0, 420, 540), &m_parent, 1));
        m_view->SetDisplayDpi(40);
        m_view->SetArea(0, 0, 10200, 14040);
        platform::PumpMessages();
        m_windows.log.clear();
    }
    void TearDown() override {
        platform::ClipCursor(nullptr);
        if (m_view != nullptr)
            m_view->SetImage(nullptr, 0);
        m_view.reset();
        if (m_parent.m_hWnd != nullptr)
            m_parent.DestroyWindow();
        CImageBuffer::SetDisplayCopyProvider(nullptr);
        g_image.reset();
        platform::reset_input_state();
        if (GetControlWindow() != nullptr)
            Control().SetChildWindows(ChildWindows{});
        OpenControlWindow::TearDown();
    }

    // Moves to the document point, then presses or releases there unless
    // button is null.
    void inject_at(POINT document, void (*button)(int, int)) {
        platform::CPoint p(document);
        m_view->DocToClient(&p);
        m_view->ClientToScreen(&p);
        platform::inject_mouse_move(p.x, p.y);
        if (button != nullptr)
            button(p.x, p.y);
        platform::PumpMessages();
    }
    void press(POINT document) { inject_at(document, &platform::inject_left_down); }
    void move(POINT document) { inject_at(document, nullptr); }
    void release(POINT document) { inject_at(document, &platform::inject_left_up); }
    // The clock moves on and the timers that came due run.
    void advance(uint64_t ms) {
        platform::Clock::advance(ms);
        platform::PumpMessages();
    }

    platform::ScopedClock m_clock{platform::ClockMode::Manual};
    RecordingChildWindows m_windows;
    platform::CWnd m_parent;
    std::unique_ptr<CViewPrev> m_view;
};

TEST_F(RealControlPreview, ADraggedFrameMovesTheJobAndItsTimerRunsOnceAfterTheLastMove) {
    press({2400, 1800});
    // Each move is a 6226: the job's frame follows at once, nothing drawn.
    struct Step {
        POINT to;
        const char* frame;
    };
    const Step steps[] = {
        {{3000, 1800}, "1800,1200,4200,2400"},
        {{3000, 2400}, "1800,1800,4200,3000"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.frame);
        move(s.to);
        EXPECT_EQ(rect_text(Job().GetScanRect()), s.frame);
        EXPECT_EQ(m_windows.count("DrawFrame"), 0);
    }
    advance(60);
    EXPECT_EQ(m_windows.count("DrawFrame"), 0);
    // The release (6227) puts the frame down and draws it once; the rest
    // timer armed by the moves still runs 100 ms after the last of them.
    release({3000, 2400});
    EXPECT_EQ(rect_text(Job().GetScanRect()), "1800,1800,4200,3000");
    EXPECT_EQ(m_windows.count("DrawFrame"), 1);
    EXPECT_EQ(m_windows.count("RedrawSelectionBox"), 1);
    advance(39);
    EXPECT_EQ(m_windows.count("DrawFrame"), 1);
    advance(1);
    EXPECT_EQ(m_windows.count("DrawFrame"), 2);
    advance(500);
    EXPECT_EQ(m_windows.count("DrawFrame"), 2);
    EXPECT_EQ(Control().GetJobList()->GetCount(), 1);
}

TEST_F(RealControlPreview, ANewFrameDragAddsAJobWithTheDraggedFrame) {
    Control().SetToolMode(6821);
    CJob* first = &Job();
    press({6000, 6000});
    move({6900, 7800});
    release({6900, 7800});
    ASSERT_EQ(Control().GetJobList()->GetCount(), 2);
    EXPECT_NE(&Job(), first);
    EXPECT_EQ(rect_text(Job().GetScanRect()), "6000,6000,6900,7800");
    EXPECT_EQ(rect_text(first->GetScanRect()), rect_text(kFrame));
    EXPECT_EQ(m_windows.count("AddJob"), 1);
}

TEST_F(RealControlPreview, APickerClickWritesTheRecordsToneWords) {
    g_image = make_image();
    ASSERT_NE(g_image, nullptr);
    CImageBuffer::SetDisplayCopyProvider(&display_copy);
    m_view->SetImage(g_image.get(), 0);
    struct Case {
        int tool;
        const int16_t* (*words)(const ScanJob&);
        int16_t master_red_green_blue[4];
    };
    auto highlight = [](const ScanJob& r) -> const int16_t* { return r.Highlight; };
    auto shadow = [](const ScanJob& r) -> const int16_t* { return r.Shadow; };
    // An RGB job: the colour slots take the pixel, the master and grey
    // slots keep theirs (grey, written last, is what the master word keeps).
    const Case cases[] = {
        {6824, highlight, {245, 13, 123, 202}},
        {6825, shadow, {9, 13, 123, 202}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        Control().SetOperatorType(6940);
        CJob& job = Job();
        job.SetScanMode(32826);
        job.SetAutoAdjust(0);
        job.SetHighlights(QChannel(250, 240, 230, 255, 245));
        job.SetShadows(QChannel(5, 6, 7, 8, 9));
        job.BuildScanJob(0);
        Control().SetToolMode(c.tool);
        const POINT at{3 * 30, 2 * 30};
        press(at);
        release(at);
        const int16_t* words = c.words(*Job().GetScanJob());
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(words[i], c.master_red_green_blue[i]);
        }
    }
}

}  // namespace
}  // namespace twain_test
