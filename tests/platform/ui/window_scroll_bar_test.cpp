// A window's own scroll bars: a 2000 x 2000 view in a 300 x 200 window
// worked by the mouse on arrows, page areas and the thumb, with the
// positions the messages report checked against the bars; ShowScrollBar
// resizing the client area; the bars drawn in the non-client area.
#include "control_test_support.h"

#include "platform/ui/afx.h"
#include "platform/ui/gdi.h"
#include "platform/ui/snapshot.h"

using namespace platform;

namespace ui_test {
namespace {

constexpr int kDocument = 2000;
constexpr int kLine = 10;

struct Scroll {
    UINT msg;
    UINT code;
    int reported;  // HIWORD(wParam) of thumb requests
    int after;     // the bar's position once the view moved
};

// A view that scrolls a 2000 x 2000 document: lines of 10, pages of its
// client size, thumb requests taken from the tracking position.
class WindowScrollBars : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        reset_input_state();
        next_reaction() = [this](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT&) {
            if ((msg == WM_HSCROLL || msg == WM_VSCROLL) && lParam == 0)
                scroll(hwnd, msg, wParam);
            return false;
        };
        view = make_window(WS_POPUP | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, nullptr, "view", RECT{50, 40, 350, 240});
        ASSERT_NE(view, nullptr);
        RECT client{};
        GetClientRect(view, &client);
        ASSERT_EQ(client.right, 300 - 16);
        ASSERT_EQ(client.bottom, 200 - 16);
        SCROLLINFO h{sizeof h, SIF_RANGE | SIF_PAGE | SIF_POS, 0, kDocument - 1, static_cast<UINT>(client.right), 0, 0};
        SetScrollInfo(view, SB_HORZ, &h, TRUE);
        SCROLLINFO v{sizeof v, SIF_RANGE | SIF_PAGE | SIF_POS, 0, kDocument - 1, static_cast<UINT>(client.bottom), 0, 0};
        SetScrollInfo(view, SB_VERT, &v, TRUE);
        scrolls.clear();
    }
    void TearDown() override {
        reset_input_state();
        UiTest::TearDown();
    }

    void scroll(HWND hwnd, UINT msg, WPARAM wParam) {
        const int bar = msg == WM_VSCROLL ? SB_VERT : SB_HORZ;
        SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
        GetScrollInfo(hwnd, bar, &si);
        int pos = si.nPos;
        switch (LOWORD(wParam)) {
        case SB_LINEUP: pos -= kLine; break;
        case SB_LINEDOWN: pos += kLine; break;
        case SB_PAGEUP: pos -= static_cast<int>(si.nPage); break;
        case SB_PAGEDOWN: pos += static_cast<int>(si.nPage); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            EXPECT_EQ(static_cast<int>(HIWORD(wParam)), si.nTrackPos);
            pos = si.nTrackPos;
            break;
        default: break;
        }
        SetScrollPos(hwnd, bar, pos, TRUE);
        scrolls.push_back(Scroll{msg, LOWORD(wParam), HIWORD(wParam), GetScrollPos(hwnd, bar)});
    }

    // Runs every posted message, keys translated.
    static void pump() {
        MSG m;
        for (int guard = 0; guard < 10000 && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE); ++guard) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
    }
    // Screen point of the window's own coordinates (its top-left is 0, 0).
    POINT at(int x, int y) const { return POINT{50 + x, 40 + y}; }
    void click(int x, int y) {
        const POINT p = at(x, y);
        inject_left_click(p.x, p.y);
        pump();
    }
    void drag(POINT from, POINT to) {
        inject_left_down(from.x, from.y);
        pump();
        inject_mouse_move((from.x + to.x) / 2, (from.y + to.y) / 2);
        pump();
        inject_mouse_move(to.x, to.y);
        pump();
        inject_left_up(to.x, to.y);
        pump();
    }
    std::vector<UINT> codes() const {
        std::vector<UINT> out;
        for (const Scroll& s : scrolls)
            out.push_back(s.code);
        return out;
    }
    // Where the thumb of a bar 'length' long starts for a position, from
    // the proportions alone: arrows of 16 at the ends, a thumb as long as
    // the page is of the document (at least 8).
    static int thumb_start(int length, int page, int pos) {
        const int track = length - 32;
        const int thumb = std::max(8, track * page / kDocument);
        return 16 + (track - thumb) * pos / (kDocument - page);
    }

    HWND view = nullptr;
    std::vector<Scroll> scrolls;
};

