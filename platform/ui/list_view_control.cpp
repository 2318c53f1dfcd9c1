// The list view in report form: columns under a header row, items with
// sub-item texts, an image from the small image list and item data, single
// selection with a focus item and a selection mark. Every change of an
// item's state, by the program or the user, is asked with LVN_ITEMCHANGING
// and told with LVN_ITEMCHANGED; a click sends NM_CLICK with the row on the
// button's release, a double click NM_DBLCLK and LVN_ITEMACTIVATE.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/control_state.h"
#include "platform/ui/input.h"
#include "platform/ui/list_box_state.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/list_view_state.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/paint.h"
#include "platform/ui/ui_state.h"
#include "platform/ui/window.h"

namespace platform::ui_detail {

namespace {

// Runs the list view's window procedure: list_view_proc unpacks each message and passes the larger
// ones to the helpers above it, which work on the ListViewState that list_views() keeps for the
// window. Item states are written in change_state, and scrolling goes through set_top, which also
// refreshes the scroll bar. Notifications go out through SendMessageA and run the parent's handler
// before returning, so the handler can edit the rows or destroy the window midway. That is why
// change_state, delete_item and delete_all look at the window again after asking. The state lasts
// until WM_NCDESTROY, after WM_DESTROY has dealt with the image lists.
constexpr UINT kKeptStates = LVIS_FOCUSED | LVIS_SELECTED;

int count_of(HWND hwnd) {
    return static_cast<int>(list_views().of(hwnd).rows.size());
}

// Also serves as the test for -1, the "no row" value, and is repeated after notifications because
// a handler may have removed rows.
bool valid(HWND hwnd, int index) {
    return index >= 0 && index < count_of(hwnd);
}

// Asks the parent, then changes the state and tells it; false when the
// parent refused or nothing changed.
bool change_state(HWND hwnd, int index, UINT state, UINT mask) {
    // An index out of range is ignored, so callers can pass one that a handler has just made
    // stale.
    if (!valid(hwnd, index))
        return false;
    // A copy, not a reference: the handler of LVN_ITEMCHANGING may insert or delete rows, which
    // would leave a reference dangling while the old state and data are still needed.
    const ListViewRow before = list_views().of(hwnd).rows[static_cast<size_t>(index)];
    // Bits outside mask keep their value, and bits outside kKeptStates are dropped. A focused row
    // (1) asked for state 2 with mask 2 becomes (1 & ~2) | 2 = 3, focused and selected; state 0
    // with mask 2 then takes it back to 1.
    const UINT wanted = (before.state & ~mask) | (state & mask & kKeptStates);
    // Without this test a repeated request, such as a click on the row already selected, would
    // send the parent a pair of notifications for no change.
    if (wanted == before.state)
        return false;
    HWND parent = GetParent(hwnd);
    NMLISTVIEW nm{};
    nm.hdr = NMHDR{hwnd, static_cast<UINT_PTR>(GetDlgCtrlID(hwnd)), LVN_ITEMCHANGING};
    nm.iItem = index;
    nm.uNewState = wanted;
    nm.uOldState = before.state;
    nm.uChanged = LVIF_STATE;
    nm.lParam = before.data;
    // A non-zero answer to LVN_ITEMCHANGING is a veto and leaves the row as it was. A list without
    // a parent has nobody to ask and goes straight on.
    if (parent != nullptr && SendMessageA(parent, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm)) != 0)
        return false;
    if (!IsWindow(hwnd) || !valid(hwnd, index))
        return false;
    // The state is looked up only now, after the parent's handler has returned and the row is
    // known to exist still.
    ListViewState& s = list_views().of(hwnd);
    s.rows[static_cast<size_t>(index)].state = wanted;
    // The first selection sets the mark if there is none. Later selections leave it here; press
    // and key_down move it themselves.
    if ((wanted & LVIS_SELECTED) && s.selection_mark < 0)
        s.selection_mark = index;
    const RECT r = row_bounds(hwnd, index);
    InvalidateRect(hwnd, &r, TRUE);
    // The same record is sent again with a new code, so the parent sees identical old and new
    // states in the question and in the report.
    nm.hdr.code = LVN_ITEMCHANGED;
    if (parent != nullptr)
        SendMessageA(parent, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
    return true;
}

// One item's state; a single-selection list first clears the selection
// (and a new focus item the old focus) of every other item.
void set_state(HWND hwnd, int index, UINT state, UINT mask) {
    const bool single = (style_bits(hwnd) & LVS_SINGLESEL) != 0;
    // The bits that one row at most should hold after this call. Setting focus and selection
    // together (3) gives 3 with LVS_SINGLESEL and 1 without it, because focus is exclusive in
    // either case. Clearing bits gives 0 and touches no other row.
    const UINT exclusive = (single ? (state & mask & LVIS_SELECTED) : 0) | (state & mask & LVIS_FOCUSED);
    if (exclusive != 0) {
        // The other rows are cleared before the target is set, so the parent hears of the
        // deselection first. The count and the state are read afresh on each turn because each
        // change_state call may run a handler that alters the rows.
        for (int i = 0; i < count_of(hwnd); ++i)
            if (i != index && (list_views().of(hwnd).rows[static_cast<size_t>(i)].state & exclusive))
                change_state(hwnd, i, 0, exclusive);
    }
    change_state(hwnd, index, state, mask);
}

// LVM_SETITEMSTATE with index -1 changes every item.
void set_state_request(HWND hwnd, int index, const LVITEMA* item) {
    if (item == nullptr)
        return;
    if (index != -1) {
        set_state(hwnd, index, item->state, item->stateMask);
        return;
    }
    for (int i = 0; i < count_of(hwnd); ++i)
        change_state(hwnd, i, item->state, item->stateMask);
}

// The vertical bar follows the rows and the top row; it shows itself when
// the rows outgrow the page, unless the list has LVS_NOSCROLL.
void update_scroll_bar(HWND hwnd) {
    if (style_bits(hwnd) & LVS_NOSCROLL)
        return;
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    // The range is inclusive, so it ends at the last row's index. With 10 rows and a page of 4,
    // nMax is 9 and the furthest position is 9 - 4 + 1 = 6, the same limit set_top applies. An
    // empty list gives 0 rather than -1.
    si.nMax = std::max(0, count_of(hwnd) - 1);
    si.nPage = static_cast<UINT>(rows_per_page(hwnd));
    si.nPos = list_views().of(hwnd).top;
    SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
}

// The top row, kept so that the last page stays full.
void set_top(HWND hwnd, int top) {
    ListViewState& s = list_views().of(hwnd);
    // The inner min keeps the last page full and the outer max wins when the rows don't fill a
    // page. With a page of 4, asking for top 8 of 10 rows gives 6, and asking for top 2 of 3 rows
    // gives min(2, -1), raised to 0.
    top = std::max(0, std::min(top, static_cast<int>(s.rows.size()) - rows_per_page(hwnd)));
    if (top != s.top) {
        s.top = top;
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    // Done even when the top stays put, because delete_item calls this after the row count has
    // changed and the bar's range must follow.
    update_scroll_bar(hwnd);
}

// Scrolls by the least amount that shows the row, and not at all if it is already on the page.
// With top 2 and a page of 4, rows 2 to 5 show: row 7 sets top to 7 - 4 + 1 = 4, while row 1 sets
// top to 1.
void ensure_visible(HWND hwnd, int index) {
    const int top = list_views().of(hwnd).top;
    const int page = rows_per_page(hwnd);
    if (index < top)
        set_top(hwnd, index);
    else if (index >= top + page)
        set_top(hwnd, index - page + 1);
}

// scrolled_top only works out the line asked for; set_top then limits it to the valid range.
void scroll(HWND hwnd, WPARAM request) {
    set_top(hwnd, scrolled_top(request, list_views().of(hwnd).top, rows_per_page(hwnd), count_of(hwnd)));
}

// The row and column under a client point.
LVHITTESTINFO hit_test(HWND hwnd, POINT p) {
    LVHITTESTINFO info{};
    info.pt = p;
    info.iItem = -1;
    info.iSubItem = 0;
    info.flags = LVHT_NOWHERE;
    const ListViewState& s = list_views().of(hwnd);
    const int header = header_height(hwnd);
    if (p.y < header) {
        info.flags = LVHT_ABOVE;
        return info;
    }
    // With a header of 20, rows of 16 and top 3, a point at y 55 gives 3 + 35 / 16 = row 5.
    const int index = s.top + (p.y - header) / row_height(hwnd);
    if (index >= static_cast<int>(s.rows.size())) {
        info.flags = LVHT_BELOW;
        return info;
    }
    const bool full_row = (s.extended & LVS_EX_FULLROWSELECT) != 0;
    const int width = total_width(s);
    const RECT label = item_part(hwnd, index, LVIR_LABEL);
    // Without LVS_EX_FULLROWSELECT a row reacts only up to the right edge of its label, so a click
    // on a later column counts as a miss. With it, the row reacts across the width of all columns.
    if (p.x < 0 || p.x >= (full_row ? width : label.right))
        return info;
    info.iItem = index;
    info.flags = p.x < label.left ? LVHT_ONITEMICON : LVHT_ONITEMLABEL;
    // Scanned from the right, so the first column whose left edge is at or before the point is the
    // one that holds it. With left edges 0, 100 and 150, x 120 skips column 2 and stops at column
    // 1.
    for (int c = static_cast<int>(s.columns.size()) - 1; c >= 0; --c) {
        if (p.x >= column_left(s, c)) {
            info.iSubItem = c;
            break;
        }
    }
    return info;
}

// A miss is sent too, with iItem -1, so the parent can tell a click on empty space from a click on
// a row.
void send_activate(HWND hwnd, UINT code, const LVHITTESTINFO& hit) {
    HWND parent = GetParent(hwnd);
    if (parent == nullptr)
        return;
    NMITEMACTIVATE nm{};
    nm.hdr = NMHDR{hwnd, static_cast<UINT_PTR>(GetDlgCtrlID(hwnd)), code};
    nm.iItem = hit.iItem;
    nm.iSubItem = hit.iSubItem;
    nm.ptAction = hit.pt;
    // lParam stays 0 when there is no such row, either because the click missed or because an
    // earlier notification's handler removed it.
    if (valid(hwnd, hit.iItem))
        nm.lParam = list_views().of(hwnd).rows[static_cast<size_t>(hit.iItem)].data;
    SendMessageA(parent, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

// The casts to short keep the sign: a coordinate left of or above the client area arrives as, say,
// 0xFFFF and must become -1, not 65535.
POINT point_of(LPARAM lParam) {
    return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

void column_click(HWND hwnd, POINT p) {
    const ListViewState& s = list_views().of(hwnd);
    for (int c = 0; c < static_cast<int>(s.columns.size()); ++c) {
        const int left = column_left(s, c);
        // The right edge is exclusive, so neighbouring columns don't both match and a column of
        // width 0 cannot be hit. A click beyond the last column sends nothing.
        if (p.x < left || p.x >= left + s.columns[static_cast<size_t>(c)].width)
            continue;
        NMLISTVIEW nm{};
        nm.hdr = NMHDR{hwnd, static_cast<UINT_PTR>(GetDlgCtrlID(hwnd)), LVN_COLUMNCLICK};
        nm.iItem = -1;
        nm.iSubItem = c;
        nm.ptAction = p;
        if (HWND parent = GetParent(hwnd))
            SendMessageA(parent, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
        return;
    }
}

// Shared by single and double clicks. Focus is taken first, then a press in the header is reported
// as a column click and goes no further, leaving the selection alone.
void press(HWND hwnd, LPARAM lParam) {
    if (GetFocus() != hwnd)
        SetFocus(hwnd);
    const POINT p = point_of(lParam);
    if (p.y < header_height(hwnd)) {
        column_click(hwnd, p);
        return;
    }
    const LVHITTESTINFO hit = hit_test(hwnd, p);
    // Set for a press below the header, on a row or not; WM_LBUTTONUP sends NM_CLICK only if it
    // finds this flag, so a header click ends without one.
    list_views().of(hwnd).pressed = true;
    if (hit.iItem < 0) {
        // A press on no row clears the selection of a single-selection list.
        for (int i = 0; i < count_of(hwnd); ++i)
            change_state(hwnd, i, 0, LVIS_SELECTED);
        return;
    }
    set_state(hwnd, hit.iItem, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // The mark follows the click even when another row held it; change_state sets it only when it
    // was unset.
    list_views().of(hwnd).selection_mark = hit.iItem;
    ensure_visible(hwnd, hit.iItem);
}

void key_down(HWND hwnd, WPARAM vk) {
    // With no focused row this stays -1, so VK_DOWN leads to row 0 and VK_UP is limited to row 0
    // as well.
    int focus = -1;
    const ListViewState& s = list_views().of(hwnd);
    for (int i = 0; i < static_cast<int>(s.rows.size()); ++i)
        if (s.rows[static_cast<size_t>(i)].state & LVIS_FOCUSED)
            focus = i;
    const int count = static_cast<int>(s.rows.size());
    if (count == 0)
        return;
    const int page = rows_per_page(hwnd);
    int target = -1;
    switch (vk) {
    case VK_UP: target = std::max(0, focus - 1); break;
    case VK_DOWN: target = std::min(count - 1, focus + 1); break;
    // Paging moves by one row less than a page, keeping one row of overlap: with a page of 4,
    // focus 6 goes up to 3 or down to 9. VK_NEXT counts from row 0 when nothing has the focus.
    case VK_PRIOR: target = std::max(0, focus - page + 1); break;
    case VK_NEXT: target = std::min(count - 1, std::max(focus, 0) + page - 1); break;
    case VK_HOME: target = 0; break;
    case VK_END: target = count - 1; break;
    case VK_RETURN: {
        NMHDR header{hwnd, static_cast<UINT_PTR>(GetDlgCtrlID(hwnd)), NM_RETURN};
        if (HWND parent = GetParent(hwnd))
            SendMessageA(parent, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
        return;
    }
    // Other keys must leave here, because target is still -1.
    default: return;
    }
    set_state(hwnd, target, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    list_views().of(hwnd).selection_mark = target;
    ensure_visible(hwnd, target);
}

// A caller may ask for text without giving a buffer; the request is then skipped instead of
// writing through null or into a size of zero.
void copy_out(const std::string& text, LPSTR buffer, int size) {
    if (buffer != nullptr && size > 0)
        copy_text(text, buffer, size);
}

// Takes only the fields named in the mask and leaves the rest of the row alone, which lets
// insert_item and set_item share it. State is left out because it has to go through set_state,
// where the parent is asked.
void fill_row(ListViewRow& row, const LVITEMA* item) {
    if ((item->mask & LVIF_TEXT) && item->pszText != nullptr) {
        if (row.texts.empty())
            row.texts.resize(1);
        row.texts[0] = item->pszText;
    }
    if (item->mask & LVIF_IMAGE)
        row.image = item->iImage;
    if (item->mask & LVIF_PARAM)
        row.data = item->lParam;
}

void notify_item(HWND hwnd, UINT code, int index, LPARAM data) {
    HWND parent = GetParent(hwnd);
    if (parent == nullptr)
        return;
    NMLISTVIEW nm{};
    nm.hdr = NMHDR{hwnd, static_cast<UINT_PTR>(GetDlgCtrlID(hwnd)), code};
    nm.iItem = index;
    nm.lParam = data;
    SendMessageA(parent, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

// Returns the index the row really got, which can differ from the one asked for, or -1. Only the
// item itself can be inserted; sub-item texts are added later through set_item.
LRESULT insert_item(HWND hwnd, const LVITEMA* item) {
    if (item == nullptr || item->iSubItem != 0)
        return -1;
    ListViewRow row;
    fill_row(row, item);
    ListViewState& s = list_views().of(hwnd);
    const int count = static_cast<int>(s.rows.size());
    // An index past the end appends and a negative one goes to the front.
    int at = std::clamp(item->iItem, 0, count);
    if ((style_bits(hwnd) & LVS_SORTASCENDING) && !row.texts.empty()) {
        at = 0;
        // A sorted list ignores the requested index and walks past every text that is less or
        // equal, so equal texts keep their order of insertion. Adding "pear" to "Apple", "Pear",
        // "Plum" gives index 2. This relies on the rows already being in order.
        while (at < count && compare_ignoring_case(row_text(s.rows[static_cast<size_t>(at)], 0), row.texts[0]) <= 0)
            ++at;
    }
    s.rows.insert(s.rows.begin() + at, row);
    // The mark must stay on the same row: with the mark at 2, an insertion at 2 moves it to 3. A
    // mark of -1 is below any position and stays unset.
    if (s.selection_mark >= at)
        ++s.selection_mark;
    InvalidateRect(hwnd, nullptr, TRUE);
    update_scroll_bar(hwnd);
    notify_item(hwnd, LVN_INSERTITEM, at, row.data);
    // The initial state is applied after the row exists and LVN_INSERTITEM has been sent, so it is
    // asked and told like any other change and a single-selection list drops its old selection.
    if ((item->mask & LVIF_STATE) && (item->state & item->stateMask & kKeptStates))
        set_state(hwnd, at, item->state, item->stateMask);
    return at;
}

LRESULT delete_item(HWND hwnd, int index) {
    if (!valid(hwnd, index))
        return FALSE;
    // Sent while the row is still there, so the parent can read the item and release whatever its
    // data refers to.
    notify_item(hwnd, LVN_DELETEITEM, index, list_views().of(hwnd).rows[static_cast<size_t>(index)].data);
    if (!IsWindow(hwnd) || !valid(hwnd, index))
        return FALSE;
    ListViewState& s = list_views().of(hwnd);
    s.rows.erase(s.rows.begin() + index);
    // Deleting the marked row unsets the mark; deleting one above it moves the mark up. With the
    // mark at 4, removing row 1 leaves it at 3, on the same item.
    if (s.selection_mark == index)
        s.selection_mark = -1;
    else if (s.selection_mark > index)
        --s.selection_mark;
    InvalidateRect(hwnd, nullptr, TRUE);
    // Passes the current top again to have it limited to the shorter list: with a page of 4 and
    // top 6, going from 10 rows to 9 brings the top back to 5. It also updates the bar.
    set_top(hwnd, s.top);
    return TRUE;
}

// LVN_DELETEALLITEMS first; a parent that answers FALSE then hears of each item.
LRESULT delete_all(HWND hwnd) {
    HWND parent = GetParent(hwnd);
    NMLISTVIEW nm{};
    nm.hdr = NMHDR{hwnd, static_cast<UINT_PTR>(GetDlgCtrlID(hwnd)), LVN_DELETEALLITEMS};
    nm.iItem = -1;
    // A non-zero answer, or no parent, means that no LVN_DELETEITEM is sent and the rows are
    // dropped in one go below.
    const bool quiet =
        parent == nullptr || SendMessageA(parent, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm)) != 0;
    if (!IsWindow(hwnd))
        return FALSE;
    if (!quiet) {
        // Deletes from the front so each notification carries index 0 with that row's own data. A
        // failed deletion, as when a handler destroyed the window, ends the loop before the state
        // is touched again.
        while (count_of(hwnd) > 0)
            if (!delete_item(hwnd, 0))
                return FALSE;
    }
    ListViewState& s = list_views().of(hwnd);
    s.rows.clear();
    s.selection_mark = -1;
    s.top = 0;
    InvalidateRect(hwnd, nullptr, TRUE);
    update_scroll_bar(hwnd);
    return TRUE;
}

// Fills only the fields named in the mask. The state is cut down to stateMask, so a caller asking
// for LVIS_SELECTED gets 0 or 2 whether or not the row has the focus.
LRESULT get_item(HWND hwnd, LVITEMA* item) {
    if (item == nullptr || !valid(hwnd, item->iItem))
        return FALSE;
    const ListViewRow& row = list_views().of(hwnd).rows[static_cast<size_t>(item->iItem)];
    if (item->mask & LVIF_TEXT)
        copy_out(row_text(row, item->iSubItem), item->pszText, item->cchTextMax);
    if (item->mask & LVIF_IMAGE)
        item->iImage = row.image;
    if (item->mask & LVIF_PARAM)
        item->lParam = row.data;
    if (item->mask & LVIF_STATE)
        item->state = row.state & item->stateMask;
    return TRUE;
}

LRESULT set_item(HWND hwnd, const LVITEMA* item) {
    if (item == nullptr || !valid(hwnd, item->iItem))
        return FALSE;
    ListViewState& s = list_views().of(hwnd);
    ListViewRow& row = s.rows[static_cast<size_t>(item->iItem)];
    if (item->iSubItem > 0) {
        if (!(item->mask & LVIF_TEXT) || item->pszText == nullptr)
            return FALSE;
        // Texts are stored only as far as they have been set. Setting sub-item 3 on a row with one
        // text grows it to four, with sub-items 1 and 2 empty.
        if (row.texts.size() <= static_cast<size_t>(item->iSubItem))
            row.texts.resize(static_cast<size_t>(item->iSubItem) + 1);
        row.texts[static_cast<size_t>(item->iSubItem)] = item->pszText;
    } else {
        fill_row(row, item);
    }
    const RECT r = row_bounds(hwnd, item->iItem);
    InvalidateRect(hwnd, &r, TRUE);
    // State comes last because it notifies the parent, whose handler may move the rows that the
    // row reference above points into.
    if (item->mask & LVIF_STATE)
        set_state(hwnd, item->iItem, item->state, item->stateMask);
    return TRUE;
}

// The search begins after start, so -1 covers the whole list and passing the last hit finds the
// next one. LVFI_PARAM compares item data and takes precedence over the text flags; the text
// compared is that of the item, not of its sub-items.
LRESULT find_item(HWND hwnd, int start, const LVFINDINFOA* info) {
    if (info == nullptr)
        return -1;
    const ListViewState& s = list_views().of(hwnd);
    const int count = static_cast<int>(s.rows.size());
    const std::string wanted = info->psz != nullptr ? info->psz : "";
    const int first = std::max(start + 1, 0);
    // Wrapping visits every row once, the start row last: with 5 rows and start 2 the order is 3,
    // 4, 0, 1, 2. Without it only rows 3 and 4 are tried, and a start at or past the last row
    // leaves nothing to try.
    const int span = (info->flags & LVFI_WRAP) ? count : count - first;
    for (int n = 0; n < span; ++n) {
        const int i = (first + n) % std::max(count, 1);
        const ListViewRow& row = s.rows[static_cast<size_t>(i)];
        if (info->flags & LVFI_PARAM) {
            if (row.data == info->lParam)
                return i;
            continue;
        }
        if (!(info->flags & (LVFI_STRING | LVFI_PARTIAL)))
            continue;
        const std::string text = row_text(row, 0);
        const bool partial = (info->flags & LVFI_PARTIAL) != 0;
        // A text shorter than the wanted one cannot begin with it. Otherwise only the leading part
        // is compared: "app" finds "Apple" with LVFI_PARTIAL but not without it.
        if (partial && text.size() < wanted.size())
            continue;
        if (equal_ignoring_case(partial ? text.substr(0, wanted.size()) : text, wanted.c_str()))
            return i;
    }
    return -1;
}

LRESULT next_item(HWND hwnd, int start, UINT flags) {
    const ListViewState& s = list_views().of(hwnd);
    const UINT wanted = flags & (LVNI_SELECTED | LVNI_FOCUSED);
    // A row must have all the wanted bits. With LVNI_ALL no bits are wanted, the test is 0 == 0
    // and the next row is returned whatever its state.
    for (int i = std::max(start + 1, 0); i < static_cast<int>(s.rows.size()); ++i)
        if ((s.rows[static_cast<size_t>(i)].state & wanted) == wanted)
            return i;
    return -1;
}

// Used for both new and existing columns: fields outside the mask keep their values. A negative
// width is stored as 0, so the sums of widths behind the column positions don't run backwards.
void fill_column(ListViewColumn& c, const LVCOLUMNA* column) {
    if ((column->mask & LVCF_TEXT) && column->pszText != nullptr)
        c.text = column->pszText;
    if (column->mask & LVCF_WIDTH)
        c.width = std::max(0, column->cx);
    if (column->mask & LVCF_FMT)
        c.format = column->fmt & 3;
}

// Returns the position used after limiting it to the existing columns. Inserting at 1 turns a
// row's texts A, B, C into A, empty, B, C; rows with no text at that position need no shift.
LRESULT insert_column(HWND hwnd, int at, const LVCOLUMNA* column) {
    if (column == nullptr)
        return -1;
    ListViewColumn c;
    fill_column(c, column);
    ListViewState& s = list_views().of(hwnd);
    at = std::clamp(at, 0, static_cast<int>(s.columns.size()));
    s.columns.insert(s.columns.begin() + at, c);
    // Sub-item texts move with their column; column 0 stays the item text.
    if (at > 0)
        for (ListViewRow& row : s.rows)
            if (row.texts.size() > static_cast<size_t>(at))
                row.texts.insert(row.texts.begin() + at, std::string());
    InvalidateRect(hwnd, nullptr, TRUE);
    return at;
}

LRESULT get_column(HWND hwnd, int index, LVCOLUMNA* column) {
    const ListViewState& s = list_views().of(hwnd);
    if (column == nullptr || index < 0 || index >= static_cast<int>(s.columns.size()))
        return FALSE;
    const ListViewColumn& c = s.columns[static_cast<size_t>(index)];
    if (column->mask & LVCF_TEXT)
        copy_out(c.text, column->pszText, column->cchTextMax);
    if (column->mask & LVCF_WIDTH)
        column->cx = c.width;
    if (column->mask & LVCF_FMT)
        column->fmt = c.format;
    if (column->mask & LVCF_SUBITEM)
        column->iSubItem = index;
    return TRUE;
}

// Leaves the rows as they are, since only the heading, width or alignment changes.
// LVM_SETCOLUMNWIDTH comes through here too, with a record that names just the width.
LRESULT set_column(HWND hwnd, int index, const LVCOLUMNA* column) {
    ListViewState& s = list_views().of(hwnd);
    if (column == nullptr || index < 0 || index >= static_cast<int>(s.columns.size()))
        return FALSE;
    fill_column(s.columns[static_cast<size_t>(index)], column);
    InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

// rect is both input and output: on entry its left field holds the LVIR_ code of the part wanted,
// and item_part reads it before the result overwrites it.
LRESULT item_rect(HWND hwnd, int index, RECT* rect) {
    if (rect == nullptr || !valid(hwnd, index))
        return FALSE;
    *rect = item_part(hwnd, index, rect->left);
    return TRUE;
}

// The replaced list is handed back and not destroyed, so it becomes the caller's concern. Values
// of which other than LVSIL_SMALL and LVSIL_STATE select the normal list.
LRESULT set_image_list(HWND hwnd, WPARAM which, HIMAGELIST list) {
    ListViewState& s = list_views().of(hwnd);
    HIMAGELIST* slot = which == LVSIL_SMALL ? &s.small_images
                       : which == LVSIL_STATE ? &s.state_images
                                              : &s.normal_images;
    HIMAGELIST previous = *slot;
    *slot = list;
    InvalidateRect(hwnd, nullptr, TRUE);
    return reinterpret_cast<LRESULT>(previous);
}

}  // namespace

LRESULT list_view_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case LVM_GETITEMCOUNT:
        return count_of(hwnd);
    case LVM_INSERTITEMA:
        return insert_item(hwnd, reinterpret_cast<const LVITEMA*>(lParam));
    case LVM_GETITEMA:
        return get_item(hwnd, reinterpret_cast<LVITEMA*>(lParam));
    case LVM_SETITEMA:
        return set_item(hwnd, reinterpret_cast<const LVITEMA*>(lParam));
    case LVM_SETITEMTEXTA: {
        auto* item = reinterpret_cast<LVITEMA*>(lParam);
        if (item == nullptr)
            return FALSE;
        // The row comes from wParam and only text is to change, so both are set in a copy; the
        // caller's record, its mask included, stays untouched.
        LVITEMA text = *item;
        text.iItem = static_cast<int>(wParam);
        text.mask = LVIF_TEXT;
        return set_item(hwnd, &text);
    }
    case LVM_GETITEMTEXTA: {
        auto* item = reinterpret_cast<LVITEMA*>(lParam);
        if (item == nullptr || !valid(hwnd, static_cast<int>(wParam)))
            return 0;
        const std::string text = row_text(list_views().of(hwnd).rows[wParam], item->iSubItem);
        if (item->pszText == nullptr || item->cchTextMax <= 0)
            return 0;
        return copy_text(text, item->pszText, item->cchTextMax);
    }
    case LVM_DELETEITEM:
        return delete_item(hwnd, static_cast<int>(wParam));
    case LVM_DELETEALLITEMS:
        return delete_all(hwnd);
    case LVM_SETITEMSTATE:
        set_state_request(hwnd, static_cast<int>(wParam), reinterpret_cast<const LVITEMA*>(lParam));
        return TRUE;
    case LVM_GETITEMSTATE:
        return valid(hwnd, static_cast<int>(wParam))
                   ? static_cast<LRESULT>(list_views().of(hwnd).rows[wParam].state & static_cast<UINT>(lParam))
                   : 0;
    case LVM_GETNEXTITEM:
        return next_item(hwnd, static_cast<int>(wParam), static_cast<UINT>(lParam));
    case LVM_GETSELECTEDCOUNT:
        return next_item(hwnd, -1, LVNI_SELECTED) >= 0 ? 1 : 0;
    case LVM_FINDITEMA:
        return find_item(hwnd, static_cast<int>(wParam), reinterpret_cast<const LVFINDINFOA*>(lParam));
    case LVM_GETSELECTIONMARK:
        return list_views().of(hwnd).selection_mark;
    case LVM_SETSELECTIONMARK: {
        ListViewState& s = list_views().of(hwnd);
        const int previous = s.selection_mark;
        // A mark past the last row is stored as -1, no mark.
        s.selection_mark = static_cast<int>(lParam) < static_cast<int>(s.rows.size()) ? static_cast<int>(lParam) : -1;
        return previous;
    }
    case LVM_INSERTCOLUMNA:
        return insert_column(hwnd, static_cast<int>(wParam), reinterpret_cast<const LVCOLUMNA*>(lParam));
    case LVM_GETCOLUMNA:
        return get_column(hwnd, static_cast<int>(wParam), reinterpret_cast<LVCOLUMNA*>(lParam));
    case LVM_SETCOLUMNA:
        return set_column(hwnd, static_cast<int>(wParam), reinterpret_cast<const LVCOLUMNA*>(lParam));
    case LVM_DELETECOLUMN: {
        ListViewState& s = list_views().of(hwnd);
        if (wParam >= s.columns.size())
            return FALSE;
        s.columns.erase(s.columns.begin() + static_cast<std::ptrdiff_t>(wParam));
        // The text at the deleted position goes with its column, so the later ones stay under
        // their headings: deleting column 1 turns A, B, C into A, C. Rows with fewer texts have
        // nothing to remove.
        for (ListViewRow& row : s.rows)
            if (row.texts.size() > wParam)
                row.texts.erase(row.texts.begin() + static_cast<std::ptrdiff_t>(wParam));
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case LVM_GETCOLUMNWIDTH: {
        const ListViewState& s = list_views().of(hwnd);
        return wParam < s.columns.size() ? s.columns[wParam].width : 0;
    }
    case LVM_SETCOLUMNWIDTH: {
        LVCOLUMNA column{};
        column.mask = LVCF_WIDTH;
        // The width is the signed low word of lParam; fill_column turns a negative one into 0.
        column.cx = static_cast<short>(LOWORD(lParam));
        return set_column(hwnd, static_cast<int>(wParam), &column);
    }
    case LVM_GETITEMRECT:
        return item_rect(hwnd, static_cast<int>(wParam), reinterpret_cast<RECT*>(lParam));
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST: {
        auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
        if (info == nullptr)
            return -1;
        *info = hit_test(hwnd, info->pt);
        return info->iItem;
    }
    case LVM_ENSUREVISIBLE:
        if (!valid(hwnd, static_cast<int>(wParam)))
            return FALSE;
        ensure_visible(hwnd, static_cast<int>(wParam));
        return TRUE;
    case LVM_GETTOPINDEX:
        return list_views().of(hwnd).top;
    case LVM_GETCOUNTPERPAGE:
        return rows_per_page(hwnd);
    case LVM_SETIMAGELIST:
        return set_image_list(hwnd, wParam, reinterpret_cast<HIMAGELIST>(lParam));
    case LVM_GETIMAGELIST: {
        const ListViewState& s = list_views().of(hwnd);
        return reinterpret_cast<LRESULT>(wParam == LVSIL_SMALL ? s.small_images
                                         : wParam == LVSIL_STATE ? s.state_images
                                                                 : s.normal_images);
    }
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        ListViewState& s = list_views().of(hwnd);
        const DWORD previous = s.extended;
        const DWORD mask = wParam != 0 ? static_cast<DWORD>(wParam) : 0xFFFFFFFFu;  // 0: every style
        // Styles outside the mask survive: with grid lines (0x01) on, mask 0x20 and value 0x20
        // give 0x21, while mask 0 and value 0x20 give 0x20 alone.
        s.extended = (s.extended & ~mask) | (static_cast<DWORD>(lParam) & mask);
        InvalidateRect(hwnd, nullptr, TRUE);
        return previous;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return list_views().of(hwnd).extended;
    case LVM_SETBKCOLOR:
        list_views().of(hwnd).background = static_cast<COLORREF>(lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case LVM_GETBKCOLOR:
        return colour_or(list_views().of(hwnd).background, COLOR_WINDOW);
    case LVM_SETTEXTCOLOR:
        list_views().of(hwnd).text = static_cast<COLORREF>(lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case LVM_SETTEXTBKCOLOR:
        return TRUE;  // text is drawn on the row's own background
    case WM_LBUTTONDOWN:
        press(hwnd, lParam);
        return 0;
    case WM_LBUTTONUP:
        if (list_views().of(hwnd).pressed) {
            list_views().of(hwnd).pressed = false;
            // The row is looked up at the point of release, so after a drag NM_CLICK names the row
            // under the pointer then, not the one pressed. The flag is cleared first, before the
            // parent's handler can run.
            send_activate(hwnd, NM_CLICK, hit_test(hwnd, point_of(lParam)));
        }
        return 0;
    case WM_LBUTTONDBLCLK: {
        press(hwnd, lParam);
        // Cleared because press has just set it: the button's release after a double click would
        // otherwise send one more NM_CLICK.
        list_views().of(hwnd).pressed = false;
        const LVHITTESTINFO hit = hit_test(hwnd, point_of(lParam));
        send_activate(hwnd, NM_DBLCLK, hit);
        // Activation needs a row, and the handler of NM_DBLCLK may have closed the window, so both
        // are checked before the second notification.
        if (hit.iItem >= 0 && IsWindow(hwnd))
            send_activate(hwnd, LVN_ITEMACTIVATE, hit);
        return 0;
    }
    case WM_KEYDOWN:
        key_down(hwnd, wParam);
        return 0;
    case WM_VSCROLL:
        scroll(hwnd, wParam);
        return 0;
    case WM_GETDLGCODE:
        // Keeps a dialog from using the arrow keys to move between controls, so they reach
        // key_down.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        InvalidateRect(hwnd, nullptr, TRUE);
        notify_parent(hwnd, msg == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
        return 0;
    case WM_PAINT:
        paint_list_view(hwnd);
        return 0;
    case WM_DESTROY: {
        // The lists are the list view's unless they are shared.
        ListViewState& s = list_views().of(hwnd);
        // A list view without LVS_SHAREIMAGELISTS owns its image lists, so a program that uses one
        // list in several controls must set the style. The slots are emptied so that nothing
        // reaches a destroyed handle between here and WM_NCDESTROY.
        if (!(style_bits(hwnd) & LVS_SHAREIMAGELISTS)) {
            for (HIMAGELIST* slot : {&s.small_images, &s.normal_images, &s.state_images}) {
                if (*slot != nullptr)
                    ImageList_Destroy(*slot);
                *slot = nullptr;
            }
        }
        return 0;
    }
    case WM_NCDESTROY:
        // Must wait for this message, the last one a window gets, because WM_DESTROY and whatever
        // arrives after it still use the state.
        list_views().forget(hwnd);
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

}  // namespace platform::ui_detail
