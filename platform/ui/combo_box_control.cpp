// The combo box as a drop-down list (CBS_DROPDOWNLIST; the other kinds
// behave the same, without an edit): a field showing the selection and a
// button, and a popup list box below it that holds the items. A click or F4
// drops the list (CBN_DROPDOWN first, so the parent may fill it); a pick
// sends CBN_SELCHANGE when the selection changed, then CBN_SELENDOK and
// CBN_CLOSEUP; Escape or a press outside sends CBN_SELENDCANCEL and
// CBN_CLOSEUP and keeps the selection. The arrow keys on a closed list
// change the selection at once with CBN_SELCHANGE.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/control_state.h"
#include "platform/ui/input.h"
#include "platform/ui/list_box_state.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"

namespace platform::ui_detail {

namespace {

constexpr int kButtonWidth = 16;  // the drop button at the field's right

// A combo has two selections: the one here, which CB_GETCURSEL answers and the field paints, and
// the list box's own, which moves while the user browses. commit() brings the two together, and
// close_up() either commits the list's row or puts the list back.
struct ComboState {
    // Null until create_list() has run and again from WM_DESTROY on, so code that can run at
    // either end has to test it or go through to_list().
    HWND list = nullptr;
    int selected = -1;  // the committed selection; the list's may run ahead while dropped
    bool dropped = false;
    int list_height = 0;  // the dropped list's height, from the creation height
};

// The store is allocated once and not deleted, so windows torn down during static destruction
// still find their state.
ControlStates<ComboState>& combos() {
    static auto* states = new ControlStates<ComboState>;
    return *states;
}

// Without a list the answer is CB_ERR, which has the same value as LB_ERR (-1). Callers can
// therefore test for a negative result without knowing whether the list was missing or refused the
// request.
LRESULT to_list(HWND combo, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
    HWND list = combos().of(combo).list;
    return list != nullptr ? SendMessageA(list, msg, wParam, lParam) : CB_ERR;
}

bool owner_drawn(HWND hwnd) {
    return (style_bits(hwnd) & CBS_OWNERDRAWFIXED) != 0;
}

// The 6 pixels are the frame above and below one row: 2 for the sunken edge that paint() draws and
// 1 for the inset in paint_field(), on both sides. A 16-pixel row gives a 22-pixel field.
int field_height(HWND hwnd) {
    return default_item_height(hwnd) + 6;
}

// Asks for the length first and then copies into a buffer one byte longer, for the terminator. A
// bad index or a missing list gives a negative length and so an empty string.
std::string item_text(HWND hwnd, int index) {
    const LRESULT length = to_list(hwnd, LB_GETTEXTLEN, static_cast<WPARAM>(index));
    // An owner-drawn list without CBS_HASSTRINGS holds item data, not text.
    if (length < 0 || (owner_drawn(hwnd) && !(style_bits(hwnd) & CBS_HASSTRINGS)))
        return std::string();
    std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
    to_list(hwnd, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer.data()));
    return std::string(buffer.data());
}

// The window text follows the selection, so WM_GETTEXT reads the chosen
// item as a drop-down list answers it.
void commit(HWND hwnd, int index) {
    // No notification is sent from here. The keyboard and close-up paths send CBN_SELCHANGE
    // themselves after this call, while CB_SETCURSEL and CB_SELECTSTRING stay silent.
    combos().of(hwnd).selected = index;
    to_list(hwnd, LB_SETCURSEL, static_cast<WPARAM>(index));
    // Index -1 clears the selection, and the window text must then be emptied too, or the field
    // would go on showing the old item.
    const std::string text = index >= 0 ? item_text(hwnd, index) : std::string();
    DefWindowProcA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    InvalidateRect(hwnd, nullptr, TRUE);
}

// Gives the popup's place in screen coordinates, directly under the field and as wide as it. The
// height is the creation height, raised to at least one row and cut to what the items need. With
// 16-pixel rows and a list_height of 100, 3 items give min(100, 50) = 50 and 20 items give
// min(100, 322) = 100.
RECT dropped_rect(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    const ComboState& s = combos().of(hwnd);
    // The floor of 1 here and on the count turns a CB_ERR answer or an empty list into one row, so
    // the popup keeps a positive height.
    const int item = std::max(1, static_cast<int>(to_list(hwnd, LB_GETITEMHEIGHT)));
    const int count = std::max(1, static_cast<int>(to_list(hwnd, LB_GETCOUNT)));
    const int height = std::min(std::max(s.list_height, item + 2), count * item + 2);
    return RECT{r.left, r.bottom, r.right, r.bottom + height};
}

// Does nothing when the list is already down or missing. The parent hears CBN_DROPDOWN before
// anything is measured, because its handler may add items that change the height.
void drop(HWND hwnd) {
    ComboState& s = combos().of(hwnd);
    if (s.dropped || s.list == nullptr)
        return;
    notify_parent_command(hwnd, CBN_DROPDOWN);
    // The parent's handler may have destroyed the combo, so the state is looked up again and not
    // taken from the earlier reference. A null list then ends the drop.
    ComboState& after = combos().of(hwnd);
    if (after.list == nullptr)
        return;
    after.dropped = true;
    const RECT r = dropped_rect(hwnd);
    MoveWindow(after.list, r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
    // Sized now, the list opens at its top with the selection in view.
    to_list(hwnd, LB_SETTOPINDEX, 0);
    // The list's own selection is set from the committed one, since item_change() may have shifted
    // the index without telling the list.
    to_list(hwnd, LB_SETCURSEL, static_cast<WPARAM>(after.selected));
    // SW_SHOWNA shows the popup without activating it, so the focus stays on the combo and
    // key_down() can pass keys on.
    ShowWindow(after.list, SW_SHOWNA);
    BringWindowToTop(after.list);
    SetCapture(after.list);  // every press now reaches the list, inside or not
    InvalidateRect(hwnd, nullptr, TRUE);
}

// Ends a drop. With chosen set the list's current row becomes the selection, otherwise the list
// returns to the committed one. Calls on a closed combo have no effect, so callers need not check
// first.
void close_up(HWND hwnd, bool chosen) {
    ComboState& s = combos().of(hwnd);
    if (!s.dropped)
        return;
    // Cleared before the capture is released and before the parent is told, so a nested call made
    // from either returns at once and the notifications are not sent twice.
    s.dropped = false;
    if (GetCapture() == s.list)
        ReleaseCapture();
    const int picked = static_cast<int>(to_list(hwnd, LB_GETCURSEL));
    // Picking the row that was already selected skips CBN_SELCHANGE but still ends with
    // CBN_SELENDOK. With 2 committed, a pick of 4 commits and notifies, and a pick of 2 does
    // neither.
    if (chosen && picked != s.selected) {
        commit(hwnd, picked);
        notify_parent_command(hwnd, CBN_SELCHANGE);
    } else if (!chosen) {
        to_list(hwnd, LB_SETCURSEL, static_cast<WPARAM>(s.selected));
    }
    notify_parent_command(hwnd, chosen ? CBN_SELENDOK : CBN_SELENDCANCEL);
    // A parent may destroy the combo in answer to the notification. Going on would create new
    // state for a dead window through of().
    if (!IsWindow(hwnd))
        return;
    // Read afresh because the handlers that just ran may have changed the state.
    HWND list = combos().of(hwnd).list;
    if (list != nullptr)
        ShowWindow(list, SW_HIDE);
    InvalidateRect(hwnd, nullptr, TRUE);
    notify_parent_command(hwnd, CBN_CLOSEUP);
}

// Draws a triangle pointing down from four horizontal lines. LineTo leaves out its end point, so
// the rows are 7, 5, 3 and 1 pixels wide. A pressed button moves the arrow one pixel right and
// down.
void draw_arrow(HDC dc, const RECT& button, bool pressed) {
    const int shift = pressed ? 1 : 0;
    const int cx = (button.left + button.right) / 2 + shift;
    const int cy = (button.top + button.bottom) / 2 - 1 + shift;
    HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
    for (int row = 0; row < 4; ++row) {
        MoveToEx(dc, cx - 3 + row, cy + row, nullptr);
        LineTo(dc, cx + 4 - row, cy + row);
    }
    SelectObject(dc, old);
}

// Draws the part left of the button, either by asking the parent through WM_DRAWITEM or as
// highlighted text. It expects the background to be filled and the font selected by paint().
void paint_field(HWND hwnd, HDC dc, const RECT& text_area) {
    const ComboState& s = combos().of(hwnd);
    // While the list is down the highlight belongs to the list's row, so the field is drawn as if
    // it had no focus.
    const bool focused = GetFocus() == hwnd && !s.dropped;
    RECT inner{text_area.left + 1, text_area.top + 1, text_area.right - 1, text_area.bottom - 1};
    if (owner_drawn(hwnd)) {
        HWND parent = GetParent(hwnd);
        if (parent == nullptr)
            return;
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_COMBOBOX;
        dis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
        // With no selection, -1 becomes the largest UINT, the usual sign to an owner-draw parent
        // that there is no item. itemData is 0 in that case.
        dis.itemID = static_cast<UINT>(s.selected);
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = (focused ? ODS_SELECTED | ODS_FOCUS : 0) | (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
        dis.hwndItem = hwnd;
        dis.hDC = dc;
        dis.rcItem = inner;
        dis.itemData = s.selected >= 0
                           ? static_cast<ULONG_PTR>(to_list(hwnd, LB_GETITEMDATA, static_cast<WPARAM>(s.selected)))
                           : 0;
        SendMessageA(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
        return;
    }
    if (focused)
        FillRect(dc, &inner, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, !IsWindowEnabled(hwnd) ? GetSysColor(COLOR_GRAYTEXT)
                     : focused              ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                            : GetSysColor(COLOR_WINDOWTEXT));
    // The text comes from the window text that commit() stored, not from the list.
    draw_item_text(dc, window_text(hwnd), inner, DT_LEFT);
}

// Works from the outside in: background, sunken edge, button, then the field, so that an
// owner-drawing parent paints over a finished frame.
void paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc == nullptr)
        return;
    RECT client{};
    GetClientRect(hwnd, &client);
    RECT edge = client;
    FillRect(dc, &client, GetSysColorBrush(IsWindowEnabled(hwnd) ? COLOR_WINDOW : COLOR_BTNFACE));
    DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
    const RECT inside{client.left + 2, client.top + 2, client.right - 2, client.bottom - 2};
    // For a client area 100 pixels wide, the inside runs from 2 to 98, the button from 82 to 98
    // and the text area from 2 to 82.
    RECT button{inside.right - kButtonWidth, inside.top, inside.right, inside.bottom};
    const bool dropped = combos().of(hwnd).dropped;
    FillRect(dc, &button, GetSysColorBrush(COLOR_BTNFACE));
    RECT button_edge = button;
    DrawEdge(dc, &button_edge, dropped ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    draw_arrow(dc, button, dropped);
    HFONT font = control_font(hwnd);
    // Without a font the DC keeps its default one, and there is nothing to restore afterwards.
    HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
    paint_field(hwnd, dc, RECT{inside.left, inside.top, button.left, inside.bottom});
    if (old != nullptr)
        SelectObject(dc, old);
    EndPaint(hwnd, &ps);
}

// Runs from WM_CREATE. It translates the combo's styles to list styles, creates the popup, lets an
// owner-drawing parent set the row height, and shrinks the window to the field.
void create_list(HWND hwnd, const CREATESTRUCTA* cs) {
    const DWORD owner_bits = owner_drawn(hwnd) ? LBS_OWNERDRAWFIXED : 0;
    const DWORD strings = (style_bits(hwnd) & CBS_HASSTRINGS) ? LBS_HASSTRINGS : 0;
    const DWORD sort = (style_bits(hwnd) & CBS_SORT) ? LBS_SORT : 0;
    // The scroll-bar styles name the dropped list's bars: the field keeps
    // none of its own, else it would show a bar beside its drop button.
    const DWORD bars = style_bits(hwnd) & (WS_VSCROLL | WS_HSCROLL);
    if (bars != 0)
        SetWindowLongPtrA(hwnd, GWL_STYLE, static_cast<LONG_PTR>(style_bits(hwnd) & ~bars));
    // As a WS_POPUP window the list is owned by the combo and not clipped to it. It starts hidden,
    // and the height of 10 is provisional because drop() sizes it each time.
    HWND list = CreateWindowExA(WS_EX_TOOLWINDOW, WC_COMBOLBOX, "", WS_POPUP | owner_bits | strings | sort | bars, 0,
                                0, cs->cx, 10, hwnd, nullptr, nullptr, nullptr);
    ComboState& s = combos().of(hwnd);
    s.list = list;
    const int field = field_height(hwnd);
    // The creation height covers field and list together: 120 with a 22-pixel field leaves 98 for
    // the list. A height no larger than the field leaves 0, and dropped_rect() then falls back to
    // one row.
    s.list_height = std::max(0, cs->cy - field);
    if (list != nullptr)
        bind_combo_list(list, hwnd);
    if (list != nullptr && owner_drawn(hwnd) && cs->hwndParent != nullptr) {
        MEASUREITEMSTRUCT mis{};
        mis.CtlType = ODT_COMBOBOX;
        mis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
        mis.itemWidth = static_cast<UINT>(cs->cx);
        // Filled in beforehand, so a parent that ignores WM_MEASUREITEM gets the default row
        // height.
        mis.itemHeight = static_cast<UINT>(default_item_height(hwnd));
        SendMessageA(cs->hwndParent, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
        if (mis.itemHeight > 0)
            SendMessageA(list, LB_SETITEMHEIGHT, 0, MAKELONG(mis.itemHeight, 0));
    }
    // The window keeps the field's height; the rest was the list's.
    SetWindowPos(hwnd, nullptr, 0, 0, cs->cx, field, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Works out the index a key leads to on a closed list, without changing anything. With 5 items and
// item 4 selected, Down stays at 4. The answer for other keys is -2, since -1 is what End gives
// for an empty list.
int key_step(HWND hwnd, WPARAM vk) {
    const int count = static_cast<int>(to_list(hwnd, LB_GETCOUNT));
    const int from = combos().of(hwnd).selected;
    switch (vk) {
    case VK_UP:
    case VK_LEFT: return std::max(0, from - 1);
    case VK_DOWN:
    case VK_RIGHT: return from < 0 ? 0 : std::min(count - 1, from + 1);
    case VK_HOME: return 0;
    case VK_END: return count - 1;
    default: return -2;
    }
}

// F4 toggles the list, and closing it this way accepts the highlighted row, unlike a click on the
// field, which cancels.
LRESULT key_down(HWND hwnd, WPARAM vk, LPARAM lParam) {
    ComboState& s = combos().of(hwnd);
    if (vk == VK_F4 || (vk == VK_DOWN && GetKeyState(VK_MENU) < 0)) {
        if (s.dropped)
            close_up(hwnd, true);
        else
            drop(hwnd);
        return 0;
    }
    if (s.dropped) {  // the dropped list takes the keys while the combo keeps the focus
        to_list(hwnd, WM_KEYDOWN, vk, lParam);
        return 0;
    }
    const int target = key_step(hwnd, vk);
    if (target == -2)
        return DefWindowProcA(hwnd, WM_KEYDOWN, vk, lParam);
    // A key that leaves the selection where it is, such as Up on the first item, sends no
    // CBN_SELCHANGE.
    if (target >= 0 && target != s.selected) {
        commit(hwnd, target);
        notify_parent_command(hwnd, CBN_SELCHANGE);
    }
    return 0;
}

// Item messages go to the list, CB_ answering as LB_ does.
struct Forward {
    UINT combo;
    UINT list;
};
// These messages take the same parameters in both families and leave the selection alone, so they
// pass through unchanged. Messages that add or remove items belong in item_change(), which keeps
// the selected index right.
constexpr Forward kForwards[] = {
    {CB_GETCOUNT, LB_GETCOUNT},         {CB_GETLBTEXT, LB_GETTEXT},         {CB_GETLBTEXTLEN, LB_GETTEXTLEN},
    {CB_FINDSTRING, LB_FINDSTRING},     {CB_FINDSTRINGEXACT, LB_FINDSTRINGEXACT},
    {CB_GETITEMDATA, LB_GETITEMDATA},   {CB_SETITEMDATA, LB_SETITEMDATA},
};

// Changes the items and then adjusts the committed index so that it still names the same item.
// With item 3 selected, deleting item 1 makes it 2 and inserting at 2 makes it 4. Deleting the
// selected item itself, or clearing the list, commits -1.
LRESULT item_change(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    ComboState& s = combos().of(hwnd);
    const int before = static_cast<int>(to_list(hwnd, LB_GETCOUNT));
    LRESULT r = CB_ERR;
    if (msg == CB_ADDSTRING)
        r = to_list(hwnd, LB_ADDSTRING, 0, lParam);
    else if (msg == CB_INSERTSTRING)
        r = to_list(hwnd, LB_INSERTSTRING, wParam, lParam);
    else if (msg == CB_DELETESTRING)
        r = to_list(hwnd, LB_DELETESTRING, wParam);
    else
        r = to_list(hwnd, LB_RESETCONTENT);
    if (r < 0)
        return r;
    // Adding and inserting answer with the new item's position, which a sorted list or an insert
    // at -1 decides for itself. Deleting answers with the remaining count, so the position must
    // come from wParam.
    const int index = static_cast<int>(msg == CB_DELETESTRING ? wParam : r);
    if (msg == CB_RESETCONTENT || (msg == CB_DELETESTRING && index == s.selected))
        commit(hwnd, -1);
    else if (msg == CB_DELETESTRING && index < s.selected)
        --s.selected;
    else if ((msg == CB_ADDSTRING || msg == CB_INSERTSTRING) && s.selected >= index &&
             static_cast<int>(to_list(hwnd, LB_GETCOUNT)) > before)
        ++s.selected;
    return msg == CB_RESETCONTENT ? 0 : r;
}

}  // namespace

// Lets code outside this file's unnamed namespace end a drop with a pick or a cancel.
void combo_list_ended(HWND combo, bool chosen) {
    close_up(combo, chosen);
}

// The forwarding table is tried first, so a message listed there does not reach the switch.
LRESULT combo_box_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    for (const Forward& f : kForwards)
        if (msg == f.combo)
            return to_list(hwnd, f.list, wParam, lParam);
    switch (msg) {
    case WM_CREATE:
        create_list(hwnd, reinterpret_cast<const CREATESTRUCTA*>(lParam));
        return 0;
    case CB_ADDSTRING:
    case CB_INSERTSTRING:
    case CB_DELETESTRING:
    case CB_RESETCONTENT:
        return item_change(hwnd, msg, wParam, lParam);
    case CB_GETCURSEL:
        // Answers the committed index, even while the user is moving through the dropped list.
        return combos().of(hwnd).selected;
    case CB_SETCURSEL: {
        // The cast brings a WPARAM of -1 back to a negative index, which clears the selection and
        // answers CB_ERR. An index past the end also answers CB_ERR but leaves the selection as it
        // was.
        const int index = static_cast<int>(wParam);
        if (index >= static_cast<int>(to_list(hwnd, LB_GETCOUNT)))
            return CB_ERR;
        commit(hwnd, index < 0 ? -1 : index);
        return index < 0 ? CB_ERR : index;
    }
    case CB_SELECTSTRING: {
        const LRESULT found = to_list(hwnd, LB_FINDSTRING, wParam, lParam);
        if (found >= 0)
            commit(hwnd, static_cast<int>(found));
        return found;
    }
    case CB_SHOWDROPDOWN:
        if (wParam)
            drop(hwnd);
        else
            close_up(hwnd, false);
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return combos().of(hwnd).dropped ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT:
        if (lParam == 0)
            return CB_ERR;
        {
            // Covers field and list together, from the field's top to the list's bottom, whether
            // or not the list is down.
            RECT r{};
            GetWindowRect(hwnd, &r);
            const RECT list = dropped_rect(hwnd);
            *reinterpret_cast<RECT*>(lParam) = RECT{r.left, r.top, r.right, list.bottom};
        }
        return TRUE;
    case CB_GETITEMHEIGHT:
        // A wParam of -1 asks for the field's height and other values for the height of a list
        // row.
        return wParam == static_cast<WPARAM>(-1) ? field_height(hwnd) : to_list(hwnd, LB_GETITEMHEIGHT);
    case CB_SETITEMHEIGHT:
        return to_list(hwnd, LB_SETITEMHEIGHT, 0, lParam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // The combo takes the focus before dropping, because the dropped list gets its keys
        // through it.
        SetFocus(hwnd);
        if (combos().of(hwnd).dropped)
            close_up(hwnd, false);
        else
            drop(hwnd);
        return 0;
    case WM_KEYDOWN:
        return key_down(hwnd, wParam, lParam);
    case WM_GETDLGCODE:
        // A dropped list keeps Return and Escape from the dialog.
        return DLGC_WANTARROWS | DLGC_WANTCHARS | (combos().of(hwnd).dropped ? DLGC_WANTMESSAGE : 0);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // Losing the focus cancels an open list, and the parent gets the closing notifications
        // before CBN_KILLFOCUS.
        if (msg == WM_KILLFOCUS && combos().of(hwnd).dropped)
            close_up(hwnd, false);
        InvalidateRect(hwnd, nullptr, TRUE);
        notify_parent_command(hwnd, msg == WM_SETFOCUS ? CBN_SETFOCUS : CBN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_SETFONT: {
        // The default handler sees the font before the list's row height is worked out again.
        const LRESULT r = DefWindowProcA(hwnd, msg, wParam, lParam);
        if (HWND list = combos().of(hwnd).list)
            SendMessageA(list, LB_SETITEMHEIGHT, 0, MAKELONG(default_item_height(hwnd), 0));
        return r;
    }
    case WM_PAINT:
        paint(hwnd);
        return 0;
    case WM_DESTROY:
        if (HWND list = combos().of(hwnd).list) {
            // Cleared before the list is destroyed, so that messages arriving during its
            // destruction find no list and get CB_ERR.
            combos().of(hwnd).list = nullptr;
            DestroyWindow(list);
        }
        return 0;
    case WM_NCDESTROY:
        // State is dropped with the window's last message. Any later of() for this handle would
        // create a fresh entry.
        combos().forget(hwnd);
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

}  // namespace platform::ui_detail
