// The window widgets: the tool button's looks, toggle, hover and caption,
// the static text that leaves no remains, and the picture tabs.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/input.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/paint.h"
#include "platform/ui/snapshot.h"
#include "source/twain/widgets/picture_tabs.h"
#include "source/twain/widgets/static_text_window.h"
#include "source/twain/widgets/tool_button.h"
#include "source/twain/widgets/tool_tip.h"

namespace twain_test {
namespace {

// The four ids differ so that drawn_bitmap() tells exactly which look was painted.
constexpr UINT kNormal = 331, kPressed = 332, kHover = 333, kInactive = 334;

// Handles queued messages until none is left. The guard stops after 10000 rounds, so a message
// that keeps coming back cannot hang the run. Tests call this after injecting input and before
// checking the widget's state.
void pump() {
    MSG m;
    for (int guard = 0; guard < 10000 && platform::PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE); ++guard) {
        platform::TranslateMessage(&m);
        platform::DispatchMessageA(&m);
    }
}

class Widgets : public ::testing::Test {
protected:
    void SetUp() override {
        platform::reset_input_state();
        // The frame is a 320 x 160 popup, the parent of every widget here. COLOR_BTNFACE + 1 is
        // the Win32 way to pass a system colour where a brush handle is expected.
        ASSERT_TRUE(m_frame.CreateEx(0, platform::AfxRegisterWndClass(0, nullptr, reinterpret_cast<void*>(COLOR_BTNFACE + 1)),
                                     "frame", WS_POPUP | WS_VISIBLE, platform::CRect(100, 100, 420, 260), nullptr, 0));
    }
    // The test's own widgets are already destroyed here, being locals of the test body. The pump
    // comes last so that messages left by the teardown do not reach the next test.
    void TearDown() override {
        m_frame.DestroyWindow();
        platform::reset_input_state();
        pump();
    }
    // The bitmap ids are set before Create, so the first painting already has them. A failed
    // ASSERT leaves only this helper, not the calling test.
    void MakeTool(CWndTools& tool, const char* caption, platform::CRect rect, UINT id = 501) {
        tool.SetBitmapId(kNormal);
        tool.SetPressedBitmapId(kPressed);
        tool.SetHoverBitmapId(kHover);
        tool.SetInactiveBitmapId(kInactive);
        ASSERT_TRUE(tool.Create(caption, BS_OWNERDRAW | WS_VISIBLE, rect, &m_frame, id));
        platform::paint_window_tree(m_frame.GetSafeHwnd());
    }
    // Injected mouse input takes screen coordinates, so client points are converted first. The
    // point may lie outside the widget: y = 90 on a button 30 high is a place below it.
    static POINT At(platform::CWnd& wnd, int x, int y) {
        POINT p{x, y};
        wnd.ClientToScreen(&p);
        return p;
    }
    // Looks for one exact match in the area, right and bottom edges excluded. It reads what is
    // already on the window, so the widget must have been painted before.
    static bool HasColour(platform::CWnd& wnd, const RECT& area, COLORREF colour) {
        HDC dc = platform::GetDC(wnd.GetSafeHwnd());
        bool found = false;
        for (int y = area.top; y < area.bottom && !found; ++y)
            for (int x = area.left; x < area.right && !found; ++x)
                found = platform::GetPixel(dc, x, y) == colour;
        platform::ReleaseDC(wnd.GetSafeHwnd(), dc);
        return found;
    }
    platform::CWnd m_frame;
};

TEST_F(Widgets, AToggleFlipsWhenReleasedInsideAndKeepsItsStateOutside) {
    CWndTools tool;
    tool.SetKind(CWndTools::kToggle);
    MakeTool(tool, "", platform::CRect(10, 10, 40, 40));
    const POINT inside = At(tool, 5, 5), outside = At(tool, 5, 90);
    platform::inject_left_click(inside.x, inside.y);
    pump();
    EXPECT_TRUE(tool.IsPressed());
    EXPECT_EQ(tool.look(), CWndTools::kSunken);
    EXPECT_EQ(tool.drawn_bitmap(), kPressed);
    // The button is still down from the first click. A release outside that wrongly flipped it
    // would therefore show as not pressed.
    platform::inject_left_down(inside.x, inside.y);
    pump();
    platform::inject_left_up(outside.x, outside.y);
    pump();
    EXPECT_TRUE(tool.IsPressed());
    platform::inject_left_click(inside.x, inside.y);
    pump();
    EXPECT_FALSE(tool.IsPressed());
}

TEST_F(Widgets, HoverRaisesTheButtonWithItsBitmapAndADarkRedCaption) {
    CWndTools tool;
    MakeTool(tool, "Scan", platform::CRect(10, 10, 110, 34));
    // The area starts 28 pixels in, so the picture at the left cannot supply the colour searched
    // for.
    const platform::CRect caption(24 + 4, 0, 100, 24);
    EXPECT_EQ(tool.look(), CWndTools::kFlat);
    // The dark red must be missing first, or finding it after the move would prove nothing about
    // hovering.
    EXPECT_FALSE(HasColour(tool, caption, RGB(200, 0, 0)));
    const POINT over = At(tool, 30, 10);
    platform::inject_mouse_move(over.x, over.y);
    pump();
    EXPECT_TRUE(tool.hover());
    EXPECT_EQ(tool.look(), CWndTools::kRaised);
    EXPECT_EQ(tool.drawn_bitmap(), kHover);
    EXPECT_TRUE(HasColour(tool, caption, RGB(200, 0, 0)));
    EXPECT_EQ(platform::cursor_resource_id(platform::GetCursor()), 319u);
    const POINT away = At(tool, 30, 80);
    platform::inject_mouse_move(away.x, away.y);  // the capture hears it
    pump();
    EXPECT_FALSE(tool.hover());
    EXPECT_EQ(tool.look(), CWndTools::kFlat);
    EXPECT_EQ(tool.drawn_bitmap(), kNormal);
    // A capture kept after the pointer has left would go on sending mouse input to this button.
    EXPECT_EQ(platform::GetCapture(), nullptr);
}

TEST_F(Widgets, ADisabledButtonIsInactiveWithoutFrameAndEngraved) {
    CWndTools tool;
    MakeTool(tool, "Scan", platform::CRect(10, 10, 110, 34));
    tool.Enable(FALSE);
    // No messages are pumped in this test, so the new state is painted explicitly before pixels
    // are read.
    platform::paint_window_tree(m_frame.GetSafeHwnd());
    EXPECT_EQ(tool.look(), CWndTools::kInactive);
    EXPECT_EQ(tool.drawn_bitmap(), kInactive);
    const platform::CRect caption(28, 0, 100, 24);
    // The engraved caption needs both greys, a light one and a dark one; either alone would be
    // plain text.
    EXPECT_TRUE(HasColour(tool, caption, RGB(220, 220, 220)));
    EXPECT_TRUE(HasColour(tool, caption, RGB(100, 100, 100)));
    // No frame: the bitmap's own grey edge is left as drawn (transparent).
    HDC dc = platform::GetDC(tool.GetSafeHwnd());
    EXPECT_NE(platform::GetPixel(dc, 0, 0), RGB(0, 0, 0));
    EXPECT_NE(platform::GetPixel(dc, 0, 0), RGB(255, 255, 255));
    platform::ReleaseDC(tool.GetSafeHwnd(), dc);
}

TEST_F(Widgets, AnAmpersandIsDrawnAsABlank) {
    CWndTools marked, blank;
    // The buttons differ only in caption, id and position, so any differing pixel comes from the
    // caption.
    MakeTool(marked, "&Go", platform::CRect(10, 10, 110, 34), 501);
    MakeTool(blank, " Go", platform::CRect(10, 50, 110, 74), 502);
    int w1 = 0, h1 = 0;
    const std::vector<uint32_t> pixels = platform::window_pixels(m_frame.GetSafeHwnd(), &w1, &h1);
    ASSERT_FALSE(pixels.empty());
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(pixels[static_cast<size_t>((10 + y) * w1 + 10 + x)],
                      pixels[static_cast<size_t>((50 + y) * w1 + 10 + x)])
                << x << "," << y;
}

TEST_F(Widgets, StaticTextLeavesNoRemainsOfALongerText) {
    QVgStaticWnd text;
    ASSERT_TRUE(text.Create(platform::CRect(10, 10, 300, 30), &m_frame, 601));
    text.SetText("A much longer line of text");
    // This control never holds the long text, so it shows what a clean "Short" looks like.
    QVgStaticWnd fresh;
    ASSERT_TRUE(fresh.Create(platform::CRect(10, 40, 300, 60), &m_frame, 602));
    fresh.SetText("Short");
    text.SetText("Short");
    platform::paint_window_tree(m_frame.GetSafeHwnd());
    int w = 0, h = 0;
    const std::vector<uint32_t> pixels = platform::window_pixels(m_frame.GetSafeHwnd(), &w, &h);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 290; ++x)
            ASSERT_EQ(pixels[static_cast<size_t>((10 + y) * w + 10 + x)],
                      pixels[static_cast<size_t>((40 + y) * w + 10 + x)])
                << x << "," << y;
}

