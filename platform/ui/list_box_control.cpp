// The list box: one selection at most, kept strings or (owner-drawn without
// LBS_HASSTRINGS) item data only, fixed item height, owner-drawn fixed items
// that the parent draws through WM_DRAWITEM after one WM_MEASUREITEM, and
// the LBN_* notifications of LBS_NOTIFY. The same procedure runs a combo
// box's dropped list (see list_box_state.h).
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/control_state.h"
#include "platform/ui/list_box_state.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/input.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/paint.h"
#include "platform/ui/ui_state.h"
#include "platform/ui/window.h"

namespace platform::ui_detail {

namespace {

// Runs a list box from a state record kept for each window. One window procedure receives the
// messages and passes them to small helpers, which look the record up by HWND and keep the
// selection, top line, repainting and scroll bar in agreement as items change. Mouse and key input
// selects through the same routine as the LB_ messages, but input also reports LBN_SELCHANGE to
// the parent. Once a combo box is bound to the list, input takes a separate path that ends in
// combo_list_ended, and LBN_ codes are held back. The record is dropped on WM_NCDESTROY.
struct ListItem {
    std::string text;
    // In a list without strings this value is the item itself. Otherwise it stays 0 until
    // LB_SETITEMDATA sets it.
    ULONG_PTR data = 0;
};

struct ListBoxState {
    std::vector<ListItem> items;
    // Either -1 for no selection or a valid index; inserting and removing items adjust it so that
    // it keeps naming the same item.
    int selected = -1;
    // The index of the first item shown. Changes go through set_top, which limits it, except when
    // the content is reset.
    int top = 0;
    int item_height = 0;       // measured at creation
    bool tracking = false;     // the left button went down on the list
    // Compared with the selection on release, so a drag across many items reports one
    // LBN_SELCHANGE at most.
    int selected_at_press = -1;
    HWND combo = nullptr;      // set for a combo box's dropped list
    bool scrolls = false;      // made with WS_VSCROLL; the bar comes and goes with the need
};

ControlStates<ListBoxState>& list_boxes() {
    static auto* states = new ControlStates<ListBoxState>;
    return *states;
}

// Looks at this window's own style. For a dropped list the combo's style counts as well, so paint
// and redraw_items test both.
bool owner_drawn(HWND hwnd) {
    return (style_bits(hwnd) & LBS_OWNERDRAWFIXED) != 0;
}

// Owner-drawn lists without LBS_HASSTRINGS keep only the caller's value.
bool keeps_strings(HWND hwnd) {
    const DWORD style = style_bits(hwnd);
    return !(style & LBS_OWNERDRAWFIXED) || (style & LBS_HASSTRINGS);
}

// A dropped list sends no LBN_ codes of its own even if it has LBS_NOTIFY; combo_list_ended
// reports to the combo instead.
bool notifies(HWND hwnd) {
    return (style_bits(hwnd) & LBS_NOTIFY) != 0 && list_boxes().of(hwnd).combo == nullptr;
}

int count_of(HWND hwnd) {
    return static_cast<int>(list_boxes().of(hwnd).items.size());
}

// A dropped list draws its own one-pixel frame inside its client area.
int inset_of(const ListBoxState& s) {
    return s.combo != nullptr ? 1 : 0;
}

// Items scrolled out of view get a rectangle outside the client area: with top 5 and height 16,
// index 3 starts at y = -32.
RECT item_rect(HWND hwnd, int index) {
    const ListBoxState& s = list_boxes().of(hwnd);
    RECT client{};
    GetClientRect(hwnd, &client);
    const int inset = inset_of(s);
    const int y = inset + (index - s.top) * s.item_height;
    return RECT{inset, y, client.right - inset, y + s.item_height};
}

// Counts whole rows within the frame: a dropped list 97 pixels high with 16-pixel items has 95 /
// 16 = 5. The result is at least 1, also when the height is not yet known.
int rows_visible(HWND hwnd) {
    const ListBoxState& s = list_boxes().of(hwnd);
    RECT client{};
    GetClientRect(hwnd, &client);
    const int height = client.bottom - 2 * inset_of(s);
    return s.item_height > 0 ? std::max(1, height / s.item_height) : 1;
}

// The item under a client point; -1 when the point is on no item.
int item_at(HWND hwnd, POINT p) {
    const ListBoxState& s = list_boxes().of(hwnd);
    RECT client{};
    GetClientRect(hwnd, &client);
    const int inset = inset_of(s);
    // The frame pixels of a dropped list belong to no item, and the height test guards the
    // division below.
    if (p.x < inset || p.x >= client.right - inset || p.y < inset || p.y >= client.bottom - inset ||
        s.item_height <= 0)
        return -1;
    // With top 4, height 16, no inset and y = 35 this gives 4 + 2 = 6. Blank space below the last
    // item gives an index past the end, hence the check after it.
    const int index = s.top + (p.y - inset) / s.item_height;
    return index < static_cast<int>(s.items.size()) ? index : -1;
}

UINT item_state(HWND hwnd, int index) {
    const ListBoxState& s = list_boxes().of(hwnd);
    UINT state = 0;
    if (index == s.selected)
        state |= ODS_SELECTED;
    // There is no separate caret: the focus mark goes to the selected item, so a focused list
    // without a selection shows none.
    if (GetFocus() == hwnd && index == s.selected)
        state |= ODS_FOCUS;
    if (!IsWindowEnabled(hwnd))
        state |= ODS_DISABLED;
    return state;
}

// The parent draws an owner-drawn item: a combo box's parent for its list.
void send_draw_item(HWND hwnd, HDC dc, int index, UINT action) {
    const ListBoxState& s = list_boxes().of(hwnd);
    // For a dropped list the request names the combo and goes to the combo's parent, so that
    // parent does not have to know the list window.
    const HWND control = s.combo != nullptr ? s.combo : hwnd;
    HWND parent = GetParent(control);
    if (parent == nullptr || index < 0 || index >= static_cast<int>(s.items.size()))
        return;
    DRAWITEMSTRUCT dis{};
    dis.CtlType = s.combo != nullptr ? ODT_COMBOBOX : ODT_LISTBOX;
    dis.CtlID = static_cast<UINT>(GetDlgCtrlID(control));
    dis.itemID = static_cast<UINT>(index);
    dis.itemAction = action;
    dis.itemState = item_state(hwnd, index);
    dis.hwndItem = control;
    dis.hDC = dc;
    dis.rcItem = item_rect(hwnd, index);
    dis.itemData = s.items[static_cast<size_t>(index)].data;
    // Sent and not posted, because the structure is on this stack frame and the DC is valid just
    // for the duration of the drawing.
    SendMessageA(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

// The index must be valid, which paint's loop bounds ensure. A disabled list uses grey text even
// on the selected row.
void paint_plain_item(HWND hwnd, HDC dc, int index) {
    const ListBoxState& s = list_boxes().of(hwnd);
    const RECT r = item_rect(hwnd, index);
    const bool selected = index == s.selected;
    FillRect(dc, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, !IsWindowEnabled(hwnd) ? GetSysColor(COLOR_GRAYTEXT)
                     : selected             ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                            : GetSysColor(COLOR_WINDOWTEXT));
    draw_item_text(dc, s.items[static_cast<size_t>(index)].text, r, DT_LEFT);
}

void paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc == nullptr)
        return;
    RECT client{};
    GetClientRect(hwnd, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    const ListBoxState& s = list_boxes().of(hwnd);
    if (s.combo != nullptr)
        FrameRect(dc, &client, stock_brush(BLACK_BRUSH));
    // A dropped list is drawn in its combo's font, the same font its item height was taken from.
    HFONT font = control_font(s.combo != nullptr ? s.combo : hwnd);
    HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
    // One row more than fits whole, for the partly visible row at the bottom. With 100 pixels,
    // height 16 and top 2, six rows fit and items 2 to 8 are drawn, or fewer if the list ends
    // sooner.
    const int last = std::min(count_of(hwnd), s.top + rows_visible(hwnd) + 1);
    for (int i = s.top; i < last; ++i) {
        if (owner_drawn(hwnd) || (s.combo != nullptr && owner_drawn(s.combo)))
            send_draw_item(hwnd, dc, i, ODA_DRAWENTIRE);
        else
            paint_plain_item(hwnd, dc, i);
    }
    // The earlier font goes back in before EndPaint gives up the DC.
    if (old != nullptr)
        SelectObject(dc, old);
    EndPaint(hwnd, &ps);
}

// A change of selection is drawn at once for owner-drawn items, as the
// parent expects an ODA_SELECT request per item that changed.
void redraw_items(HWND hwnd, int first, int second) {
    const ListBoxState& s = list_boxes().of(hwnd);
    const bool owner = owner_drawn(hwnd) || (s.combo != nullptr && owner_drawn(s.combo));
    for (int index : {first, second}) {
        // Callers pass -1 where there is no previous or no new item, and it is skipped here.
        if (index < 0 || index >= count_of(hwnd))
            continue;
        // Items the list draws itself, or a hidden list's items, are just marked dirty and wait
        // for WM_PAINT.
        if (!owner || !IsWindowVisible(hwnd)) {
            const RECT r = item_rect(hwnd, index);
            InvalidateRect(hwnd, &r, TRUE);
            continue;
        }
        HDC dc = GetDC(hwnd);
        send_draw_item(hwnd, dc, index, ODA_SELECT);
        ReleaseDC(hwnd, dc);
    }
}

// A list with WS_VSCROLL keeps its bar in step with its items and top line.
void update_scroll_bar(HWND hwnd) {
    const ListBoxState& s = list_boxes().of(hwnd);
    if (!s.scrolls)
        return;
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    // The maximum is the last index, and the bar itself takes the page off its travel. For 20
    // items and a page of 6 the furthest position is 19 - 6 + 1 = 14, the same limit set_top
    // applies.
    si.nMax = std::max(0, static_cast<int>(s.items.size()) - 1);
    si.nPage = static_cast<UINT>(rows_visible(hwnd));
    si.nPos = s.top;
    SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
}

// The top line, kept so that the last page stays full.
void set_top(HWND hwnd, int top) {
    ListBoxState& s = list_boxes().of(hwnd);
    // With 20 items and 6 rows, a request for 18 becomes 14. With 4 items the limit is -2, and the
    // outer std::max brings it to 0, so a short list stays at the top.
    top = std::max(0, std::min(top, static_cast<int>(s.items.size()) - rows_visible(hwnd)));
    if (top != s.top) {
        s.top = top;
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    // Runs even if the top line stayed put, because callers also come here after the item count or
    // row height has changed.
    update_scroll_bar(hwnd);
}

// Scrolls no further than needed: an item above the view becomes the first row, one below it the
// last. With top 0 and 6 rows, index 9 gives top 4.
void scroll_into_view(HWND hwnd, int index) {
    const ListBoxState& s = list_boxes().of(hwnd);
    const int rows = rows_visible(hwnd);
    if (index < s.top)
        set_top(hwnd, index);
    else if (index >= s.top + rows)
        set_top(hwnd, index - rows + 1);
}

void scroll(HWND hwnd, WPARAM request) {
    const ListBoxState& s = list_boxes().of(hwnd);
    // The requested line may be out of range, for example -1 from a line up at the top; set_top
    // brings it back.
    set_top(hwnd, scrolled_top(request, s.top, rows_visible(hwnd), static_cast<int>(s.items.size())));
}

// Selects index (-1 clears); returns whether the selection changed.
bool select(HWND hwnd, int index) {
    ListBoxState& s = list_boxes().of(hwnd);
    // Choosing the item already selected counts as no change, so it causes no redraw and callers
    // send no LBN_SELCHANGE.
    if (index < -1 || index >= static_cast<int>(s.items.size()) || index == s.selected)
        return false;
    const int previous = s.selected;
    s.selected = index;
    // Scrolling comes before the redraw because item rectangles depend on the top line; in the
    // other order an owner-drawn item would be painted at its old place.
    if (index >= 0)
        scroll_into_view(hwnd, index);
    redraw_items(hwnd, previous, index);
    return true;
}

bool selectable(HWND hwnd) {
    return (style_bits(hwnd) & LBS_NOSEL) == 0;
}

int insert(HWND hwnd, int at, LPARAM value) {
    const bool strings = keeps_strings(hwnd);
    // A list with strings cannot take a null pointer. In a list without strings 0 is an ordinary
    // item value.
    if (strings && value == 0)
        return LB_ERR;
    ListItem item;
    if (strings)
        item.text = reinterpret_cast<const char*>(value);
    else
        item.data = static_cast<ULONG_PTR>(value);
    ListBoxState& s = list_boxes().of(hwnd);
    const int count = static_cast<int>(s.items.size());
    // LB_ADDSTRING passes -1, and an index past the end is treated the same way: the item goes
    // last.
    if (at < 0 || at > count)
        at = count;
    // LBS_SORT applies to items headed for the end; an explicit position before the end is kept as
    // given.
    if (at == count && strings && (style_bits(hwnd) & LBS_SORT)) {
        at = 0;
        // Passing over equal texts puts a new duplicate after the existing ones. Inserting "B"
        // into "a", "c" stops at index 1.
        while (at < count && compare_ignoring_case(s.items[static_cast<size_t>(at)].text, item.text) <= 0)
            ++at;
    }
    s.items.insert(s.items.begin() + at, item);
    // Keeps the same item selected: with 3 selected, inserting at 1 makes it 4. A selection of -1
    // is below any position and stays as it is.
    if (s.selected >= at)
        ++s.selected;
    InvalidateRect(hwnd, nullptr, TRUE);
    update_scroll_bar(hwnd);
    return at;
}

LRESULT remove(HWND hwnd, WPARAM index) {
    ListBoxState& s = list_boxes().of(hwnd);
    // The index is unsigned, so a -1 from the caller becomes a huge value and is rejected here.
    if (index >= s.items.size())
        return LB_ERR;
    s.items.erase(s.items.begin() + static_cast<std::ptrdiff_t>(index));
    const int at = static_cast<int>(index);
    // Removing the selected item leaves no selection and sends no notification. A selection
    // further down moves up by one.
    if (s.selected == at)
        s.selected = -1;
    else if (s.selected > at)
        --s.selected;
    InvalidateRect(hwnd, nullptr, TRUE);
    // Passing the current top line applies the limit again for the shorter list: 20 items, 6 rows
    // and top 14 become top 13 after one removal. It also updates the bar.
    set_top(hwnd, s.top);
    return static_cast<LRESULT>(list_boxes().of(hwnd).items.size());
}

// The first item after start (wrapping round; -1 starts at the top) whose
// text matches, ignoring case: the whole text, or a prefix. Lists without
// strings compare their item data.
int find(HWND hwnd, int start, LPARAM value, bool whole) {
    const ListBoxState& s = list_boxes().of(hwnd);
    const int count = static_cast<int>(s.items.size());
    if (count == 0)
        return LB_ERR;
    const bool strings = keeps_strings(hwnd);
    if (strings && value == 0)
        return LB_ERR;
    const std::string wanted = strings ? reinterpret_cast<const char*>(value) : std::string();
    // A start outside the list is treated as -1, which makes the first item tried index 0.
    if (start < -1 || start >= count)
        start = -1;
    for (int n = 1; n <= count; ++n) {
        // The start item is tried last: with 5 items and start 3 the order is 4, 0, 1, 2, 3.
        const int i = (start + n) % count;
        const ListItem& item = s.items[static_cast<size_t>(i)];
        if (!strings) {
            if (item.data == static_cast<ULONG_PTR>(value))
                return i;
            continue;
        }
        // An item shorter than the wanted prefix cannot match, so it is passed over before the
        // cut.
        if (!whole && item.text.size() < wanted.size())
            continue;
        const std::string part = whole ? item.text : item.text.substr(0, wanted.size());
        if (equal_ignoring_case(part, wanted.c_str()))
            return i;
    }
    return LB_ERR;
}

LRESULT get_text(HWND hwnd, WPARAM index, LPARAM buffer) {
    const ListBoxState& s = list_boxes().of(hwnd);
    if (index >= s.items.size() || buffer == 0)
        return LB_ERR;
    const ListItem& item = s.items[index];
    // Without strings the caller receives the item's value in place of text, and the result is
    // that value's size in bytes. The byte copy puts no alignment demand on the buffer.
    if (!keeps_strings(hwnd)) {
        std::memcpy(reinterpret_cast<void*>(buffer), &item.data, sizeof item.data);
        return sizeof item.data;
    }
    // The caller's buffer holds LB_GETTEXTLEN + 1 characters, as Win32 asks.
    std::memcpy(reinterpret_cast<char*>(buffer), item.text.c_str(), item.text.size() + 1);
    // The length leaves out the terminating null, though the null was copied as well.
    return static_cast<LRESULT>(item.text.size());
}

// Sends WM_MEASUREITEM for an owner-drawn fixed list: the parent may change
// the height the font suggests.
int measure(HWND hwnd, HWND parent) {
    int height = default_item_height(hwnd);
    if (!owner_drawn(hwnd) || parent == nullptr)
        return height;
    MEASUREITEMSTRUCT mis{};
    mis.CtlType = ODT_LISTBOX;
    mis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
    // Filled in beforehand, so a parent that leaves the structure alone gets the font's height. An
    // answer of 0 also falls back to it.
    mis.itemHeight = static_cast<UINT>(height);
    RECT client{};
    GetClientRect(hwnd, &client);
    mis.itemWidth = static_cast<UINT>(client.right);
    SendMessageA(parent, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
    return mis.itemHeight > 0 ? static_cast<int>(mis.itemHeight) : height;
}

void notify(HWND hwnd, WORD code) {
    if (notifies(hwnd))
        notify_parent_command(hwnd, code);
}

// Works out where a movement key would put the selection, without moving it. The result -2 means
// the key is not a movement key; it differs from -1, which VK_END gives for an empty list.
int key_target(HWND hwnd, WPARAM vk) {
    const ListBoxState& s = list_boxes().of(hwnd);
    const int count = static_cast<int>(s.items.size());
    const int page = rows_visible(hwnd);
    const int from = s.selected;
    switch (vk) {
    // With nothing selected, up and down both begin at the first item.
    case VK_UP: return from < 0 ? 0 : std::max(0, from - 1);
    case VK_DOWN: return from < 0 ? 0 : std::min(count - 1, from + 1);
    // Paging keeps one row of overlap: with 6 rows, page up from item 10 goes to 5 and page down
    // to 15.
    case VK_PRIOR: return std::max(0, from - page + 1);
    case VK_NEXT: return std::min(count - 1, std::max(from, 0) + page - 1);
    case VK_HOME: return 0;
    case VK_END: return count - 1;
    default: return -2;
    }
}

LRESULT key_down(HWND hwnd, WPARAM vk, LPARAM lParam) {
    ListBoxState& s = list_boxes().of(hwnd);
    // Return accepts the choice in a dropped list and Escape gives it up. Without a combo these
    // keys go to DefWindowProcA like other keys that do not move the selection.
    if (s.combo != nullptr && (vk == VK_RETURN || vk == VK_ESCAPE)) {
        combo_list_ended(s.combo, vk == VK_RETURN);
        return 0;
    }
    const int target = key_target(hwnd, vk);
    if (target == -2)
        return DefWindowProcA(hwnd, WM_KEYDOWN, vk, lParam);
    // Movement keys are swallowed in an empty list or one with LBS_NOSEL.
    if (count_of(hwnd) == 0 || !selectable(hwnd))
        return 0;
    if (select(hwnd, target))
        notify(hwnd, LBN_SELCHANGE);
    return 0;
}

// Typing a character selects the next item whose text starts with it.
void type_ahead(HWND hwnd, WPARAM ch) {
    // Codes below a space are control characters, such as the one WM_CHAR brings for Backspace,
    // and no search is made for them.
    if (!keeps_strings(hwnd) || !selectable(hwnd) || ch < 0x20)
        return;
    const char prefix[2] = {static_cast<char>(ch), '\0'};
    // The search begins after the selected item, so repeating a letter steps through its matches.
    // In "Anna", "Adam", "Bob" with the first selected, "a" gives Adam and "a" again wraps to
    // Anna.
    const int found = find(hwnd, list_boxes().of(hwnd).selected, reinterpret_cast<LPARAM>(prefix), false);
    if (found >= 0 && select(hwnd, found))
        notify(hwnd, LBN_SELCHANGE);
}

// The halves are signed. During a captured drag above the list, y arrives as 0xFFF6 and must be
// read as -10, not 65526.
POINT point_of(LPARAM lParam) {
    return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

void press(HWND hwnd, LPARAM lParam) {
    ListBoxState& s = list_boxes().of(hwnd);
    const int index = item_at(hwnd, point_of(lParam));
    if (s.combo != nullptr) {
        if (index < 0) {  // outside the dropped list, or on no item
            RECT client{};
            GetClientRect(hwnd, &client);
            const POINT p = point_of(lParam);
            // A press outside the client area closes the dropped list without a choice. One on its
            // frame or on the blank space below the items leaves it open.
            if (p.x < 0 || p.y < 0 || p.x >= client.right || p.y >= client.bottom)
                combo_list_ended(s.combo, false);
            return;
        }
        select(hwnd, index);
        return;
    }
    SetFocus(hwnd);
    s.tracking = true;
    // Noted before the select below, so that the release can tell whether the whole gesture
    // changed anything.
    s.selected_at_press = s.selected;
    // With capture the release reaches this window even if the pointer has left it, and tracking
    // can end.
    SetCapture(hwnd);
    if (index >= 0 && selectable(hwnd))
        select(hwnd, index);
}

void release(HWND hwnd, LPARAM lParam) {
    ListBoxState& s = list_boxes().of(hwnd);
    if (s.combo != nullptr) {
        const int index = item_at(hwnd, point_of(lParam));
        // Letting go over an item accepts it; letting go elsewhere keeps the dropped list open.
        if (index >= 0) {
            select(hwnd, index);
            combo_list_ended(s.combo, true);
        }
        return;
    }
    // A release that did not begin with a press on this list is ignored.
    if (!s.tracking)
        return;
    s.tracking = false;
    // Another window may have taken the capture since the press, and it must keep it.
    if (GetCapture() == hwnd)
        ReleaseCapture();
    // A drag from item 2 to 5 and back to 2 changes nothing in the end and sends no notification.
    if (list_boxes().of(hwnd).selected != s.selected_at_press)
        notify(hwnd, LBN_SELCHANGE);
}

// While the button is down, or over a dropped list, the selection follows
// the pointer.
void follow(HWND hwnd, LPARAM lParam) {
    ListBoxState& s = list_boxes().of(hwnd);
    if ((!s.tracking && s.combo == nullptr) || !selectable(hwnd))
        return;
    const int index = item_at(hwnd, point_of(lParam));
    // Off the items the last selection stands, and the list does not scroll to follow the pointer.
    if (index >= 0)
        select(hwnd, index);
}

// The low word is an item index and the high word is 1 when the point is outside the client area
// or past the last item. An empty list answers index 0, outside.
LRESULT item_from_point(HWND hwnd, LPARAM lParam) {
    const ListBoxState& s = list_boxes().of(hwnd);
    const POINT p = point_of(lParam);
    const int count = static_cast<int>(s.items.size());
    if (count == 0 || s.item_height <= 0)
        return MAKELONG(0, 1);
    RECT client{};
    GetClientRect(hwnd, &client);
    const bool outside_x = p.x < 0 || p.x >= client.right;
    int index = s.top + (p.y - inset_of(s)) / s.item_height;
    bool outside = outside_x || p.y < 0 || p.y >= client.bottom;
    // Above the client area the answer is the first visible item, whatever the division gave.
    if (p.y < 0)
        index = s.top;
    // With 3 items of height 16 and top 0, y = 100 gives 6, which becomes the last item, 2, marked
    // as outside.
    if (index >= count) {
        index = count - 1;
        outside = true;
    }
    return MAKELONG(static_cast<WORD>(std::max(index, 0)), outside ? 1 : 0);
}

}  // namespace

// The control's font height plus one pixel, or 14 when no metrics can be read. The font is
// selected first because the metrics describe the font currently in the DC.
int default_item_height(HWND control) {
    HDC dc = GetDC(control);
    HFONT font = control_font(control);
    HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    if (old != nullptr)
        SelectObject(dc, old);
    ReleaseDC(control, dc);
    return tm.tmHeight > 0 ? static_cast<int>(tm.tmHeight) + 1 : 14;
}

// Leaves a margin of 2 pixels on each side. DT_NOPREFIX shows an ampersand as it is, and text that
// is too long ends in an ellipsis.
void draw_item_text(HDC dc, const std::string& text, const RECT& rect, UINT align) {
    RECT r{rect.left + 2, rect.top, rect.right - 2, rect.bottom};
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r,
              align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
}

// The result is not limited to the list: SB_BOTTOM gives count, and a line up from 0 gives -1. The
// caller has to clamp it, as set_top does.
int scrolled_top(WPARAM request, int top, int page, int count) {
    switch (LOWORD(request)) {
    case SB_LINEUP: return top - 1;
    case SB_LINEDOWN: return top + 1;
    case SB_PAGEUP: return top - page;
    case SB_PAGEDOWN: return top + page;
    case SB_THUMBTRACK:
    // The thumb position travels in a signed 16-bit word, so it can reach 32767 at most.
    case SB_THUMBPOSITION: return static_cast<short>(HIWORD(request));
    case SB_TOP: return 0;
    case SB_BOTTOM: return count;
    default: return top;
    }
}

// Returns -1, 0 or 1. When one text is the beginning of the other the shorter comes first, so "ab"
// sorts before "ABC".
int compare_ignoring_case(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // The cast matters for characters above 0x7F: std::tolower is undefined for negative
        // values other than EOF.
        const int x = std::tolower(static_cast<unsigned char>(a[i]));
        const int y = std::tolower(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Setting the combo switches the list to its dropped behaviour: the frame, the input path and the
// silenced LBN_ codes. The item height from creation is replaced by one taken from the combo's
// font.
void bind_combo_list(HWND list, HWND combo) {
    list_boxes().of(list).combo = combo;
    list_boxes().of(list).item_height = default_item_height(combo);
}

LRESULT list_box_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE: {
        const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        // Without WS_CHILD, hwndParent is an owner and not a parent, so it is not asked to measure
        // items.
        const HWND parent = (cs != nullptr && (cs->style & WS_CHILD)) ? cs->hwndParent : nullptr;
        list_boxes().of(hwnd).item_height = measure(hwnd, parent);
        list_boxes().of(hwnd).scrolls = cs != nullptr && (cs->style & WS_VSCROLL);
        update_scroll_bar(hwnd);
        return 0;
    }
    case LB_ADDSTRING:
        return insert(hwnd, -1, lParam);
    case LB_INSERTSTRING:
        return insert(hwnd, static_cast<int>(wParam), lParam);
    case LB_DELETESTRING:
        return remove(hwnd, wParam);
    // Puts the three fields back directly, so neither the old selection nor the old top line can
    // point past the emptied list. The parent is not notified.
    case LB_RESETCONTENT: {
        ListBoxState& s = list_boxes().of(hwnd);
        s.items.clear();
        s.selected = -1;
        s.top = 0;
        InvalidateRect(hwnd, nullptr, TRUE);
        update_scroll_bar(hwnd);
        return LB_OKAY;
    }
    case LB_GETCOUNT:
        return count_of(hwnd);
    case LB_GETCURSEL:
        return list_boxes().of(hwnd).selected;
    case LB_SETCURSEL: {
        const int index = static_cast<int>(wParam);
        if (!selectable(hwnd) || index >= count_of(hwnd))
            return LB_ERR;
        // A negative index clears the selection and still returns LB_ERR, as Win32 does, so that
        // result alone does not mean failure. No LBN_SELCHANGE follows, since the caller made the
        // change.
        select(hwnd, index < 0 ? -1 : index);
        return index < 0 ? LB_ERR : index;
    }
    case LB_GETSEL:
        if (wParam >= static_cast<WPARAM>(count_of(hwnd)))
            return LB_ERR;
        return static_cast<int>(wParam) == list_boxes().of(hwnd).selected ? 1 : 0;
    case LB_GETTEXT:
        return get_text(hwnd, wParam, lParam);
    case LB_GETTEXTLEN: {
        const ListBoxState& s = list_boxes().of(hwnd);
        if (wParam >= s.items.size())
            return LB_ERR;
        return keeps_strings(hwnd) ? static_cast<LRESULT>(s.items[wParam].text.size())
                                   : static_cast<LRESULT>(sizeof(ULONG_PTR));
    }
    case LB_FINDSTRING:
        return find(hwnd, static_cast<int>(wParam), lParam, false);
    case LB_FINDSTRINGEXACT:
        return find(hwnd, static_cast<int>(wParam), lParam, true);
    case LB_SELECTSTRING: {
        const int found = find(hwnd, static_cast<int>(wParam), lParam, false);
        // With LBS_NOSEL the item is not selected, but its index is still returned.
        if (found >= 0 && selectable(hwnd))
            select(hwnd, found);
        return found;
    }
    case LB_GETITEMDATA: {
        const ListBoxState& s = list_boxes().of(hwnd);
        // A stored value equal to LB_ERR cannot be told from a bad index by the result.
        return wParam < s.items.size() ? static_cast<LRESULT>(s.items[wParam].data) : LB_ERR;
    }
    case LB_SETITEMDATA: {
        ListBoxState& s = list_boxes().of(hwnd);
        if (wParam >= s.items.size())
            return LB_ERR;
        s.items[wParam].data = static_cast<ULONG_PTR>(lParam);
        return LB_OKAY;
    }
    case LB_GETITEMHEIGHT:
        return list_boxes().of(hwnd).item_height;
    case LB_SETITEMHEIGHT:
        // Heights from 1 to 255 are accepted. Refusing 0 keeps the row divisions elsewhere valid.
        if (LOWORD(lParam) == 0 || LOWORD(lParam) > 255)
            return LB_ERR;
        list_boxes().of(hwnd).item_height = LOWORD(lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        // A new height changes how many rows fit, so the top line is limited again and the bar's
        // page updated.
        set_top(hwnd, list_boxes().of(hwnd).top);
        return LB_OKAY;
    case LB_GETITEMRECT: {
        if (wParam >= static_cast<WPARAM>(count_of(hwnd)) || lParam == 0)
            return LB_ERR;
        *reinterpret_cast<RECT*>(lParam) = item_rect(hwnd, static_cast<int>(wParam));
        return LB_OKAY;
    }
    case LB_GETTOPINDEX:
        return list_boxes().of(hwnd).top;
    case LB_SETTOPINDEX: {
        if (wParam >= static_cast<WPARAM>(count_of(hwnd)) && wParam != 0)
            return LB_ERR;
        set_top(hwnd, static_cast<int>(wParam));
        return LB_OKAY;
    }
    case LB_ITEMFROMPOINT:
        return item_from_point(hwnd, lParam);
    case WM_LBUTTONDOWN:
        press(hwnd, lParam);
        return 0;
    // The press is handled first, so the selection is already up to date when the parent hears
    // LBN_DBLCLK.
    case WM_LBUTTONDBLCLK:
        press(hwnd, lParam);
        notify(hwnd, LBN_DBLCLK);
        return 0;
    case WM_MOUSEMOVE:
        follow(hwnd, lParam);
        return 0;
    case WM_LBUTTONUP:
        release(hwnd, lParam);
        return 0;
    case WM_KEYDOWN:
        return key_down(hwnd, wParam, lParam);
    case WM_VSCROLL:
        scroll(hwnd, wParam);
        return 0;
    case WM_CHAR:
        type_ahead(hwnd, wParam);
        return 0;
    // Tells a dialog to leave arrow keys and characters to the list; otherwise the arrows would
    // move the focus between controls.
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        const int selected = list_boxes().of(hwnd).selected;
        // The selected item's look depends on the focus, so it is redrawn before the parent hears
        // of the change. The -1 fills the unused second slot.
        redraw_items(hwnd, selected, -1);
        notify(hwnd, msg == WM_SETFOCUS ? LBN_SETFOCUS : LBN_KILLFOCUS);
        return 0;
    }
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_PAINT:
        paint(hwnd);
        return 0;
    case WM_NCDESTROY:
        // WM_NCDESTROY is the last message a window receives. Forgetting the record here means a
        // later window with the same handle value does not inherit it.
        list_boxes().forget(hwnd);
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

}  // namespace platform::ui_detail
