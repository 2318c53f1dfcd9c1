// Report list views: columns and sub-item texts, item data and searches,
// the selection changed by the program and by a click (each change asked
// with LVN_ITEMCHANGING and told with LVN_ITEMCHANGED), NM_CLICK and
// NM_DBLCLK with the row, the selection mark, keys, and deleting rows.
#include "control_test_support.h"

#include "platform/ui/list_wrappers.h"

using namespace platform;

namespace ui_test {
namespace {

struct Change {
    UINT code;
    int item;
    UINT old_state;
    UINT new_state;
};

class ListViewControl : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        ASSERT_TRUE(frame.Attach(parent));
        reactions()[parent] = [this](HWND, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
            if (msg == WM_NOTIFY) {
                const auto* h = reinterpret_cast<const NMHDR*>(lParam);
                if (h->code == LVN_ITEMCHANGING || h->code == LVN_ITEMCHANGED) {
                    const auto* nm = reinterpret_cast<const NMLISTVIEW*>(lParam);
                    changes.push_back({h->code, nm->iItem, nm->uOldState, nm->uNewState});
                    if (h->code == LVN_ITEMCHANGING && nm->iItem == refused_item) {
                        result = TRUE;
                        return true;
                    }
                }
                if (h->code == NM_CLICK || h->code == NM_DBLCLK)
                    rows.push_back(reinterpret_cast<const NMITEMACTIVATE*>(lParam)->iItem);
            }
            return record(msg, wParam, lParam, result);
        };
    }
    void TearDown() override {
        list.DestroyWindow();
        frame.Detach();
        ControlTest::TearDown();
    }

    // Three scanners in two columns, as a chooser lists them.
    void make_list(DWORD style = LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS) {
        ASSERT_TRUE(list.Create(style | WS_VISIBLE, CRect(10, 10, 250, 170), &frame, 61));
        list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_TWOCLICKACTIVATE);
        EXPECT_EQ(list.InsertColumn(0, "", LVCFMT_LEFT, 32), 0);
        EXPECT_EQ(list.InsertColumn(1, "Device", LVCFMT_LEFT, 200), 1);
        for (int i = 0; i < 3; ++i) {
            const char* names[] = {"Lumora 510", "Lumora 800", "Net scanner"};
            EXPECT_EQ(list.InsertItem(i, names[i], 0), i);
            list.SetItemText(i, 1, names[i]);
            list.SetItemData(i, static_cast<ULONG_PTR>(100 + i));
        }
        changes.clear();
        notices.clear();
    }
    // The middle of a row in the list's client area.
    POINT row_point(int row, int x = 100) {
        CRect r;
        EXPECT_TRUE(list.GetItemRect(row, &r, LVIR_BOUNDS));
        return POINT{x, (r.top + r.bottom) / 2};
    }
    void click_row(int row) {
        const POINT p = row_point(row);
        click(list.GetSafeHwnd(), p.x, p.y);
    }
    std::vector<UINT> notify_codes() const {
        std::vector<UINT> out;
        for (UINT c : codes(WM_NOTIFY))
            if (c != NM_SETFOCUS && c != NM_KILLFOCUS)
                out.push_back(c);
        return out;
    }

    CWnd frame;
    CListCtrl list;
    std::vector<Change> changes;
    std::vector<int> rows;
    int refused_item = -1;
};

TEST_F(ListViewControl, ColumnsTextsAndDataAreKeptPerRow) {
    make_list();
    EXPECT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(list.GetItemText(1, 0), "Lumora 800");
    EXPECT_EQ(list.GetItemText(2, 1), "Net scanner");
    EXPECT_EQ(list.GetItemText(2, 5), "");
    EXPECT_EQ(list.GetItemData(2), 102u);
    char capped[6];
    EXPECT_EQ(list.GetItemText(0, 1, capped, sizeof capped), 5);
    EXPECT_STREQ(capped, "Lumor");
    EXPECT_EQ(list.GetColumnWidth(1), 200);
    char heading[16];
    LVCOLUMNA column{LVCF_TEXT | LVCF_WIDTH, 0, 0, heading, sizeof heading, 0};
    ASSERT_TRUE(list.GetColumn(1, &column));
    EXPECT_STREQ(heading, "Device");
    // A column inserted before column 1 moves the sub-item texts right.
    list.InsertColumn(1, "Status", LVCFMT_LEFT, 50);
    EXPECT_EQ(list.GetItemText(2, 2), "Net scanner");
    EXPECT_EQ(list.GetItemText(2, 1), "");
    EXPECT_EQ(list.GetItemText(2, 0), "Net scanner");
}