TEST_F(WindowScrollBars, ArrowsAndPagesMoveByTheirSteps) {
    // The vertical bar runs down the right edge above the horizontal bar:
    // x 284..299, y 0..183; the horizontal bar along the bottom.
    struct Case {
        const char* what;
        int x, y;
        UINT msg;
        UINT code;
        int after;
    };
    const Case cases[] = {
        {"down arrow", 291, 176, WM_VSCROLL, SB_LINEDOWN, 10},
        {"down arrow again", 291, 180, WM_VSCROLL, SB_LINEDOWN, 20},
        {"below the thumb", 291, 120, WM_VSCROLL, SB_PAGEDOWN, 204},
        {"above the thumb", 291, 20, WM_VSCROLL, SB_PAGEUP, 20},
        {"up arrow", 291, 4, WM_VSCROLL, SB_LINEUP, 10},
        {"up arrow at the top", 291, 4, WM_VSCROLL, SB_LINEUP, 0},
        {"up arrow stays at the top", 291, 4, WM_VSCROLL, SB_LINEUP, 0},
        {"right arrow", 278, 191, WM_HSCROLL, SB_LINEDOWN, 10},
        {"right of the thumb", 200, 191, WM_HSCROLL, SB_PAGEDOWN, 294},
        {"left arrow", 3, 191, WM_HSCROLL, SB_LINEUP, 284},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scrolls.clear();
        click(c.x, c.y);
        ASSERT_EQ(scrolls.size(), 2u);
        EXPECT_EQ(scrolls[0].msg, c.msg);
        EXPECT_EQ(scrolls[0].code, c.code);
        EXPECT_EQ(scrolls[0].after, c.after);
        EXPECT_EQ(scrolls[1].code, static_cast<UINT>(SB_ENDSCROLL));
        EXPECT_EQ(GetScrollPos(view, c.msg == WM_VSCROLL ? SB_VERT : SB_HORZ), c.after);
    }
    // The corner between the bars, the client area and the bars' own
    // scrolling never reach the view as client clicks.
    scrolls.clear();
    click(291, 191);
    click(100, 100);
    EXPECT_TRUE(scrolls.empty());
    EXPECT_EQ(messages_of(view, {WM_LBUTTONDOWN}).size(), 1u);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(WindowScrollBars, TheThumbDragsToThePositionsTheMessagesReport) {
    const int page = 184;
    const int start = thumb_start(184, page, 0);
    ASSERT_EQ(start, 16);
    // Grab the thumb in its middle and drag it 70 pixels down.
    drag(at(291, start + 5), at(291, start + 5 + 70));
    ASSERT_GE(scrolls.size(), 4u);
    const std::vector<UINT> got = codes();
    EXPECT_EQ(got.back(), static_cast<UINT>(SB_ENDSCROLL));
    EXPECT_EQ(got[got.size() - 2], static_cast<UINT>(SB_THUMBPOSITION));
    for (size_t i = 0; i + 2 < got.size(); ++i)
        EXPECT_EQ(got[i], static_cast<UINT>(SB_THUMBTRACK));
    for (const Scroll& s : scrolls) {
        if (s.code == SB_ENDSCROLL)
            continue;
        EXPECT_EQ(s.reported, s.after);  // the view went where the message said
    }
    const int dropped = scrolls[scrolls.size() - 2].reported;
    EXPECT_EQ(GetScrollPos(view, SB_VERT), dropped);
    // 70 of the 139 pixels the thumb can travel: about half of 0..1816.
    EXPECT_NEAR(dropped, 70 * (kDocument - page) / 139, 7);
    EXPECT_EQ(thumb_start(184, page, dropped), start + 70);
    // Past the end it stops at the last whole page.
    scrolls.clear();
    const int now = thumb_start(184, page, dropped);
    drag(at(291, now + 2), at(291, 400));
    EXPECT_EQ(GetScrollPos(view, SB_VERT), kDocument - page);
    // Sideways and back past the start.
    scrolls.clear();
    drag(at(20, 190), at(-60, 190));
    EXPECT_EQ(GetScrollPos(view, SB_HORZ), 0);
    EXPECT_EQ(scrolls[scrolls.size() - 2].msg, static_cast<UINT>(WM_HSCROLL));
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(WindowScrollBars, ShowScrollBarChangesTheClientAreaAndSaysSo) {
    struct Case {
        int bar;
        BOOL show;
        LONG width, height;
    };
    const Case cases[] = {
        {SB_HORZ, FALSE, 284, 200}, {SB_VERT, FALSE, 300, 200}, {SB_BOTH, TRUE, 284, 184}, {SB_VERT, FALSE, 300, 184},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "bar " << c.bar << " show " << c.show);
        journal().clear();
        ASSERT_TRUE(ShowScrollBar(view, c.bar, c.show));
        RECT client{};
        GetClientRect(view, &client);
        EXPECT_EQ(client.right, c.width);
        EXPECT_EQ(client.bottom, c.height);
        // WM_SIZE arrived before ShowScrollBar returned, with the new size.
        std::vector<LPARAM> sizes;
        for (const Recorded& r : journal())
            if (r.hwnd == view && r.msg == WM_SIZE)
                sizes.push_back(r.lParam);
        ASSERT_EQ(sizes.size(), 1u);
        EXPECT_EQ(LOWORD(sizes[0]), c.width);
        EXPECT_EQ(HIWORD(sizes[0]), c.height);
    }
    journal().clear();
    ShowScrollBar(view, SB_VERT, FALSE);  // already hidden: nothing changes
    EXPECT_TRUE(messages_of(view, {WM_SIZE}).empty());
}

TEST_F(WindowScrollBars, BarsAreDrawnInTheNonClientAreaAndFollowThePosition) {
    auto pixel = [&](int x, int y) {
        int w = 0, h = 0;
        const std::vector<uint32_t> px = window_pixels(view, &w, &h);
        return px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
    };
    EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 16);
    EXPECT_EQ(GetSystemMetrics(SM_CYHSCROLL), 16);
    EXPECT_EQ(GetSystemMetrics(SM_CXHSCROLL), 16);
    EXPECT_EQ(GetSystemMetrics(SM_CYVSCROLL), 16);
    EXPECT_EQ(GetSystemMetrics(SM_CYVTHUMB), 16);
    EXPECT_EQ(pixel(292, 177), 0x000000u);  // the down arrow's glyph
    EXPECT_EQ(pixel(292, 7), 0x000000u);    // the up arrow's glyph
    EXPECT_EQ(pixel(278, 192), 0x000000u);  // the right arrow's glyph
    EXPECT_EQ(pixel(291, 191), 0xC0C0C0u);  // the corner
    EXPECT_EQ(pixel(284, 16), 0xC0C0C0u);   // the thumb's light top-left edge
    EXPECT_EQ(pixel(299, 28), 0x000000u);   // its dark right edge (thumb 16..28)
    EXPECT_EQ(pixel(299, 100), 0xC0C0C0u);  // the track below it
    SetScrollPos(view, SB_VERT, 1000, TRUE);
    const int start = thumb_start(184, 184, 1000);
    EXPECT_EQ(pixel(299, start + 6), 0x000000u);  // the thumb moved down
    EXPECT_EQ(pixel(299, 20), 0xC0C0C0u);         // and left the track behind
}

