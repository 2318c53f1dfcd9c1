// The status window: percent and message, the bar's pixels, Abort pressed
// with injected input (with and without a running scan), the cut-off form,
// the host that never sees it, and the busy cursor.
#include <gtest/gtest.h>

#include "platform/ui/input.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/paint.h"
#include "platform/win/clock.h"
#include "platform/win/library.h"
#include "source/control/ventora_control.h"
#include "source/twain/protocol/app_startup.h"
#include "source/twain/shell/shell_services.h"
#include "source/twain/shell/status_window.h"
#include "source/twain/text/localizer.h"
#include "source_fixture.h"

namespace twain_test {
namespace {

bool g_scan_running = false;

class StatusWindow : public SourceFixture {
protected:
    void SetUp() override {
        SourceFixture::SetUp();
        platform::reset_input_state();
        g_scan_running = false;
    }
    void TearDown() override {
        if (m_installed)
            install_shell_services(m_before);
        platform::reset_input_state();
        SourceFixture::TearDown();
    }
    void Start() {
        RegisterFakes();
        Load();
        ASSERT_EQ(Open(), TWRC_SUCCESS);
        // The control window's services, but for a scan that runs when the
        // test says so, stopped through the control window's engine binding.
        ASSERT_NE(installed_shell_services(), nullptr);
        m_services = *installed_shell_services();
        m_services.stop_scan = [] {
            if (!g_scan_running)
                return false;
            GetControlWindow()->GetEngineInterface()->StopScan();
            return true;
        };
        m_before = install_shell_services(&m_services);
        m_installed = true;
        ASSERT_TRUE(CLocalizer().Load());
    }
    // The screen point at the middle of a dialog item.
    static POINT Middle(HWND item) {
        RECT r{};
        platform::GetWindowRect(item, &r);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    static int StopScanCalls() {
        return platform::fake_module_stats("QVEngine").lookups["QVeStopScan"];
    }

    ShellServices m_services;
    const ShellServices* m_before = nullptr;
    bool m_installed = false;
};

TEST_F(StatusWindow, PercentIsClampedAndWrittenWithItsSign) {
    Start();
    CDlgStatu status(nullptr);
    ASSERT_TRUE(status.Create(CDlgStatu::IDD));
    status.Show(TRUE);
    struct Case { int percent; int expect; const char* text; };
    const Case cases[] = {{150, 100, "100%"}, {-5, 0, "0%"}, {40, 40, "40%"}};
    for (const Case& c : cases) {
        status.SetProgress(c.percent, TRUE);
        EXPECT_EQ(status.percent(), c.expect);
        EXPECT_EQ(status.message(), c.text);
    }
    status.SetMessage("Keep me");
    status.SetProgress(70, FALSE);
    EXPECT_EQ(status.message(), "Keep me");
    status.SetMessageId(4242);  // no such text: an empty message
    EXPECT_EQ(status.message(), "");
}

TEST_F(StatusWindow, TheBarIsBlueUpToThePercentAndWhiteBeyond) {
    Start();
    CDlgStatu status(nullptr);
    ASSERT_TRUE(status.Create(CDlgStatu::IDD));
    status.Show(TRUE);
    status.SetProgress(40, FALSE);
    platform::paint_window_tree(status.GetSafeHwnd());
    const platform::CRect bar(status.text_rect().left + 2, status.text_rect().top + 2,
                              status.text_rect().right - 2, status.text_rect().bottom - 2);
    ASSERT_GT(bar.Width(), 20);
    const int split = bar.left + bar.Width() * 40 / 100;
    const int y = bar.top + 1;  // above the text
    HDC dc = platform::GetDC(status.GetSafeHwnd());
    EXPECT_EQ(platform::GetPixel(dc, bar.left, y), RGB(0, 0, 255));
    EXPECT_EQ(platform::GetPixel(dc, split - 1, y), RGB(0, 0, 255));
    EXPECT_EQ(platform::GetPixel(dc, split, y), RGB(255, 255, 255));
    EXPECT_EQ(platform::GetPixel(dc, bar.right - 1, y), RGB(255, 255, 255));
    EXPECT_EQ(platform::GetPixel(dc, bar.right, y), platform::GetSysColor(COLOR_BTNFACE));
    platform::ReleaseDC(status.GetSafeHwnd(), dc);
}

TEST_F(StatusWindow, AbortWithoutARunningScanOnlyRaisesTheFlag) {
    Start();
    CDlgStatu status(nullptr);
    ASSERT_TRUE(status.Create(CDlgStatu::IDD));
    status.Show(TRUE);
    status.SetMessage("Saving");
    EXPECT_FALSE(status.PollAbort());
    const int stops = StopScanCalls();
    HWND abort = platform::GetDlgItem(status.GetSafeHwnd(), CDlgStatu::kAbortButton);
    ASSERT_NE(abort, nullptr);
    EXPECT_EQ(platform::window_from_point(Middle(abort)), abort);
    const POINT p = Middle(abort);
    platform::inject_left_click(p.x, p.y);
    EXPECT_TRUE(status.PollAbort());
    EXPECT_EQ(status.message(), "Saving");
    EXPECT_TRUE(platform::IsWindowEnabled(abort));
    EXPECT_EQ(StopScanCalls(), stops);
    status.Show(TRUE);  // each showing starts without the flag
    EXPECT_FALSE(status.PollAbort());
}

TEST_F(StatusWindow, AbortDuringAScanStopsTheEngineAndSaysSo) {
    Start();
    g_scan_running = true;
    CDlgStatu status(nullptr);
    ASSERT_TRUE(status.Create(CDlgStatu::IDD));
    status.Show(TRUE);
    status.SetProgress(30, TRUE);
    const int stops = StopScanCalls();
    HWND abort = platform::GetDlgItem(status.GetSafeHwnd(), CDlgStatu::kAbortButton);
    EXPECT_EQ(platform::GetWindowTextLengthA(abort), static_cast<int>(CLocalizer().GetText(22010).size()));
    const POINT p = Middle(abort);
    platform::inject_left_click(p.x, p.y);
    EXPECT_TRUE(status.PollAbort());
    EXPECT_EQ(StopScanCalls(), stops + 1);
    EXPECT_EQ(status.message(), CLocalizer().GetText(61305));
    EXPECT_FALSE(platform::IsWindowEnabled(abort));
}

TEST_F(StatusWindow, WithoutAbortTheWindowEndsAboveTheButton) {
    Start();
    CDlgStatu status(nullptr);
    status.SetNoAbort(TRUE);
    ASSERT_TRUE(status.Create(CDlgStatu::IDD));
    status.Show(TRUE);
    HWND abort = platform::GetDlgItem(status.GetSafeHwnd(), CDlgStatu::kAbortButton);
    RECT window{}, button{};
    platform::GetWindowRect(status.GetSafeHwnd(), &window);
    platform::GetWindowRect(abort, &button);
    EXPECT_EQ(window.bottom, button.top - 1);
    const POINT p = Middle(abort);
    platform::inject_left_click(p.x, p.y);
    EXPECT_FALSE(status.PollAbort());
    // Centred on the screen.
    EXPECT_EQ(window.left, (platform::GetSystemMetrics(SM_CXFULLSCREEN) - (window.right - window.left)) / 2);
}

TEST_F(StatusWindow, TheHallitHostNeverSeesIt) {
    set_identity(m_app, "Vennal", "Tandem2Plate", "Hallit");
    Start();
    CDlgStatu status(nullptr);
    ASSERT_TRUE(status.Create(CDlgStatu::IDD));
    status.Show(TRUE);
    EXPECT_FALSE(status.IsWindowVisible());
}

TEST_F(StatusWindow, TheHandOverAbortAndABusyFrameEachSecondElsewhere) {
    platform::ScopedClock clock(platform::ClockMode::Manual);
    Start();
    CDlgStatu status(nullptr);
    ASSERT_TRUE(status.Create(CDlgStatu::IDD));
    status.Show(TRUE);
    EXPECT_EQ(platform::cursor_resource_id(platform::GetCursor()), 32514u);  // the wait cursor at first
    HWND abort = platform::GetDlgItem(status.GetSafeHwnd(), CDlgStatu::kAbortButton);
    const POINT over = Middle(abort);
    platform::inject_mouse_move(over.x, over.y);
    EXPECT_EQ(platform::cursor_resource_id(platform::GetCursor()), 319u);
    RECT window{};
    platform::GetWindowRect(status.GetSafeHwnd(), &window);
    platform::inject_mouse_move(window.left + 6, window.bottom - 6);
    status.SetProgress(10, TRUE);
    EXPECT_EQ(platform::cursor_resource_id(platform::GetCursor()), 32514u);
    platform::Clock::advance(1000);
    status.SetProgress(20, TRUE);
    EXPECT_EQ(platform::cursor_resource_id(platform::GetCursor()), 323u);
    platform::Clock::advance(999);
    status.PollAbort();
    EXPECT_EQ(platform::cursor_resource_id(platform::GetCursor()), 323u);
    platform::Clock::advance(1);
    status.PollAbort();
    EXPECT_EQ(platform::cursor_resource_id(platform::GetCursor()), 324u);
    for (int i = 0; i < 4; ++i) {
        platform::Clock::advance(1000);
        status.SetProgress(50, FALSE);
    }
    EXPECT_EQ(platform::cursor_resource_id(platform::GetCursor()), 322u);  // six frames, then round again
}

}  // namespace
}  // namespace twain_test