TEST_F(ListViewControl, FindItemMatchesWholeTextsIgnoringCaseOrData) {
    make_list();
    struct Case {
        UINT flags;
        const char* text;
        LPARAM data;
        int start;
        int found;
    };
    const Case cases[] = {
        {LVFI_STRING, "lumora 800", 0, -1, 1},        {LVFI_STRING, "Lumora", 0, -1, -1},
        {LVFI_PARTIAL | LVFI_STRING, "lumora", 0, 0, 1}, {LVFI_STRING, "LUMORA 510", 0, 0, -1},
        {LVFI_STRING | LVFI_WRAP, "LUMORA 510", 0, 0, 0}, {LVFI_PARAM, nullptr, 102, -1, 2},
        {LVFI_PARAM, nullptr, 7, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.text ? c.text : "data") << " after " << c.start);
        LVFINDINFOA info{c.flags, c.text, c.data, POINT{0, 0}, 0};
        EXPECT_EQ(list.FindItem(&info, c.start), c.found);
    }
}

TEST_F(ListViewControl, AProgramSelectionAsksAndTellsTheParent) {
    make_list();
    EXPECT_EQ(list.GetSelectionMark(), -1);
    ASSERT_TRUE(list.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED));
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[1].code, static_cast<UINT>(LVN_ITEMCHANGED));
    EXPECT_EQ(changes[1].item, 1);
    EXPECT_EQ(changes[1].old_state, 0u);
    EXPECT_EQ(changes[1].new_state, static_cast<UINT>(LVIS_SELECTED | LVIS_FOCUSED));
    EXPECT_EQ(list.GetSelectionMark(), 1);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 1);
    changes.clear();
    // A single-selection list first takes the selection and focus from the
    // row that had them.
    list.SetItemState(2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ASSERT_EQ(changes.size(), 4u);
    EXPECT_EQ(changes[1].item, 1);
    EXPECT_EQ(changes[1].new_state, 0u);
    EXPECT_EQ(changes[3].item, 2);
    EXPECT_EQ(list.GetItemState(1, LVIS_SELECTED), 0u);
    EXPECT_EQ(list.GetSelectedCount(), 1u);
    changes.clear();
    list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);  // no change: nothing is said
    EXPECT_TRUE(changes.empty());
    refused_item = 0;
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(list.GetItemState(0, LVIS_SELECTED), 0u);
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back().code, static_cast<UINT>(LVN_ITEMCHANGING));  // refused: no ITEMCHANGED for row 0
}

TEST_F(ListViewControl, AClickSelectsTheRowThenReportsItOnRelease) {
    make_list();
    click_row(2);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 2);
    EXPECT_EQ(list.GetSelectionMark(), 2);
    EXPECT_EQ(notify_codes(), (std::vector<UINT>{LVN_ITEMCHANGING, LVN_ITEMCHANGED, NM_CLICK}));
    EXPECT_EQ(rows, (std::vector<int>{2}));
    notices.clear();
    rows.clear();
    click_row(2);  // the second press of a double click
    EXPECT_EQ(notify_codes(), (std::vector<UINT>{NM_DBLCLK, LVN_ITEMACTIVATE}));
    EXPECT_EQ(rows, (std::vector<int>{2}));
    notices.clear();
    rows.clear();
    // Below the last row: no row, and the selection goes.
    click(list.GetSafeHwnd(), 100, 150);
    EXPECT_EQ(rows, (std::vector<int>{-1}));
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), -1);
    EXPECT_EQ(notify_codes(), (std::vector<UINT>{LVN_ITEMCHANGING, LVN_ITEMCHANGED, NM_CLICK}));
}

TEST_F(ListViewControl, HitTestsAndTheHeaderRow) {
    make_list();
    const POINT on_row = row_point(1, 1);
    LVHITTESTINFO info{};
    info.pt = on_row;
    EXPECT_EQ(list.HitTest(&info), 1);
    EXPECT_EQ(info.flags, static_cast<UINT>(LVHT_ONITEMICON));  // the image's place, left of the label
    UINT flags = 0;
    EXPECT_EQ(list.HitTest(CPoint(120, on_row.y), &flags), 1);
    EXPECT_EQ(flags, static_cast<UINT>(LVHT_ONITEMLABEL));
    EXPECT_EQ(list.HitTest(CPoint(120, 2), &flags), -1);
    EXPECT_EQ(flags, static_cast<UINT>(LVHT_ABOVE));
    click(list.GetSafeHwnd(), 60, 3);  // on the header of column 1
    EXPECT_EQ(notify_codes(), (std::vector<UINT>{LVN_COLUMNCLICK}));
}

