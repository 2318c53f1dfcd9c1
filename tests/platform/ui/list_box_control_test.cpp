// List boxes: items and searches, selection by the mouse and the keys with
// the LBN_* notifications in their order, owner-drawn fixed items measured
// and drawn by the parent or CListBox, and lists that keep only item data.
#include "control_test_support.h"

#include "platform/ui/list_wrappers.h"

using namespace platform;

namespace ui_test {
namespace {

class ListBoxControl : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        reactions()[parent] = [this](HWND, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
            if (msg == WM_MEASUREITEM) {
                auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
                measured.push_back(*m);
                if (measured_height > 0)
                    m->itemHeight = static_cast<UINT>(measured_height);
                result = TRUE;
                return true;
            }
            if (msg == WM_DRAWITEM)
                drawn.push_back(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return record(msg, wParam, lParam, result);
        };
    }

    HWND list(DWORD style, int id = 41) { return control(WC_LISTBOX, style, RECT{10, 10, 130, 110}, id); }
    static void add(HWND box, std::initializer_list<const char*> texts) {
        for (const char* t : texts)
            SendMessageA(box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    }
    static std::string text(HWND box, int index) {
        char buffer[64] = {};
        SendMessageA(box, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer));
        return buffer;
    }
    int item_height(HWND box) { return static_cast<int>(SendMessageA(box, LB_GETITEMHEIGHT, 0, 0)); }
    // Clicks the middle of an item's line.
    void click_item(HWND box, int index) { click(box, 20, index * item_height(box) + item_height(box) / 2); }

