// Buttons: automatic radio groups, check boxes, owner drawing with its
// actions and states, reflection to CButton::DrawItem, and double clicks.
#include "control_test_support.h"

#include "platform/ui/control_wrappers.h"
#include "platform/win/clock.h"

using namespace platform;

namespace ui_test {
namespace {

class ButtonControl : public ControlTest {};

TEST_F(ButtonControl, AutomaticRadioButtonsClearOnlyTheirOwnGroup) {
    HWND a = control(WC_BUTTON, BS_AUTORADIOBUTTON | WS_GROUP, RECT{5, 5, 95, 20}, 11, "a");
    HWND b = control(WC_BUTTON, BS_AUTORADIOBUTTON, RECT{5, 25, 95, 40}, 12, "b");
    HWND c = control(WC_BUTTON, BS_AUTORADIOBUTTON, RECT{5, 45, 95, 60}, 13, "c");
    HWND d = control(WC_BUTTON, BS_AUTORADIOBUTTON | WS_GROUP, RECT{5, 65, 95, 80}, 14, "d");
    SendMessageA(a, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageA(d, BM_SETCHECK, BST_CHECKED, 0);
    click(c, 3, 3);
    EXPECT_EQ(IsDlgButtonChecked(parent, 11), 0u);
    EXPECT_EQ(IsDlgButtonChecked(parent, 12), 0u);
    EXPECT_EQ(IsDlgButtonChecked(parent, 13), 1u);
    EXPECT_EQ(IsDlgButtonChecked(parent, 14), 1u);
    EXPECT_EQ(codes(WM_COMMAND), (std::vector<UINT>{BN_CLICKED}));
    CheckRadioButton(parent, 11, 13, 12);
    EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageA(c, BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

// A choice that cannot be made must not look live: disabled, a checked
// radio, a checked box and a static text draw nothing in the text colour.
// Enabling or disabling redraws the control by itself: a dialog that greys
// a choice and lets it back never asks for the paint.
TEST_F(ButtonControl, DisabledMarksAndTextsAreDrawnGreyAsTheStateChanges) {
    const struct {
        const char* cls;
        DWORD style;
    } cases[] = {
        {WC_BUTTON, BS_AUTORADIOBUTTON},
        {WC_BUTTON, BS_AUTOCHECKBOX},
        {WC_STATIC, 0},
    };
    int id = 70;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cls << " " << c.style);
        HWND shown = control(c.cls, c.style, RECT{5, 5, 95, 20}, ++id, "Fair");
        SendMessageA(shown, BM_SETCHECK, BST_CHECKED, 0);
        EnableWindow(shown, FALSE);
        InvalidateRect(shown, nullptr, TRUE);
        UpdateWindow(shown);
        size_t black[2] = {0, 0};
        for (const BOOL enabled : {TRUE, FALSE}) {
            EnableWindow(shown, enabled);
            UpdateWindow(shown);
            HDC dc = GetDC(shown);
            for (int y = 0; y < 15; ++y)
                for (int x = 0; x < 90; ++x)
                    black[enabled ? 0 : 1] += GetPixel(dc, x, y) == RGB(0, 0, 0) ? 1 : 0;
            ReleaseDC(shown, dc);
        }
        EXPECT_GT(black[0], 0u);
        EXPECT_EQ(black[1], 0u);
        DestroyWindow(shown);
    }
}

TEST_F(ButtonControl, AutomaticCheckBoxTogglesOnlyWhenReleasedInside) {
    HWND box = control(WC_BUTTON, BS_AUTOCHECKBOX, RECT{5, 5, 95, 20}, 21, "box");
    click(box, 4, 4);
    EXPECT_EQ(IsDlgButtonChecked(parent, 21), 1u);
    const POINT in = screen(box, 4, 4), out = screen(box, 4, 60);
    inject_left_down(in.x, in.y);
    pump();
    inject_left_up(out.x, out.y);  // the capture takes the release outside
    pump();
    EXPECT_EQ(IsDlgButtonChecked(parent, 21), 1u);
    EXPECT_EQ(GetCapture(), nullptr);
}

class ToolButton : public CButton {
public:
    std::vector<UINT> actions;
    void DrawItem(LPDRAWITEMSTRUCT item) override { actions.push_back(item->itemAction | (item->itemState << 8)); }
};

TEST_F(ButtonControl, OwnerDrawnButtonsAreDrawnByTheParentOrTheirObject) {
    HWND raw = control(WC_BUTTON, BS_OWNERDRAW, RECT{5, 5, 45, 35}, 31);
    paint_window_tree(parent);
    ASSERT_EQ(of(WM_DRAWITEM).size(), 1u);
    EXPECT_EQ(of(WM_DRAWITEM)[0].code, static_cast<UINT>(ODA_DRAWENTIRE));
    notices.clear();
    const POINT p = screen(raw, 5, 5);
    inject_left_down(p.x, p.y);
    pump();
    // Taking the focus is drawn first, then the press.
    EXPECT_EQ(codes(WM_DRAWITEM), (std::vector<UINT>{ODA_FOCUS, ODA_SELECT}));
    const Notice pressed = of(WM_DRAWITEM).back();
    EXPECT_TRUE(pressed.extra & ODS_SELECTED);
    EXPECT_TRUE(pressed.extra & ODS_FOCUS);
    inject_left_up(p.x, p.y);
    pump();
    EXPECT_FALSE(of(WM_DRAWITEM).back().extra & ODS_SELECTED);

    // A bound CButton takes its own WM_DRAWITEM; a disabled one says so.
    CWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, recording_class(), "frame", WS_POPUP | WS_VISIBLE, CRect(400, 300, 500, 380), nullptr, 0));
    ToolButton tool;
    ASSERT_TRUE(tool.Create("", BS_OWNERDRAW | WS_VISIBLE, CRect(2, 2, 30, 30), &frame, 32));
    tool.EnableWindow(FALSE);
    paint_window_tree(frame.GetSafeHwnd());
    ASSERT_FALSE(tool.actions.empty());
    EXPECT_EQ(tool.actions.back(), static_cast<UINT>(ODA_DRAWENTIRE | (ODS_DISABLED << 8)));
}

TEST_F(ButtonControl, DoubleClicksNeedTheClassStyleTimeAndDistance) {
    ScopedClock clock(ClockMode::Manual);
    HWND owner = control(WC_BUTTON, BS_OWNERDRAW, RECT{5, 5, 45, 35}, 41);
    click(owner, 5, 5);
    click(owner, 7, 6);  // within 2 pixels and 500 ms
    EXPECT_EQ(codes(WM_COMMAND), (std::vector<UINT>{BN_CLICKED, BN_DOUBLECLICKED}));
    notices.clear();
    click(owner, 5, 5);
    Clock::advance(501);
    click(owner, 5, 5);
    click(owner, 5, 20);  // too far from the one before
    EXPECT_EQ(codes(WM_COMMAND), (std::vector<UINT>{BN_CLICKED, BN_CLICKED, BN_CLICKED}));

    // A class without CS_DBLCLKS hears two presses.
    WNDCLASSA wc{};
    wc.lpfnWndProc = recording_proc;
    wc.lpszClassName = "UiTestNoDoubleClicks";
    RegisterClassA(&wc);
    HWND plain = CreateWindowExA(0, "UiTestNoDoubleClicks", "", WS_CHILD | WS_VISIBLE, 100, 100, 40, 40, parent,
                                 nullptr, nullptr, nullptr);
    HWND fancy = make_window(WS_CHILD | WS_VISIBLE, parent, "", RECT{150, 100, 190, 140});
    for (HWND w : {plain, fancy}) {
        click(w, 3, 3);
        click(w, 3, 3);
    }
    EXPECT_EQ(messages_of(plain, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}),
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDOWN}));
    EXPECT_EQ(messages_of(fancy, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}),
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}));
    DestroyWindow(plain);
    UnregisterClassA("UiTestNoDoubleClicks", nullptr);
}

}  // namespace
}  // namespace ui_test
