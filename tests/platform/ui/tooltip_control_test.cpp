// Tooltips: the tools and relays they record, and the tip of the tool under
// the relayed pointer shown after its delay on the clock and hidden again.
#include "control_test_support.h"

#include "platform/ui/control_wrappers.h"
#include "platform/ui/snapshot.h"
#include "platform/win/clock.h"

using namespace platform;

namespace ui_test {
namespace {

class Tooltip : public ControlTest {};

TEST_F(Tooltip, RecordsToolsActivationAndRelays) {
    CWnd frame;
    ASSERT_TRUE(frame.Attach(parent));
    CToolTipCtrl tips;
    ASSERT_TRUE(tips.Create(&frame));
    CWnd* button = CWnd::FromHandle(control(WC_BUTTON, 0, RECT{5, 5, 50, 25}, 81, "Go"));
    EXPECT_TRUE(tips.AddTool(button, "Start the scan"));
    const RECT area{1, 2, 30, 40};
    EXPECT_TRUE(tips.AddTool(&frame, "Preview area", &area, 7));
    tips.UpdateTipText("Scan now", button);
    tips.Activate(FALSE);
    MSG msg{};
    tips.RelayEvent(&msg);
    tips.RelayEvent(&msg);
    const TooltipRecord r = tooltip_record(tips.GetSafeHwnd());
    EXPECT_FALSE(r.active);
    EXPECT_EQ(r.relayed, 2);
    ASSERT_EQ(r.tools.size(), 2u);
    EXPECT_EQ(r.tools[0].window, button->GetSafeHwnd());
    EXPECT_EQ(r.tools[0].id, reinterpret_cast<UINT_PTR>(button->GetSafeHwnd()));
    EXPECT_TRUE(r.tools[0].flags & TTF_IDISHWND);
    EXPECT_EQ(r.tools[0].text, "Scan now");
    EXPECT_EQ(r.tools[1].id, 7u);
    EXPECT_EQ(r.tools[1].rect.bottom, 40);
    tips.DelTool(button);
    EXPECT_EQ(tips.GetToolCount(), 1);
    EXPECT_FALSE(IsWindowVisible(tips.GetSafeHwnd()));
    tips.DestroyWindow();
    frame.Detach();
}

class TooltipDisplay : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        ASSERT_TRUE(frame.Attach(parent));
        ASSERT_TRUE(tips.Create(&frame, TTS_ALWAYSTIP));
        button = control(WC_BUTTON, 0, RECT{5, 5, 85, 30}, 82, "Scan");
        EXPECT_TRUE(tips.AddTool(CWnd::FromHandle(button), "Start the scan"));
        const RECT area{100, 10, 200, 90};
        EXPECT_TRUE(tips.AddTool(&frame, "Preview area", &area, 9));
    }
    void TearDown() override {
        tips.DestroyWindow();
        frame.Detach();
        ControlTest::TearDown();
    }
    // Moves the pointer to a client point of hwnd and relays the move, as
    // the data source's message filter does.
    void hover(HWND hwnd, int x, int y) {
        const POINT p = screen(hwnd, x, y);
        inject_mouse_move(p.x, p.y);
        MSG msg{hwnd, WM_MOUSEMOVE, 0, MAKELONG(x, y), 0, p};
        tips.RelayEvent(&msg);
        pump();
    }
    void wait(uint64_t ms) {
        Clock::advance(ms);
        pump();
    }
    bool shown() const { return IsWindowVisible(tips.GetSafeHwnd()) != FALSE; }

    ScopedClock clock{ClockMode::Manual};
    CWnd frame;
    CToolTipCtrl tips;
    HWND button = nullptr;
};

TEST_F(TooltipDisplay, TheTipShowsAfterTheDelayBelowThePointerAndPops) {
    tips.SetDelayTime(1000);
    EXPECT_EQ(tips.GetDelayTime(TTDT_INITIAL), 1000);
    EXPECT_EQ(tips.GetDelayTime(TTDT_AUTOPOP), 10000);
    hover(button, 10, 10);
    wait(999);
    EXPECT_FALSE(shown());
    hover(button, 12, 11);  // moving on the same tool keeps the delay running
    wait(1);
    ASSERT_TRUE(shown());
    EXPECT_EQ(text_of(tips.GetSafeHwnd()), "Start the scan");
    RECT tip{};
    GetWindowRect(tips.GetSafeHwnd(), &tip);
    const POINT pointer = screen(button, 12, 11);
    EXPECT_EQ(tip.top, pointer.y + 20);
    EXPECT_EQ(tip.left, pointer.x);
    // The tip is drawn on the info colour in a black frame.
    int w = 0, h = 0;
    const std::vector<uint32_t> pixels = window_pixels(tips.GetSafeHwnd(), &w, &h);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(w) * h);
    EXPECT_EQ(pixels[0], 0x000000u);
    EXPECT_EQ(pixels[static_cast<size_t>(h / 2) * w + w - 3], 0xFFFFE1u);
    // The pointer over the tip reaches the window under it.
    EXPECT_EQ(window_from_point(POINT{tip.left + 2, tip.top + 2}), parent);
    wait(9999);
    EXPECT_TRUE(shown());
    wait(1);
    EXPECT_FALSE(shown());
    wait(20000);  // popped, it stays away while the pointer rests on the tool
    EXPECT_FALSE(shown());
}

TEST_F(TooltipDisplay, LeavingPressingOrDeactivatingHidesTheTip) {
    tips.SetDelayTime(TTDT_INITIAL, 300);
    hover(button, 10, 10);
    wait(300);
    ASSERT_TRUE(shown());
    hover(frame.GetSafeHwnd(), 150, 50);  // from a shown tip to the next tool: at once
    EXPECT_TRUE(shown());
    EXPECT_EQ(text_of(tips.GetSafeHwnd()), "Preview area");
    hover(frame.GetSafeHwnd(), 250, 150);  // on no tool
    EXPECT_FALSE(shown());
    hover(button, 10, 10);
    wait(300);
    ASSERT_TRUE(shown());
    MSG press{button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(10, 10), 0, screen(button, 10, 10)};
    tips.RelayEvent(&press);
    EXPECT_FALSE(shown());
    wait(1000);
    EXPECT_FALSE(shown());  // not again until the pointer comes back to a tool
    hover(frame.GetSafeHwnd(), 150, 50);
    tips.Activate(FALSE);
    wait(1000);
    EXPECT_FALSE(shown());
    tips.Activate(TRUE);
    hover(button, 10, 10);
    wait(300);
    EXPECT_TRUE(shown());
    tips.DelTool(CWnd::FromHandle(button));
    EXPECT_FALSE(shown());
}

TEST_F(TooltipDisplay, SubclassingToolsSeeThePointerWithoutARelay) {
    SetFocus(button);
    const POINT on_button = screen(button, 10, 10), off_tools = screen(parent, 250, 150);
    inject_mouse_move(on_button.x, on_button.y);
    pump();
    wait(GetDoubleClickTime());
    ASSERT_TRUE(shown());
    EXPECT_EQ(GetFocus(), button);  // showing the tip takes neither focus nor activation
    EXPECT_EQ(tooltip_record(tips.GetSafeHwnd()).relayed, 0);
    inject_mouse_move(off_tools.x, off_tools.y);
    pump();
    EXPECT_FALSE(shown());
}

}  // namespace
}  // namespace ui_test
