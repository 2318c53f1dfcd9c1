// Messages and state around windows: size limits from WM_GETMINMAXINFO,
// the right and middle buttons on their own, palette news, the drag icon,
// the foreground and topmost windows, and the clipboard with edits.
#include "control_test_support.h"

#include "platform/ui/clipboard.h"
#include "platform/ui/gdi.h"
#include "platform/ui/palette_messages.h"
#include "platform/win/memory.h"

using namespace platform;

namespace ui_test {
namespace {

class WindowMessages : public ControlTest {};

TEST_F(WindowMessages, ResizesAndMaximisesKeepToTheSizeLimits) {
    next_reaction() = [](HWND, UINT msg, WPARAM, LPARAM lParam, LRESULT&) {
        if (msg != WM_GETMINMAXINFO)
            return false;
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        // The defaults come filled in: the screen to maximise into, no minimum.
        EXPECT_EQ(info->ptMaxSize.x, GetSystemMetrics(SM_CXSCREEN));
        EXPECT_EQ(info->ptMinTrackSize.x, 0);
        EXPECT_EQ(info->ptMaxTrackSize.y, GetSystemMetrics(SM_CYMAXTRACK));
        info->ptMinTrackSize = POINT{220, 150};
        info->ptMaxTrackSize = POINT{500, 400};
        info->ptMaxPosition = POINT{10, 5};
        info->ptMaxSize = POINT{480, 360};
        return true;
    };
    HWND frame = make_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, "frame", RECT{30, 40, 330, 240});
    struct Case {
        int w, h;
        LONG want_w, want_h;
    };
    const Case cases[] = {{100, 80, 220, 150}, {300, 300, 300, 300}, {900, 900, 500, 400}, {221, 151, 221, 151}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        MoveWindow(frame, 60, 70, c.w, c.h, TRUE);
        RECT r{};
        GetWindowRect(frame, &r);
        EXPECT_EQ(r.left, 60);
        EXPECT_EQ(r.right - r.left, c.want_w);
        EXPECT_EQ(r.bottom - r.top, c.want_h);
    }
    SetWindowPos(frame, nullptr, 0, 0, 50, 50, SWP_NOMOVE | SWP_NOZORDER);
    RECT r{};
    GetWindowRect(frame, &r);
    EXPECT_EQ(r.right - r.left, 220);
    ShowWindow(frame, SW_MAXIMIZE);
    GetWindowRect(frame, &r);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 5);
    EXPECT_EQ(r.right - r.left, 480);
    EXPECT_EQ(r.bottom - r.top, 360);
    // A popup without a sizing frame is never asked.
    journal().clear();
    MoveWindow(parent, 0, 0, 20, 10, TRUE);
    EXPECT_TRUE(messages_of(parent, {WM_GETMINMAXINFO}).empty());
    GetWindowRect(parent, &r);
    EXPECT_EQ(r.right, 20);
}

TEST_F(WindowMessages, RightAndMiddleButtonsGoDownAndUpOnTheirOwn) {
    const POINT p = screen(parent, 25, 35);
    inject_right_down(p.x, p.y);
    pump();
    EXPECT_LT(GetKeyState(VK_RBUTTON), 0);
    inject_middle_down(p.x + 3, p.y);
    pump();
    EXPECT_LT(GetKeyState(VK_MBUTTON), 0);
    inject_mouse_move(p.x + 5, p.y + 1);
    pump();
    inject_middle_up(p.x + 5, p.y + 1);
    inject_right_up(p.x + 6, p.y + 2);
    pump();
    EXPECT_GE(GetKeyState(VK_RBUTTON), 0);
    EXPECT_GE(GetKeyState(VK_MBUTTON), 0);
    std::vector<Recorded> buttons;
    for (const Recorded& r : journal())
        if (r.hwnd == parent && r.msg != WM_SETCURSOR && r.msg != WM_MOUSEMOVE &&
            r.msg >= WM_MOUSEMOVE && r.msg <= WM_MBUTTONDBLCLK)
            buttons.push_back(r);
    ASSERT_EQ(buttons.size(), 4u);
    const UINT order[] = {WM_RBUTTONDOWN, WM_MBUTTONDOWN, WM_MBUTTONUP, WM_RBUTTONUP};
    const WPARAM flags[] = {MK_RBUTTON, MK_RBUTTON | MK_MBUTTON, MK_RBUTTON, 0};
    const int xs[] = {25, 28, 30, 31};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(buttons[i].msg, order[i]);
        EXPECT_EQ(buttons[i].wParam, flags[i]);
        EXPECT_EQ(static_cast<short>(LOWORD(buttons[i].lParam)), xs[i]);
    }
    // While the right button is held, moves say so.
    inject_right_down(p.x, p.y);
    pump();
    journal().clear();
    inject_mouse_move(p.x + 1, p.y);
    pump();
    bool saw_move = false;
    for (const Recorded& r : journal())
        if (r.hwnd == parent && r.msg == WM_MOUSEMOVE) {
            saw_move = true;
            EXPECT_EQ(r.wParam & MK_RBUTTON, static_cast<WPARAM>(MK_RBUTTON));
        }
    EXPECT_TRUE(saw_move);
    inject_right_up(p.x, p.y);
    pump();
}