TEST_F(ListViewControl, ArrowKeysMoveTheSelectionAndReturnIsReported) {
    make_list();
    click_row(0);
    notices.clear();
    changes.clear();
    inject_key(VK_DOWN);
    pump();
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED | LVNI_FOCUSED), 1);
    EXPECT_EQ(list.GetSelectionMark(), 1);
    inject_key(VK_END);
    pump();
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 2);
    inject_key(VK_RETURN);
    pump();
    const std::vector<UINT> got = notify_codes();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back(), static_cast<UINT>(NM_RETURN));
}

TEST_F(ListViewControl, DeletingRowsTellsTheParentAndMovesTheMark) {
    make_list();
    list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(list.GetSelectionMark(), 2);
    notices.clear();
    ASSERT_TRUE(list.DeleteItem(0));
    EXPECT_EQ(list.GetSelectionMark(), 1);
    EXPECT_EQ(list.GetItemText(0, 0), "Lumora 800");
    EXPECT_EQ(notify_codes(), (std::vector<UINT>{LVN_DELETEITEM}));
    notices.clear();
    ASSERT_TRUE(list.DeleteAllItems());
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_EQ(list.GetSelectionMark(), -1);
    // The parent answered 0 to LVN_DELETEALLITEMS, so it hears of each row.
    EXPECT_EQ(notify_codes(), (std::vector<UINT>{LVN_DELETEALLITEMS, LVN_DELETEITEM, LVN_DELETEITEM}));
}

TEST_F(ListViewControl, RowsBeyondThePageBringTheScrollBar) {
    make_list();
    EXPECT_FALSE(GetWindowLongPtrA(list.GetSafeHwnd(), GWL_STYLE) & WS_VSCROLL);
    const int page = list.GetCountPerPage();
    for (int i = 3; i < page + 4; ++i)
        list.InsertItem(i, "more");
    EXPECT_TRUE(GetWindowLongPtrA(list.GetSafeHwnd(), GWL_STYLE) & WS_VSCROLL);
    SendMessageA(list.GetSafeHwnd(), WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(list.GetTopIndex(), 4);  // the last page stays full
    EXPECT_EQ(GetScrollPos(list.GetSafeHwnd(), SB_VERT), 4);
    SendMessageA(list.GetSafeHwnd(), WM_VSCROLL, MAKELONG(SB_THUMBTRACK, 2), 0);
    EXPECT_EQ(list.GetTopIndex(), 2);
    EXPECT_TRUE(list.EnsureVisible(0, FALSE));
    EXPECT_EQ(GetScrollPos(list.GetSafeHwnd(), SB_VERT), 0);
    ASSERT_TRUE(list.DeleteAllItems());
    EXPECT_FALSE(GetWindowLongPtrA(list.GetSafeHwnd(), GWL_STYLE) & WS_VSCROLL);
}

TEST_F(ListViewControl, RowsTakeTheImageListsHeight) {
    make_list();
    CRect before;
    list.GetItemRect(1, &before, LVIR_BOUNDS);
    CImageList images;
    ASSERT_TRUE(images.Create(32, 32, ILC_COLOR24 | ILC_MASK, 1, 1));
    EXPECT_EQ(list.SetImageList(&images, LVSIL_SMALL), nullptr);
    EXPECT_EQ(list.GetImageList(LVSIL_SMALL), images.GetSafeHandle());
    CRect after, icon, label;
    list.GetItemRect(1, &after, LVIR_BOUNDS);
    list.GetItemRect(1, &icon, LVIR_ICON);
    list.GetItemRect(1, &label, LVIR_LABEL);
    EXPECT_EQ(after.Height(), 33);
    EXPECT_GT(after.top, before.top);
    EXPECT_EQ(icon.Width(), 34);
    EXPECT_EQ(label.left, icon.right);
    list.SetImageList(nullptr, LVSIL_SMALL);  // the list stays the test's
}

}  // namespace
}  // namespace ui_test
