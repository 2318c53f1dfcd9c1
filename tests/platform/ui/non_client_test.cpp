// The non-client area: the frame and edges drawn for each style around
// exactly the client area GetClientRect gives, children's borders drawn
// over their parent's painting, and hit-testing of its parts.
#include "ui_test_support.h"

#include "platform/ui/gdi.h"
#include "platform/ui/input.h"
#include "platform/ui/paint.h"
#include "platform/ui/snapshot.h"

using namespace platform;

namespace ui_test {
namespace {

constexpr uint32_t kFace = 0xC0C0C0, kShadow = 0x808080, kLight = 0xFFFFFF, kDark = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF, kNavy = 0x000080;

class NonClient : public UiTest {};

uint32_t pixel(const std::vector<uint32_t>& px, int width, int x, int y) {
    return px[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
}

TEST_F(NonClient, EachStyleDrawsItsFrameAroundTheClientArea) {
    struct Probe {
        int x, y;  // negative counts from the right or bottom edge
        uint32_t colour;
    };
    struct Case {
        const char* what;
        DWORD style;
        DWORD ex_style;
        int client_left, client_top;
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        {"no frame", 0, 0, 0, 0, {{0, 0, kWhite}}},
        {"border", WS_BORDER, 0, 1, 1, {{0, 0, kDark}, {-1, -1, kDark}, {1, 1, kWhite}}},
        {"border and client edge", WS_BORDER, WS_EX_CLIENTEDGE, 3, 3,
         {{0, 0, kDark}, {1, 1, kShadow}, {2, 2, kDark}, {-2, -2, kLight}, {-3, -3, kFace}, {3, 3, kWhite}}},
        {"static edge", 0, WS_EX_STATICEDGE, 1, 1, {{0, 0, kShadow}, {-1, -1, kLight}, {1, 1, kWhite}}},
        {"dialog frame", WS_DLGFRAME, 0, 3, 3,
         {{0, 0, kFace}, {-1, -1, kDark}, {1, 1, kLight}, {-2, -2, kShadow}, {2, 2, kFace}, {3, 3, kWhite}}},
        {"modal frame", 0, WS_EX_DLGMODALFRAME, 3, 3, {{-1, -1, kDark}, {1, 1, kLight}, {3, 3, kWhite}}},
        {"caption", WS_CAPTION, 0, 3, 22, {{54, 5, kNavy}, {3, 21, kFace}, {-1, -1, kDark}, {3, 22, kWhite}}},
        {"sizing frame", WS_THICKFRAME | WS_BORDER, 0, 4, 4, {{1, 1, kLight}, {3, 3, kFace}, {4, 4, kWhite}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND hwnd = CreateWindowExA(c.ex_style, recording_class(), "frame", WS_POPUP | WS_VISIBLE | c.style, 100, 100,
                                    61, 43, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(hwnd, nullptr);
        POINT origin{0, 0};
        ClientToScreen(hwnd, &origin);
        EXPECT_EQ(origin.x - 100, c.client_left);
        EXPECT_EQ(origin.y - 100, c.client_top);
        int w = 0, h = 0;
        const std::vector<uint32_t> px = window_pixels(hwnd, &w, &h);
        ASSERT_EQ(w, 61);
        for (const Probe& p : c.probes) {
            const int x = p.x < 0 ? w + p.x : p.x, y = p.y < 0 ? h + p.y : p.y;
            SCOPED_TRACE(testing::Message() << "at " << x << ", " << y);
            EXPECT_EQ(pixel(px, w, x, y), p.colour);
        }
        DestroyWindow(hwnd);
    }
}

TEST_F(NonClient, AChildsBorderIsDrawnOverItsParentsPainting) {
    next_reaction() = [](HWND hwnd, UINT msg, WPARAM wParam, LPARAM, LRESULT& result) {
        if (msg != WM_ERASEBKGND)
            return false;
        RECT all{};
        GetClientRect(hwnd, &all);
        FillRect(reinterpret_cast<HDC>(wParam), &all, GetSysColorBrush(COLOR_BTNFACE));
        result = 1;
        return true;
    };
    HWND parent = make_window(WS_POPUP | WS_VISIBLE, nullptr, "parent", RECT{20, 20, 220, 140});
    HWND child = CreateWindowExA(WS_EX_CLIENTEDGE, recording_class(), "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 12,
                                 50, 30, parent, nullptr, nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    InvalidateRect(parent, nullptr, TRUE);
    int w = 0, h = 0;
    const std::vector<uint32_t> px = window_pixels(parent, &w, &h);
    EXPECT_EQ(pixel(px, w, 9, 11), kFace);     // the parent's face around it
    EXPECT_EQ(pixel(px, w, 10, 12), kDark);    // the child's border
    EXPECT_EQ(pixel(px, w, 59, 41), kDark);
    EXPECT_EQ(pixel(px, w, 11, 13), kShadow);  // its sunken client edge
    EXPECT_EQ(pixel(px, w, 12, 14), kDark);
    EXPECT_FALSE(messages_of(child, {WM_NCPAINT}).empty());
}

TEST_F(NonClient, HitTestsNameThePartUnderThePoint) {
    HWND hwnd = make_window(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_VSCROLL | WS_HSCROLL, nullptr, "hits",
                            RECT{100, 100, 300, 250});
    struct Case {
        int x, y;
        LRESULT hit;
    };
    // Frame 3, caption 19: the client area is x 103..280, y 122..230.
    const Case cases[] = {
        {100, 100, HTBORDER}, {150, 110, HTCAPTION}, {103, 122, HTCLIENT}, {279, 229, HTCLIENT},
        {285, 150, HTVSCROLL}, {150, 235, HTHSCROLL}, {285, 235, HTSIZE}, {298, 248, HTBORDER},
        {300, 150, HTNOWHERE}, {99, 150, HTNOWHERE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_EQ(SendMessageA(hwnd, WM_NCHITTEST, 0, MAKELONG(c.x, c.y)), c.hit);
    }
}

TEST_F(NonClient, TheCursorIsTheArrowOverFramesAndBars) {
    reset_input_state();
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hCursor = LoadCursorA(nullptr, IDC_CROSS);
    wc.lpszClassName = "UiTestCrossView";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND view = CreateWindowExA(0, "UiTestCrossView", "", WS_POPUP | WS_VISIBLE | WS_BORDER | WS_VSCROLL, 100, 100,
                                200, 150, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(view, nullptr);
    struct Case {
        int x, y;
        LPCSTR cursor;
    };
    // Border 1: the client area is x 101..282, the bar x 283..298.
    const Case cases[] = {{150, 150, IDC_CROSS}, {290, 150, IDC_ARROW}, {100, 120, IDC_ARROW}, {282, 200, IDC_CROSS}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        inject_mouse_move(c.x, c.y);
        EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, c.cursor));
    }
    DestroyWindow(view);
    UnregisterClassA("UiTestCrossView", nullptr);
    reset_input_state();
}

}  // namespace
}  // namespace ui_test