TEST_F(Widgets, PictureTabsDrawEachBitmapTheSelectedOneLower) {
    QVgTabCtrl tabs;
    ASSERT_TRUE(tabs.Create(TCS_OWNERDRAWFIXED | WS_VISIBLE, platform::CRect(5, 5, 300, 150), &m_frame, 701));
    tabs.SetItemSize(platform::CSize(30, 30));
    for (int i = 0; i < 3; ++i) {
        tabs.InsertItem(i, "");
        tabs.SetTabBitmap(static_cast<WORD>(i), kNormal);
    }
    // Selecting the middle tab leaves tab 0 as the unselected one to compare with.
    tabs.SetCurSel(1);
    platform::paint_window_tree(m_frame.GetSafeHwnd());
    HDC dc = platform::GetDC(tabs.GetSafeHwnd());
    const COLORREF square = RGB(0x20, 0x40, 0x80);
    platform::CRect first, second;
    tabs.GetItemRect(0, &first);
    tabs.GetItemRect(1, &second);
    // A 24 x 24 picture centred in a 30 x 30 tab: its square starts 3 + 6 in.
    EXPECT_EQ(platform::GetPixel(dc, first.left + 9, first.top + 9), square);
    // The row just above must not match, which pins the top edge of the square to one exact row.
    EXPECT_NE(platform::GetPixel(dc, first.left + 9, first.top + 8), square);
    // The selected tab's picture sits two pixels lower, so its square starts at 9 + 2 = 11 and row
    // 10 is still outside it.
    EXPECT_EQ(platform::GetPixel(dc, second.left + 9, second.top + 11), square);
    EXPECT_NE(platform::GetPixel(dc, second.left + 9, second.top + 10), square);
    platform::ReleaseDC(tabs.GetSafeHwnd(), dc);
    QVgToolTip tips;
    EXPECT_TRUE(tips.Create(&m_frame));
}

}  // namespace
}  // namespace twain_test
