// Combo boxes as drop-down lists: items through the dropped list, the list
// opened by a click or F4 below the field, a pick by click or Return with
// its notifications in order, Escape and a press outside choosing nothing,
// the keys of a closed list, and the window text following the selection.
#include "control_test_support.h"

#include "platform/ui/list_wrappers.h"
#include "platform/ui/snapshot.h"

using namespace platform;

namespace ui_test {
namespace {

class ComboBoxControl : public ControlTest {
protected:
    HWND combo(DWORD style = CBS_DROPDOWNLIST | CBS_HASSTRINGS, int id = 51) {
        HWND box = control(WC_COMBOBOX, style, RECT{20, 20, 140, 120}, id);
        for (const char* t : {"TIFF (*.TIF)", "JPEG (*.JPG)", "BMP (*.BMP)", "PSD (*.PSD)"})
            SendMessageA(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
        return box;
    }
    // The dropped list: the visible top-level window that is not the parent.
    HWND dropped_list() const {
        for (HWND top : top_level_windows())
            if (top != parent && IsWindowVisible(top))
                return top;
        return nullptr;
    }
    static int item_height(HWND box) { return static_cast<int>(SendMessageA(box, CB_GETITEMHEIGHT, 0, 0)); }
    void click_list_item(HWND box, int index) {
        HWND list = dropped_list();
        ASSERT_NE(list, nullptr);
        click(list, 10, 1 + index * item_height(box) + item_height(box) / 2);
    }
};

TEST_F(ComboBoxControl, ItemsLiveInTheListAndTheTextFollowsTheSelection) {
    HWND box = combo();
    EXPECT_EQ(SendMessageA(box, CB_GETCOUNT, 0, 0), 4);
    EXPECT_EQ(SendMessageA(box, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(SendMessageA(box, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("bmp (*.bmp)")), 2);
    EXPECT_EQ(SendMessageA(box, CB_SETCURSEL, 1, 0), 1);
    EXPECT_EQ(text_of(box), "JPEG (*.JPG)");
    EXPECT_EQ(SendMessageA(box, CB_SETITEMDATA, 3, 0x77), 0);
    EXPECT_EQ(SendMessageA(box, CB_GETITEMDATA, 3, 0), 0x77);
    EXPECT_EQ(SendMessageA(box, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("PNG (*.PNG)")), 0);
    EXPECT_EQ(SendMessageA(box, CB_GETCURSEL, 0, 0), 2);  // the selection moved with its item
    EXPECT_EQ(SendMessageA(box, CB_GETLBTEXTLEN, 2, 0), 12);
    EXPECT_EQ(SendMessageA(box, CB_DELETESTRING, 2, 0), 4);
    EXPECT_EQ(SendMessageA(box, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(text_of(box), "");
    EXPECT_EQ(SendMessageA(box, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("psd")), 3);
    EXPECT_EQ(text_of(box), "PSD (*.PSD)");
    EXPECT_TRUE(notices.empty());  // the program's changes are silent
    // The window keeps the field's height; the rest of the creation height
    // is the dropped list's.
    RECT r{};
    GetWindowRect(box, &r);
    EXPECT_LT(r.bottom - r.top, 40);
}

TEST_F(ComboBoxControl, AClickDropsTheListAndAPickNotifiesInOrder) {
    HWND box = combo();
    SendMessageA(box, CB_SETCURSEL, 0, 0);
    click(box, 5, 5);
    EXPECT_TRUE(SendMessageA(box, CB_GETDROPPEDSTATE, 0, 0));
    HWND list = dropped_list();
    ASSERT_NE(list, nullptr);
    RECT field{}, dropped{};
    GetWindowRect(box, &field);
    GetWindowRect(list, &dropped);
    EXPECT_EQ(dropped.top, field.bottom);
    EXPECT_EQ(dropped.left, field.left);
    EXPECT_EQ(GetFocus(), box);  // the field keeps the focus while dropped
    EXPECT_EQ(codes(WM_COMMAND), (std::vector<UINT>{CBN_SETFOCUS, CBN_DROPDOWN}));
    notices.clear();
    click_list_item(box, 2);
    EXPECT_FALSE(SendMessageA(box, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_FALSE(IsWindowVisible(list));
    EXPECT_EQ(SendMessageA(box, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(text_of(box), "BMP (*.BMP)");
    EXPECT_EQ(codes(WM_COMMAND), (std::vector<UINT>{CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
    EXPECT_EQ(of(WM_COMMAND)[0].id, 51u);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ComboBoxControl, EscapeAndAPressOutsideChooseNothing) {
    HWND box = combo();
    SendMessageA(box, CB_SETCURSEL, 1, 0);
    struct Case {
        const char* how;
        bool by_key;
    };
    for (const Case c : {Case{"escape", true}, Case{"press outside", false}}) {
        SCOPED_TRACE(c.how);
        notices.clear();
        click(box, 5, 5);
        inject_key(VK_DOWN);  // moves only the highlight in the dropped list
        pump();
        if (c.by_key) {
            inject_key(VK_ESCAPE);
            pump();
        } else {
            click(parent, 280, 180);
        }
        EXPECT_FALSE(SendMessageA(box, CB_GETDROPPEDSTATE, 0, 0));
        EXPECT_EQ(SendMessageA(box, CB_GETCURSEL, 0, 0), 1);
        const std::vector<UINT> got = codes(WM_COMMAND);
        ASSERT_GE(got.size(), 2u);
        EXPECT_EQ(std::vector<UINT>(got.end() - 2, got.end()), (std::vector<UINT>{CBN_SELENDCANCEL, CBN_CLOSEUP}));
        EXPECT_EQ(std::count(got.begin(), got.end(), static_cast<UINT>(CBN_SELCHANGE)), 0);
    }
}

TEST_F(ComboBoxControl, KeysMoveAClosedListAndReturnPicksFromADroppedOne) {
    HWND box = combo();
    SendMessageA(box, CB_SETCURSEL, 0, 0);
    SetFocus(box);
    notices.clear();
    inject_key(VK_DOWN);
    pump();
    EXPECT_EQ(SendMessageA(box, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(text_of(box), "JPEG (*.JPG)");
    EXPECT_EQ(codes(WM_COMMAND), (std::vector<UINT>{CBN_SELCHANGE}));
    notices.clear();
    inject_key(VK_F4);
    pump();
    EXPECT_TRUE(SendMessageA(box, CB_GETDROPPEDSTATE, 0, 0));
    inject_key(VK_DOWN);
    pump();
    inject_key(VK_DOWN);
    pump();
    EXPECT_EQ(SendMessageA(box, CB_GETCURSEL, 0, 0), 1);  // still the committed choice
    inject_key(VK_RETURN);
    pump();
    EXPECT_EQ(SendMessageA(box, CB_GETCURSEL, 0, 0), 3);
    EXPECT_EQ(codes(WM_COMMAND), (std::vector<UINT>{CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
}

TEST_F(ComboBoxControl, TheParentMayFillTheListWhenItDrops) {
    HWND box = control(WC_COMBOBOX, CBS_DROPDOWNLIST | CBS_HASSTRINGS, RECT{20, 20, 140, 120}, 52);
    reactions()[parent] = [this, box](HWND, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
        if (msg == WM_COMMAND && HIWORD(wParam) == CBN_DROPDOWN)
            SendMessageA(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("late"));
        return record(msg, wParam, lParam, result);
    };
    click(box, 5, 5);
    HWND list = dropped_list();
    ASSERT_NE(list, nullptr);
    RECT r{};
    GetWindowRect(list, &r);
    EXPECT_EQ(r.bottom - r.top, item_height(box) + 2);  // sized for the one item it got
    click_list_item(box, 0);
    EXPECT_EQ(text_of(box), "late");
}

TEST_F(ComboBoxControl, ItsScrollBarStyleGoesToTheDroppedList) {
    HWND plain = combo();
    HWND scrolled = combo(CBS_DROPDOWNLIST | CBS_HASSTRINGS | WS_VSCROLL, 53);
    for (int i = 0; i < 12; ++i)  // more than the list's height holds
        SendMessageA(scrolled, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("more"));
    EXPECT_EQ(GetWindowLongPtrA(scrolled, GWL_STYLE) & WS_VSCROLL, 0);
    RECT plain_client{}, scrolled_client{};
    GetClientRect(plain, &plain_client);
    GetClientRect(scrolled, &scrolled_client);
    EXPECT_EQ(scrolled_client.right, plain_client.right);  // no bar beside the drop button
    SendMessageA(scrolled, CB_SHOWDROPDOWN, TRUE, 0);
    HWND list = dropped_list();
    ASSERT_NE(list, nullptr);
    EXPECT_NE(GetWindowLongPtrA(list, GWL_STYLE) & WS_VSCROLL, 0);
    SendMessageA(scrolled, CB_SHOWDROPDOWN, FALSE, 0);
}

TEST_F(ComboBoxControl, TheDroppedListShowsOverItsWindowOnTheScreen) {
    HWND box = combo();
    SendMessageA(box, CB_SETCURSEL, 0, 0);
    SendMessageA(box, CB_SHOWDROPDOWN, TRUE, 0);
    HWND list = dropped_list();
    ASSERT_NE(list, nullptr);
    RECT owner{}, dropped{};
    GetWindowRect(parent, &owner);
    GetWindowRect(list, &dropped);
    const std::vector<uint32_t> screen = screen_pixels(owner);
    const int width = owner.right - owner.left;
    auto at = [&](LONG x, LONG y) { return screen[static_cast<size_t>(y - owner.top) * width + (x - owner.left)]; };
    const uint32_t highlight = GetSysColor(COLOR_HIGHLIGHT);
    const uint32_t highlight_rgb = ((highlight & 0xFF) << 16) | (highlight & 0xFF00) | ((highlight >> 16) & 0xFF);
    EXPECT_EQ(at(dropped.left, dropped.top + 5), 0x000000u);  // the list's frame
    EXPECT_EQ(at(dropped.right - 4, dropped.top + 3), highlight_rgb);  // its selected first item
    int w = 0, h = 0;
    const std::vector<uint32_t> own = window_pixels(parent, &w, &h);
    EXPECT_EQ(at(owner.right - 5, owner.bottom - 5), own[static_cast<size_t>(h - 5) * w + (w - 5)]);
}

TEST_F(ComboBoxControl, AnOwnerDrawnComboHasItsFieldAndListDrawnByTheParent) {
    std::vector<MEASUREITEMSTRUCT> measured;
    std::vector<DRAWITEMSTRUCT> drawn;
    reactions()[parent] = [&](HWND, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
        if (msg == WM_MEASUREITEM) {
            auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            measured.push_back(*m);
            m->itemHeight = 21;
            return true;
        }
        if (msg == WM_DRAWITEM)
            drawn.push_back(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return record(msg, wParam, lParam, result);
    };
    HWND box = combo(CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 54);
    ASSERT_EQ(measured.size(), 1u);
    EXPECT_EQ(measured[0].CtlType, static_cast<UINT>(ODT_COMBOBOX));
    EXPECT_EQ(measured[0].CtlID, 54u);
    EXPECT_EQ(item_height(box), 21);
    SendMessageA(box, CB_SETITEMDATA, 1, 0xC1);
    SendMessageA(box, CB_SETCURSEL, 1, 0);
    paint_window_tree(parent);
    EXPECT_EQ(text_of(box), "JPEG (*.JPG)");  // kept strings still name the selection
    ASSERT_EQ(drawn.size(), 1u);  // the field shows the selection
    EXPECT_EQ(drawn[0].itemID, 1u);
    EXPECT_EQ(drawn[0].itemData, 0xC1u);
    EXPECT_EQ(drawn[0].hwndItem, box);
    drawn.clear();
    SendMessageA(box, CB_SHOWDROPDOWN, TRUE, 0);
    paint_window_tree(dropped_list());
    ASSERT_GE(drawn.size(), 3u);  // the dropped list's visible items, for the combo
    for (size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_EQ(drawn[i].CtlType, static_cast<UINT>(ODT_COMBOBOX));
        EXPECT_EQ(drawn[i].itemID, static_cast<UINT>(i));
        EXPECT_EQ(drawn[i].hwndItem, box);
        EXPECT_EQ(drawn[i].rcItem.top, 1 + 21 * static_cast<int>(i));
    }
    EXPECT_TRUE(drawn[1].itemState & ODS_SELECTED);
}

TEST_F(ComboBoxControl, CComboBoxWrapsTheMessages) {
    CWnd frame;
    ASSERT_TRUE(frame.Attach(parent));
    CComboBox types;
    ASSERT_TRUE(types.Create(CBS_DROPDOWNLIST | CBS_HASSTRINGS | WS_VISIBLE, CRect(10, 10, 150, 90), &frame, 53));
    EXPECT_EQ(types.AddString("Gray"), 0);
    EXPECT_EQ(types.AddString("Color"), 1);
    EXPECT_EQ(types.FindStringExact(-1, "COLOR"), 1);
    types.SetCurSel(1);
    std::string text;
    types.GetLBText(1, text);
    EXPECT_EQ(text, "Color");
    types.ShowDropDown(TRUE);
    EXPECT_TRUE(types.GetDroppedState());
    CRect whole;
    types.GetDroppedControlRect(&whole);
    EXPECT_GT(whole.Height(), 30);
    types.ShowDropDown(FALSE);
    EXPECT_FALSE(types.GetDroppedState());
    EXPECT_EQ(types.GetCurSel(), 1);
    types.DestroyWindow();
    frame.Detach();
}

}  // namespace
}  // namespace ui_test