    std::vector<MEASUREITEMSTRUCT> measured;
    std::vector<DRAWITEMSTRUCT> drawn;
    int measured_height = 0;
};

TEST_F(ListBoxControl, ItemsKeepTheirOrderDataAndSortedPlace) {
    HWND plain = list(0, 41);
    add(plain, {"Maria", "anna", "Zoe"});
    EXPECT_EQ(SendMessageA(plain, LB_INSERTSTRING, 1, reinterpret_cast<LPARAM>("Bert")), 1);
    EXPECT_EQ(SendMessageA(plain, LB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("Last")), 4);
    EXPECT_EQ(SendMessageA(plain, LB_GETCOUNT, 0, 0), 5);
    EXPECT_EQ(text(plain, 1), "Bert");
    EXPECT_EQ(SendMessageA(plain, LB_GETTEXTLEN, 2, 0), 4);
    EXPECT_EQ(SendMessageA(plain, LB_SETITEMDATA, 2, 0x5A17), LB_OKAY);
    EXPECT_EQ(SendMessageA(plain, LB_GETITEMDATA, 2, 0), 0x5A17);
    EXPECT_EQ(SendMessageA(plain, LB_GETTEXT, 9, reinterpret_cast<LPARAM>("")), LB_ERR);

    HWND sorted = list(LBS_SORT, 42);
    add(sorted, {"Maria", "anna", "Zoe", "bert"});
    EXPECT_EQ(text(sorted, 0), "anna");
    EXPECT_EQ(text(sorted, 1), "bert");
    EXPECT_EQ(text(sorted, 2), "Maria");
    EXPECT_EQ(text(sorted, 3), "Zoe");
}

TEST_F(ListBoxControl, SearchesIgnoreCaseAndStartAfterTheGivenItem) {
    HWND box = list(0);
    add(box, {"guest", "Admin", "administrator", "ADMIN", "operator"});
    struct Case {
        UINT msg;
        int start;
        const char* text;
        LRESULT found;
    };
    const Case cases[] = {
        {LB_FINDSTRINGEXACT, -1, "admin", 1},      {LB_FINDSTRINGEXACT, 1, "admin", 3},
        {LB_FINDSTRINGEXACT, 3, "admin", 1},       // wraps round to the top
        {LB_FINDSTRINGEXACT, -1, "adm", LB_ERR},   {LB_FINDSTRINGEXACT, -1, "OPERATOR", 4},
        {LB_FINDSTRING, -1, "adm", 1},             {LB_FINDSTRING, 1, "ADM", 2},
        {LB_FINDSTRING, -1, "x", LB_ERR},          {LB_FINDSTRINGEXACT, 40, "guest", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " after " << c.start);
        EXPECT_EQ(SendMessageA(box, c.msg, static_cast<WPARAM>(c.start), reinterpret_cast<LPARAM>(c.text)), c.found);
    }
    EXPECT_EQ(SendMessageA(box, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("op")), 4);
    EXPECT_EQ(SendMessageA(box, LB_GETCURSEL, 0, 0), 4);
}

TEST_F(ListBoxControl, DeletingMovesOrDropsTheSelection) {
    HWND box = list(0);
    add(box, {"a", "b", "c", "d"});
    SendMessageA(box, LB_SETCURSEL, 2, 0);
    EXPECT_EQ(SendMessageA(box, LB_DELETESTRING, 0, 0), 3);
    EXPECT_EQ(SendMessageA(box, LB_GETCURSEL, 0, 0), 1);  // "c" moved up
    SendMessageA(box, LB_DELETESTRING, 1, 0);
    EXPECT_EQ(SendMessageA(box, LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_EQ(SendMessageA(box, LB_DELETESTRING, 7, 0), LB_ERR);
    SendMessageA(box, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageA(box, LB_GETCOUNT, 0, 0), 0);
}

TEST_F(ListBoxControl, UserSelectionNotifiesInOrderAndTheProgramsIsSilent) {
    HWND box = list(LBS_NOTIFY);
    add(box, {"one", "two", "three", "four"});
    EXPECT_EQ(SendMessageA(box, LB_SETCURSEL, 1, 0), 1);
    EXPECT_TRUE(notices.empty());
    click_item(box, 2);
    EXPECT_EQ(SendMessageA(box, LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(codes(WM_COMMAND), (std::vector<UINT>{LBN_SETFOCUS, LBN_SELCHANGE}));
    EXPECT_EQ(of(WM_COMMAND)[1].id, 41u);
    EXPECT_EQ(of(WM_COMMAND)[1].from, box);
    notices.clear();
    click_item(box, 2);  // the second click of a double click on the same item
    EXPECT_EQ(codes(WM_COMMAND), (std::vector<UINT>{LBN_DBLCLK}));
    notices.clear();
    inject_key(VK_DOWN);
    pump();
    inject_key(VK_DOWN);  // already the last item: nothing changes
    pump();
    inject_key(VK_HOME);
    pump();
    EXPECT_EQ(SendMessageA(box, LB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(codes(WM_COMMAND), (std::vector<UINT>{LBN_SELCHANGE, LBN_SELCHANGE}));
    notices.clear();
    inject_text("t");  // typing jumps to the next item that starts with it
    pump();
    EXPECT_EQ(SendMessageA(box, LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(codes(WM_COMMAND), (std::vector<UINT>{LBN_SELCHANGE}));
}

TEST_F(ListBoxControl, WithoutNotifyOrWithNoSelectionTheListStaysQuiet) {
    HWND quiet = list(0, 43);
    add(quiet, {"one", "two"});
    click_item(quiet, 1);
    EXPECT_EQ(SendMessageA(quiet, LB_GETCURSEL, 0, 0), 1);
    EXPECT_TRUE(of(WM_COMMAND).empty());
    HWND fixed = control(WC_LISTBOX, LBS_NOTIFY | LBS_NOSEL, RECT{140, 10, 260, 110}, 44);
    add(fixed, {"one", "two"});
    click(fixed, 20, 3);
    EXPECT_EQ(SendMessageA(fixed, LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_EQ(SendMessageA(fixed, LB_SETCURSEL, 0, 0), LB_ERR);
    EXPECT_EQ(codes(WM_COMMAND), (std::vector<UINT>{LBN_SETFOCUS}));
}

TEST_F(ListBoxControl, DraggingMovesTheSelectionAndTheReleaseNotifiesOnce) {
    HWND box = list(LBS_NOTIFY);
    add(box, {"a", "b", "c", "d"});
    const int h = item_height(box);
    const POINT first = screen(box, 20, h / 2), third = screen(box, 20, 2 * h + h / 2);
    inject_left_down(first.x, first.y);
    pump();
    inject_mouse_move(third.x, third.y);
    pump();
    EXPECT_EQ(SendMessageA(box, LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(codes(WM_COMMAND), (std::vector<UINT>{LBN_SETFOCUS}));
    inject_left_up(third.x, third.y);
    pump();
    EXPECT_EQ(codes(WM_COMMAND), (std::vector<UINT>{LBN_SETFOCUS, LBN_SELCHANGE}));
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ListBoxControl, ItemGeometryFollowsTheHeightAndTheTopItem) {
    HWND box = list(0);
    add(box, {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"});
    ASSERT_EQ(SendMessageA(box, LB_SETITEMHEIGHT, 0, 17), LB_OKAY);
    RECT r{};
    ASSERT_EQ(SendMessageA(box, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r)), LB_OKAY);
    EXPECT_EQ(r.top, 34);
    EXPECT_EQ(r.bottom, 51);
    EXPECT_EQ(SendMessageA(box, LB_ITEMFROMPOINT, 0, MAKELONG(5, 40)), MAKELONG(2, 0));
    EXPECT_EQ(SendMessageA(box, LB_ITEMFROMPOINT, 0, MAKELONG(5, 99)), MAKELONG(5, 0));
    // Selecting an item below the view scrolls it in (100 px show 5 lines).
    SendMessageA(box, LB_SETCURSEL, 9, 0);
    EXPECT_EQ(SendMessageA(box, LB_GETTOPINDEX, 0, 0), 5);
    SendMessageA(box, LB_GETITEMRECT, 9, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r.top, 4 * 17);
}

TEST_F(ListBoxControl, AListWithAScrollBarKeepsItInStepWithTheTopLine) {
    HWND box = list(WS_VSCROLL);
    SendMessageA(box, LB_SETITEMHEIGHT, 0, 20);  // five lines in 100 px
    add(box, {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"});
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(box, SB_VERT, &si));
    EXPECT_EQ(si.nMax, 11);
    EXPECT_EQ(si.nPage, 5u);
    struct Case {
        WPARAM request;
        int top;
    };
    const Case cases[] = {
        {SB_LINEDOWN, 1}, {SB_PAGEDOWN, 6}, {SB_PAGEDOWN, 7}, {SB_LINEUP, 6},
        {MAKELONG(SB_THUMBTRACK, 3), 3}, {SB_BOTTOM, 7}, {SB_TOP, 0}, {SB_LINEUP, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "request " << LOWORD(c.request));
        SendMessageA(box, WM_VSCROLL, c.request, 0);
        EXPECT_EQ(SendMessageA(box, LB_GETTOPINDEX, 0, 0), c.top);
        EXPECT_EQ(GetScrollPos(box, SB_VERT), c.top);
    }
    SendMessageA(box, LB_SETCURSEL, 10, 0);
    EXPECT_EQ(GetScrollPos(box, SB_VERT), 6);
}

TEST_F(ListBoxControl, OwnerDrawnItemsAreMeasuredOnceAndDrawnWithTheirData) {
    measured_height = 19;
    HWND box = list(LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY);
    ASSERT_EQ(measured.size(), 1u);
    EXPECT_EQ(measured[0].CtlType, static_cast<UINT>(ODT_LISTBOX));
    EXPECT_EQ(measured[0].CtlID, 41u);
    EXPECT_GT(measured[0].itemHeight, 0u);  // the font's suggestion
    EXPECT_EQ(item_height(box), 19);
    add(box, {"Allow", "Deny", "Write"});
    SendMessageA(box, LB_SETITEMDATA, 1, 0xD1);
    paint_window_tree(parent);
    ASSERT_EQ(drawn.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(drawn[i].itemID, static_cast<UINT>(i));
        EXPECT_EQ(drawn[i].itemAction, static_cast<UINT>(ODA_DRAWENTIRE));
        EXPECT_EQ(drawn[i].rcItem.top, 19 * i);
        EXPECT_EQ(drawn[i].hwndItem, box);
    }
    EXPECT_EQ(drawn[1].itemData, 0xD1u);
    EXPECT_EQ(text(box, 2), "Write");
    drawn.clear();
    click_item(box, 1);
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn[0].itemID, 1u);
    EXPECT_EQ(drawn[0].itemAction, static_cast<UINT>(ODA_SELECT));
    EXPECT_TRUE(drawn[0].itemState & ODS_SELECTED);
}

TEST_F(ListBoxControl, OwnerDrawnListsWithoutStringsKeepTheCallersValue) {
    HWND box = list(LBS_OWNERDRAWFIXED);
    static const char first[] = "first line", second[] = "second line";
    SendMessageA(box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(first));
    SendMessageA(box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(second));
    EXPECT_EQ(SendMessageA(box, LB_GETITEMDATA, 1, 0), reinterpret_cast<LRESULT>(second));
    EXPECT_EQ(SendMessageA(box, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(second)), 1);
    ULONG_PTR copied = 0;
    EXPECT_EQ(SendMessageA(box, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(&copied)), static_cast<LRESULT>(sizeof copied));
    EXPECT_EQ(copied, reinterpret_cast<ULONG_PTR>(first));
    paint_window_tree(parent);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].itemData, reinterpret_cast<ULONG_PTR>(first));
}

class PermissionBox : public CListBox {
public:
    std::vector<UINT> drawn;
    void MeasureItem(LPMEASUREITEMSTRUCT item) override { item->itemHeight = 23; }
    void DrawItem(LPDRAWITEMSTRUCT item) override { drawn.push_back(item->itemID); }
};

TEST_F(ListBoxControl, CListBoxMeasuresAndDrawsItsOwnItems) {
    CWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, recording_class(), "frame", WS_POPUP | WS_VISIBLE, CRect(400, 300, 700, 500),
                               nullptr, 0));
    PermissionBox box;
    ASSERT_TRUE(box.Create(LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | WS_VISIBLE, CRect(5, 5, 200, 150), &frame, 45));
    EXPECT_EQ(box.GetItemHeight(0), 23);
    EXPECT_EQ(box.AddString("scan"), 0);
    EXPECT_EQ(box.AddString("share"), 1);
    EXPECT_EQ(box.FindStringExact(-1, "SHARE"), 1);
    std::string read;
    box.GetText(1, read);
    EXPECT_EQ(read, "share");
    paint_window_tree(frame.GetSafeHwnd());
    EXPECT_EQ(box.drawn, (std::vector<UINT>{0, 1}));
    BOOL outside = FALSE;
    EXPECT_EQ(box.ItemFromPoint(CPoint(9, 30), outside), 1u);
    EXPECT_FALSE(outside);
}

}  // namespace
}  // namespace ui_test
