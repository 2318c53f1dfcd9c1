// Menu bars on top-level windows: the bar row and the client area, the
// bar drawn on the frame, and the bar worked by mouse and keyboard.
#include <string>

#include "menu_test_support.h"
#include "platform/ui/afx.h"
#include "platform/ui/paint.h"
#include "platform/ui/snapshot.h"

using namespace platform;

namespace ui_test {
namespace {

class MenuBar : public MenuTest {
protected:
    // File (Open, Save, separator, Recent, Exit), a plain command and Help.
    HMENU bar_menu() {
        HMENU bar = keep(CreateMenu());
        AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(sample_menu()), "&File");
        menus.pop_back();  // the sample is the bar's now
        AppendMenuA(bar, MF_STRING, 150, "&Go");
        HMENU help = CreatePopupMenu();
        AppendMenuA(help, MF_STRING, 160, "&About");
        AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(help), "&Help");
        return bar;
    }
};

TEST_F(MenuBar, AMenuTakesARowAboveTheClientAreaAndTheWindowHearsItsNewSize) {
    RECT before{};
    GetClientRect(owner, &before);
    journal().clear();
    HMENU bar = bar_menu();
    ASSERT_TRUE(SetMenu(owner, bar));
    EXPECT_EQ(GetMenu(owner), bar);
    RECT after{};
    GetClientRect(owner, &after);
    EXPECT_EQ(after.bottom, before.bottom - 19);
    EXPECT_EQ(after.right, before.right);
    auto sizes = messages_of(owner, {WM_SIZE});
    ASSERT_EQ(sizes.size(), 1u);
    POINT origin{0, 0};
    ClientToScreen(owner, &origin);
    RECT title{};
    ASSERT_TRUE(GetMenuItemRect(owner, bar, 0, &title));
    EXPECT_LE(title.bottom, origin.y);  // the bar lies above the client area
    EXPECT_GE(title.top, 30 + 19);       // and below the caption
    // The row answers the hit test as the menu's, so a press there takes
    // the one non-client path.
    const LPARAM on_title = MAKELONG((title.left + title.right) / 2, (title.top + title.bottom) / 2);
    EXPECT_EQ(SendMessageA(owner, WM_NCHITTEST, 0, on_title), HTMENU);
    EXPECT_EQ(SendMessageA(owner, WM_NCHITTEST, 0, MAKELONG(origin.x + 2, origin.y + 2)), HTCLIENT);
    ASSERT_TRUE(SetMenu(owner, nullptr));
    EXPECT_NE(SendMessageA(owner, WM_NCHITTEST, 0, on_title), HTMENU);
    GetClientRect(owner, &after);
    EXPECT_EQ(after.bottom, before.bottom);
    EXPECT_FALSE(GetMenuItemRect(owner, bar, 0, &title));
    // A child has an id where a top-level window has its menu.
    HWND child = make_window(WS_CHILD | WS_VISIBLE, owner, "", RECT{0, 0, 20, 20}, 5);
    EXPECT_FALSE(SetMenu(child, bar));
    EXPECT_EQ(GetDlgCtrlID(child), 5);
    // The menu a window has when it goes goes with it; one it had before
    // stays.
    HMENU second = CreateMenu();
    AppendMenuA(second, MF_STRING, 1, "One");
    ASSERT_TRUE(SetMenu(owner, bar));
    ASSERT_TRUE(SetMenu(owner, second));
    DestroyWindow(owner);
    EXPECT_FALSE(IsMenu(second));
    EXPECT_TRUE(IsMenu(bar));
}

TEST_F(MenuBar, TheBarIsDrawnWithItsTitles) {
    ASSERT_TRUE(SetMenu(owner, bar_menu()));
    int width = 0, height = 0;
    const std::vector<uint32_t> pixels = window_pixels(owner, &width, &height);
    RECT title{}, wr{};
    GetMenuItemRect(owner, GetMenu(owner), 0, &title);
    GetWindowRect(owner, &wr);
    int dark = 0, face = 0;
    for (int y = title.top - wr.top; y < title.bottom - wr.top; ++y)
        for (int x = title.left - wr.left; x < title.right - wr.left; ++x) {
            const uint32_t p = pixels[static_cast<size_t>(y) * width + x];
            dark += p == 0x000000;
            face += p == 0xC0C0C0;
        }
    EXPECT_GT(dark, 10);  // the text of "File"
    EXPECT_GT(face, dark);
}

// A display shows what the window's own painting left, not a snapshot's
// redrawing: the frame's paint must not cover the bar.
TEST_F(MenuBar, TheBarSurvivesTheFramesOwnPaint) {
    ASSERT_TRUE(SetMenu(owner, bar_menu()));
    ShowWindow(owner, SW_SHOW);
    InvalidateRect(owner, nullptr, TRUE);
    UpdateWindow(owner);
    RECT title{}, wr{};
    GetMenuItemRect(owner, GetMenu(owner), 0, &title);
    GetWindowRect(owner, &wr);
    HDC dc = GetWindowDC(owner);
    int dark = 0;
    for (int y = title.top - wr.top; y < title.bottom - wr.top; ++y)
        for (int x = title.left - wr.left; x < title.right - wr.left; ++x)
            dark += GetPixel(dc, x, y) == RGB(0, 0, 0);
    ReleaseDC(owner, dc);
    EXPECT_GT(dark, 10);  // the text of "File"
}