TEST_F(WindowMessages, PaletteNewsReachEveryTopLevelWindowOnAPaletteScreen) {
    HWND other = make_window(WS_POPUP | WS_VISIBLE, nullptr, "other", RECT{400, 30, 500, 130});
    struct Palette {
        WORD version;
        WORD count;
        PALETTEENTRY entries[2];
    } lp{0x300, 2, {{10, 20, 30, 0}, {200, 100, 50, 0}}};
    HPALETTE palette = CreatePalette(reinterpret_cast<const LOGPALETTE*>(&lp));
    auto realise = [&](BOOL background) {
        HDC dc = GetDC(parent);
        HPALETTE old = SelectPalette(dc, palette, background);
        RealizePalette(dc);
        SelectPalette(dc, old, TRUE);
        ReleaseDC(parent, dc);
    };
    auto changed = [&](HWND hwnd) {
        std::vector<WPARAM> from;
        for (const Recorded& r : journal())
            if (r.hwnd == hwnd && r.msg == WM_PALETTECHANGED)
                from.push_back(r.wParam);
        return from;
    };
    ui_detail::reset_screen_palette();
    realise(FALSE);  // a true-colour screen: no news
    EXPECT_TRUE(changed(other).empty());
    set_palette_screen(true);
    realise(FALSE);
    EXPECT_EQ(changed(other), std::vector<WPARAM>{reinterpret_cast<WPARAM>(parent)});
    EXPECT_EQ(changed(parent), std::vector<WPARAM>{reinterpret_cast<WPARAM>(parent)});
    journal().clear();
    realise(FALSE);  // the same colours again change nothing
    realise(TRUE);   // nor does a background palette
    EXPECT_TRUE(changed(other).empty());
    SetActiveWindow(parent);
    journal().clear();
    SetActiveWindow(other);
    const std::vector<UINT> activation = messages_of(other, {WM_QUERYNEWPALETTE, WM_ACTIVATE});
    EXPECT_EQ(activation, (std::vector<UINT>{WM_QUERYNEWPALETTE, WM_ACTIVATE}));
    set_palette_screen(false);
    ui_detail::reset_screen_palette();
    journal().clear();
    SetActiveWindow(parent);
    EXPECT_TRUE(messages_of(parent, {WM_QUERYNEWPALETTE}).empty());
    DeleteObject(palette);
}

TEST_F(WindowMessages, AMinimisedWindowShowsItsOwnIconElseItsClasss) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hIcon = LoadIconA(nullptr, IDI_QUESTION);
    wc.lpszClassName = "UiTestWithIcon";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND hwnd = CreateWindowExA(0, "UiTestWithIcon", "", WS_OVERLAPPEDWINDOW, 0, 0, 200, 150, nullptr, nullptr,
                                nullptr, nullptr);
    ShowWindow(hwnd, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(hwnd));
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(hwnd, WM_QUERYDRAGICON, 0, 0)), wc.hIcon);
    EXPECT_EQ(minimised_icon(hwnd), wc.hIcon);
    const HICON small = LoadIconA(nullptr, IDI_ASTERISK), big = LoadIconA(nullptr, IDI_EXCLAMATION);
    SendMessageA(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
    EXPECT_EQ(minimised_icon(hwnd), small);
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(hwnd, WM_QUERYDRAGICON, 0, 0)), wc.hIcon);
    SendMessageA(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    EXPECT_EQ(minimised_icon(hwnd), big);
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(hwnd, WM_QUERYDRAGICON, 0, 0)), big);
    DestroyWindow(hwnd);
    UnregisterClassA("UiTestWithIcon", nullptr);
    // Without any icon: the stock application icon.
    EXPECT_EQ(minimised_icon(parent), LoadIconA(nullptr, IDI_APPLICATION));
    EXPECT_EQ(minimised_icon(hwnd), nullptr);
}