TEST_F(WindowScrollBars, AHeldArrowRepeatsWhileThePointerStaysOnIt) {
    ScopedClock clock{ClockMode::Manual};
    auto lines = [&] {
        return static_cast<size_t>(std::count_if(scrolls.begin(), scrolls.end(),
                                                 [](const Scroll& s) { return s.code == SB_LINEDOWN; }));
    };
    const POINT arrow = at(291, 176), track = at(291, 120);
    inject_left_down(arrow.x, arrow.y);
    pump();
    EXPECT_EQ(lines(), 1u);
    Clock::advance(399);
    pump();
    EXPECT_EQ(lines(), 1u);  // a pause before the first repeat
    Clock::advance(1);
    pump();
    EXPECT_EQ(lines(), 2u);
    for (int i = 0; i < 3; ++i) {
        Clock::advance(50);
        pump();
    }
    EXPECT_EQ(lines(), 5u);
    inject_mouse_move(track.x, track.y);  // off the arrow: it waits
    pump();
    Clock::advance(100);
    pump();
    EXPECT_EQ(lines(), 5u);
    inject_mouse_move(arrow.x, arrow.y);
    pump();
    Clock::advance(50);
    pump();
    EXPECT_EQ(lines(), 6u);
    inject_left_up(arrow.x, arrow.y);
    pump();
    Clock::advance(500);
    pump();
    EXPECT_EQ(lines(), 6u);
    EXPECT_EQ(scrolls.back().code, static_cast<UINT>(SB_ENDSCROLL));
    EXPECT_EQ(GetScrollPos(view, SB_VERT), 60);
    // The window's own WM_TIMER never saw the repeats.
    EXPECT_TRUE(messages_of(view, {WM_TIMER}).empty());
}

TEST_F(WindowScrollBars, TheClassLayerReadsTheBarsAndMapsRectangles) {
    CWnd wnd;
    ASSERT_TRUE(wnd.Attach(view));
    click(291, 176);  // one line down
    SCROLLINFO si{};
    ASSERT_TRUE(wnd.GetScrollInfo(SB_VERT, &si));
    EXPECT_EQ(si.nPos, 10);
    EXPECT_EQ(si.nPage, 184u);
    EXPECT_EQ(si.nMax, kDocument - 1);
    int min = -1, max = -1;
    wnd.GetScrollRange(SB_HORZ, &min, &max);
    EXPECT_EQ(min, 0);
    EXPECT_EQ(max, kDocument - 1);
    RECT r{1, 2, 30, 40};
    wnd.MapWindowPoints(nullptr, &r);
    EXPECT_EQ(r.left, 51);
    EXPECT_EQ(r.bottom, 80);
    wnd.Detach();
}

}  // namespace
}  // namespace ui_test