TEST_F(MenuBar, AClickOnATitleDropsItsPopupAndAClickThereChooses) {
    HMENU bar = bar_menu();
    ASSERT_TRUE(SetMenu(owner, bar));
    RECT popup{}, title{};
    drive({[&](HWND window) {
               GetWindowRect(window, &popup);
               GetMenuItemRect(owner, bar, 0, &title);
               click(centre_of(owner, GetSubMenu(bar, 0), 4));
           }});
    click(centre_of(owner, bar, 0));
    pump();
    EXPECT_EQ(commands, std::vector<UINT>{kExit});
    EXPECT_EQ(popup.left, title.left);  // below its title
    EXPECT_EQ(popup.top, title.bottom + 1);
    // A title that is a command is chosen at once; a click elsewhere on the
    // frame is not a menu click.
    commands.clear();
    click(centre_of(owner, bar, 1));
    pump();
    EXPECT_EQ(commands, std::vector<UINT>{150});
}

TEST_F(MenuBar, MovingAlongTheBarOpensTheNextPopupAndAClickOutsideCloses) {
    HMENU bar = bar_menu();
    ASSERT_TRUE(SetMenu(owner, bar));
    HMENU shown = nullptr;
    drive({[&](HWND) {
               const POINT p = centre_of(owner, bar, 2);
               inject_mouse_move(p.x, p.y);
           },
           [&](HWND) {
               ASSERT_EQ(open_popup_windows().size(), 1u);
               shown = popup_window_menu(open_popup_windows()[0]);
               click(POINT{790, 590});
           },
           [](HWND) { ADD_FAILURE() << "still open"; }});
    click(centre_of(owner, bar, 0));
    pump();
    EXPECT_EQ(shown, GetSubMenu(bar, 2));
    EXPECT_TRUE(commands.empty());
}

TEST_F(MenuBar, TheKeyboardWorksTheBar) {
    struct Case { UINT start; std::vector<UINT> keys; UINT expect; };
    const Case cases[] = {
        {VK_F10, {VK_DOWN, VK_RETURN}, kOpen},
        {VK_F10, {VK_RIGHT, VK_RIGHT, VK_DOWN, VK_RETURN}, 160},
        {VK_F10, {VK_DOWN, VK_RIGHT, VK_RIGHT, VK_RETURN}, 160},      // from popup to popup
        {VK_F10, {VK_DOWN, VK_UP, VK_UP, VK_RIGHT, VK_RETURN}, kOne},  // Right opens a submenu first
        {VK_F10, {VK_RIGHT, VK_RETURN}, 150},
        {VK_F10, {VK_DOWN, VK_ESCAPE, VK_ESCAPE, VK_RETURN}, 0},
        {VK_MENU, {VK_DOWN, VK_DOWN, VK_RETURN}, kSave},
    };
    HMENU bar = bar_menu();
    ASSERT_TRUE(SetMenu(owner, bar));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keys.size() << " keys, expecting " << c.expect);
        commands.clear();
        std::vector<std::function<void(HWND)>> steps;
        for (UINT key : c.keys)
            steps.push_back([key](HWND) { inject_key(key); });
        drive(steps);
        SetFocus(owner);
        inject_key(c.start);
        pump();
        EXPECT_EQ(commands, c.expect != 0 ? std::vector<UINT>{c.expect} : std::vector<UINT>{});
    }
}

TEST_F(MenuBar, WithoutADriverTheResponderSeesThePopupUnderTheClick) {
    HMENU bar = bar_menu();
    ASSERT_TRUE(SetMenu(owner, bar));
    responder_script(responder_kind::kPopupMenu, 160);
    click(centre_of(owner, bar, 2));
    pump();
    EXPECT_EQ(commands, std::vector<UINT>{160});
    const auto log = responder_log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text, "About\n");
    EXPECT_EQ(log[0].owner, owner);
}

TEST_F(MenuBar, AFrameLoadsItsMenuResourceAsItsBar) {
    CFrameWnd frame;
    ASSERT_TRUE(frame.Create(nullptr, "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(10, 10, 410, 310), nullptr,
                             MAKEINTRESOURCEA(338)));
    CMenu* bar = frame.GetMenu();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetMenuItemCount(), 6);
    EXPECT_EQ(bar->GetSubMenu(0)->GetMenuItemID(0), 32771u);
    RECT client{};
    frame.GetClientRect(&client);
    RECT plain{0, 0, 400, 300};
    AdjustWindowRectEx(&plain, WS_OVERLAPPEDWINDOW, TRUE, 0);
    EXPECT_EQ(client.bottom, 300 - (plain.bottom - plain.top - 300));
}

}  // namespace
}  // namespace ui_test