TEST_F(WindowMessages, ForegroundAndTopmostWindows) {
    HWND a = make_window(WS_POPUP | WS_VISIBLE, nullptr, "a", RECT{100, 100, 200, 200});
    HWND b = make_window(WS_POPUP | WS_VISIBLE, nullptr, "b", RECT{150, 150, 250, 250});
    EXPECT_EQ(window_from_point(POINT{170, 170}), b);
    ASSERT_TRUE(SetForegroundWindow(a));
    EXPECT_EQ(GetForegroundWindow(), a);
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_EQ(window_from_point(POINT{170, 170}), a);
    // A topmost window stays over a later foreground window.
    SetWindowPos(b, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ASSERT_TRUE(SetForegroundWindow(a));
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_EQ(window_from_point(POINT{170, 170}), b);
    EXPECT_EQ(top_level_windows().front(), b);
    SetWindowPos(b, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(a);
    EXPECT_EQ(window_from_point(POINT{170, 170}), a);
    EXPECT_FALSE(SetForegroundWindow(nullptr));
}

TEST_F(WindowMessages, EditsCutCopyAndPasteThroughTheClipboard) {
    HWND edit = control(WC_EDIT, ES_AUTOHSCROLL, RECT{10, 10, 200, 30}, 70, "scanner");
    HWND secret = control(WC_EDIT, ES_PASSWORD, RECT{10, 40, 200, 60}, 71, "hidden");
    ASSERT_TRUE(set_clipboard_text(parent, "old"));
    EXPECT_EQ(GetClipboardOwner(), parent);
    SendMessageA(edit, EM_SETSEL, 0, 4);  // "scan"
    SendMessageA(edit, WM_COPY, 0, 0);
    EXPECT_EQ(clipboard_text(), "scan");
    EXPECT_EQ(GetClipboardOwner(), edit);
    SendMessageA(edit, EM_SETSEL, 7, 7);
    SendMessageA(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(text_of(edit), "scannerscan");
    SendMessageA(edit, EM_SETSEL, 0, 4);
    SendMessageA(edit, WM_CUT, 0, 0);
    EXPECT_EQ(text_of(edit), "nerscan");
    EXPECT_EQ(clipboard_text(), "scan");
    // Ctrl+V arrives as a typed character; a single-line edit takes the
    // first line of what is pasted.
    set_clipboard_text(parent, "one\r\ntwo");
    SetFocus(edit);
    SendMessageA(edit, EM_SETSEL, 0, 0);
    inject_text("\x16");
    pump();
    EXPECT_EQ(text_of(edit), "onenerscan");
    SendMessageA(edit, EM_SETSEL, 0, 3);
    SendMessageA(edit, WM_CLEAR, 0, 0);
    EXPECT_EQ(text_of(edit), "nerscan");
    EXPECT_EQ(clipboard_text(), "one\r\ntwo");
    // A password edit never gives its text away.
    SendMessageA(secret, EM_SETSEL, 0, -1);
    SendMessageA(secret, WM_COPY, 0, 0);
    SendMessageA(secret, WM_CUT, 0, 0);
    EXPECT_EQ(clipboard_text(), "one\r\ntwo");
    EXPECT_EQ(text_of(secret), "hidden");
    // One opener at a time.
    ASSERT_TRUE(OpenClipboard(edit));
    EXPECT_FALSE(OpenClipboard(secret));
    EXPECT_TRUE(CloseClipboard());
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);  // not open
}

}  // namespace
}  // namespace ui_test
