// The button class: push and default buttons, check boxes and radio
// buttons (automatic ones grouped by WS_GROUP), group boxes and owner-drawn
// buttons, which their parent draws through WM_DRAWITEM.
#include <string>

#include "platform/ui/control_state.h"
#include "platform/ui/controls.h"
#include "platform/ui/input.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/paint.h"
#include "platform/ui/ui_state.h"
#include "platform/ui/window.h"

namespace platform::ui_detail {

namespace {

// Window procedure state and drawing for buttons. button_proc turns mouse, key and BM_ messages
// into changes of a per-window ButtonState, and redraw or paint shows the result. A press sets
// tracking and takes the capture, moves toggle the pushed look, and a release inside the client
// area goes to click, which updates automatic check marks before it notifies the parent. Space and
// BM_CLICK enter at click directly. The button's kind is not held in the state but read from the
// window style each time, so a style change alters both behaviour and look.
struct ButtonState {
    bool pressed = false;  // shown pushed in (mouse down inside, or BM_SETSTATE)
    bool tracking = false; // the left button went down on it
    int check = BST_UNCHECKED;
    HBITMAP image = nullptr;
};

// Allocated once and never deleted, so the table stays valid for windows torn down while static
// objects are being destroyed.
ControlStates<ButtonState>& buttons() {
    static auto* states = new ControlStates<ButtonState>;
    return *states;
}

DWORD kind_of(HWND hwnd) {
    return style_bits(hwnd) & BS_TYPEMASK;
}

// With the mouse captured, positions left of or above the button arrive as negative 16-bit values:
// a low word of 65531 becomes -5 and fails the test. The right and bottom edges are exclusive, so
// in a button 75 wide x = 74 is inside and 75 is not.
bool inside_client(HWND hwnd, LPARAM lParam) {
    RECT r{};
    GetClientRect(hwnd, &r);
    const POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    return p.x >= 0 && p.y >= 0 && p.x < r.right && p.y < r.bottom;
}

// The parent draws an owner-drawn button; action says what changed.
void send_draw_item(HWND hwnd, HDC dc, UINT action) {
    HWND parent = GetParent(hwnd);
    if (parent == nullptr)
        return;
    // Zeroed first, because the state flags below are only ORed in.
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
    dis.itemAction = action;
    const ButtonState& s = buttons().of(hwnd);
    if (s.pressed)
        dis.itemState |= ODS_SELECTED;
    if (!IsWindowEnabled(hwnd))
        dis.itemState |= ODS_DISABLED;
    if (GetFocus() == hwnd)
        dis.itemState |= ODS_FOCUS;
    dis.hwndItem = hwnd;
    dis.hDC = dc;
    GetClientRect(hwnd, &dis.rcItem);
    // Sent, not posted: the parent must finish drawing before this returns, since the record is on
    // the stack and the caller then gives up the DC.
    SendMessageA(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

// A change of look drawn at once, as a button does while it is pressed.
void redraw(HWND hwnd, UINT action) {
    // Ordinary kinds are only invalidated and change at the next WM_PAINT. An owner-drawn button
    // is drawn here directly, because the paint path reports ODA_DRAWENTIRE and the parent would
    // not learn that only the selection or focus changed.
    if (kind_of(hwnd) != static_cast<DWORD>(BS_OWNERDRAW)) {
        InvalidateRect(hwnd, nullptr, TRUE);
        return;
    }
    if (!IsWindowVisible(hwnd))
        return;
    HDC dc = GetDC(hwnd);
    send_draw_item(hwnd, dc, action);
    ReleaseDC(hwnd, dc);
}

// A disabled mark is drawn grey on the face colour, so a choice that cannot
// be made does not look live.
void paint_mark(HDC dc, const RECT& box, DWORD kind, int check, bool enabled) {
    const bool radio = kind == static_cast<DWORD>(BS_RADIOBUTTON) || kind == static_cast<DWORD>(BS_AUTORADIOBUTTON);
    // The grey pen and brush exist only for a disabled mark and are deleted at the end. The face
    // brush belongs to the system and must not be deleted.
    HGDIOBJ grey_pen = enabled ? nullptr : CreatePen(PS_SOLID, 1, GetSysColor(COLOR_GRAYTEXT));
    HGDIOBJ grey_brush = enabled ? nullptr : reinterpret_cast<HGDIOBJ>(CreateSolidBrush(GetSysColor(COLOR_GRAYTEXT)));
    HGDIOBJ face = reinterpret_cast<HGDIOBJ>(GetSysColorBrush(COLOR_BTNFACE));
    HGDIOBJ old_pen = SelectObject(dc, enabled ? GetStockObject(BLACK_PEN) : grey_pen);
    HGDIOBJ old_brush = SelectObject(dc, enabled ? GetStockObject(WHITE_BRUSH) : face);
    if (radio)
        Ellipse(dc, box.left, box.top, box.right, box.bottom);
    else
        Rectangle(dc, box.left, box.top, box.right, box.bottom);
    // Any state other than unchecked gets the same mark.
    if (check != BST_UNCHECKED) {
        // The brush this returns is ignored: old_brush already holds the one to put back.
        SelectObject(dc, enabled ? GetStockObject(BLACK_BRUSH) : grey_brush);
        if (radio) {
            // In the 13 pixel box an inset of 4 on each side leaves a dot 5 pixels across.
            Ellipse(dc, box.left + 4, box.top + 4, box.right - 4, box.bottom - 4);
        } else {
            // For a box at 0,0 to 13,13 the tick runs from 3,6 down to 5,9 and up to 10,3.
            MoveToEx(dc, box.left + 3, box.top + 6, nullptr);
            LineTo(dc, box.left + 5, box.top + 9);
            LineTo(dc, box.right - 3, box.top + 3);
        }
    }
    // The DC's own objects go back first, as a pen or brush must not be deleted while it is
    // selected.
    SelectObject(dc, old_brush);
    SelectObject(dc, old_pen);
    if (grey_pen != nullptr)
        DeleteObject(grey_pen);
    if (grey_brush != nullptr)
        DeleteObject(grey_brush);
}

void paint(HWND hwnd) {
    PAINTSTRUCT ps;
    // Once BeginPaint has given a DC, each way out must pass through EndPaint.
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc == nullptr)
        return;
    const DWORD kind = kind_of(hwnd);
    if (kind == static_cast<DWORD>(BS_OWNERDRAW)) {
        send_draw_item(hwnd, dc, ODA_DRAWENTIRE);
        EndPaint(hwnd, &ps);
        return;
    }
    RECT r{};
    GetClientRect(hwnd, &r);
    HFONT font = control_font(hwnd);
    // Without a control font the DC keeps its current one, and the null in old skips the restore
    // at the end.
    HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, IsWindowEnabled(hwnd) ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT));
    const std::string text = window_text(hwnd);
    const ButtonState& s = buttons().of(hwnd);
    if (kind == static_cast<DWORD>(BS_GROUPBOX)) {
        // The frame starts 6 pixels down so that its top line runs behind the caption. The inside
        // is not filled.
        RECT frame{r.left, r.top + 6, r.right, r.bottom};
        draw_3d_rect(dc, frame, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
        SIZE size{};
        GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
        // The face-coloured patch breaks the frame line behind the caption. Text starts at 8 and
        // the patch spans 6 to 10 plus the text width, leaving 2 pixels clear on both sides.
        RECT label{r.left + 6, r.top, r.left + 10 + size.cx, r.top + size.cy};
        FillRect(dc, &label, GetSysColorBrush(COLOR_BTNFACE));
        TextOutA(dc, r.left + 8, r.top, text.c_str(), static_cast<int>(text.size()));
    } else if (kind == static_cast<DWORD>(BS_CHECKBOX) || kind == static_cast<DWORD>(BS_AUTOCHECKBOX) ||
               kind == static_cast<DWORD>(BS_RADIOBUTTON) || kind == static_cast<DWORD>(BS_AUTORADIOBUTTON)) {
        FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
        // Centres the 13 pixel mark: in a client area 20 high, top is 3 and the mark covers rows 3
        // to 15. The label begins at 17, 4 pixels after it.
        const int top = (r.bottom - 13) / 2;
        paint_mark(dc, RECT{r.left, top, r.left + 13, top + 13}, kind, s.check, IsWindowEnabled(hwnd) != FALSE);
        RECT label{r.left + 17, r.top, r.right, r.bottom};
        DrawTextA(dc, text.c_str(), -1, &label, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    } else {
        FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
        if (kind == static_cast<DWORD>(BS_DEFPUSHBUTTON))
            FrameRect(dc, &r, stock_brush(BLACK_BRUSH));
        // A default button's black frame takes the outermost pixel, so its 3D edge moves in by one
        // to keep the frame visible.
        RECT edge = kind == static_cast<DWORD>(BS_DEFPUSHBUTTON) ? RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1} : r;
        DrawEdge(dc, &edge, s.pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
        RECT label = r;
        // Shifting the label one pixel right and down, along with the sunken edge, makes the
        // button look pushed in.
        if (s.pressed)
            label = RECT{label.left + 1, label.top + 1, label.right + 1, label.bottom + 1};
        // With BS_BITMAP set but no image given yet, the button falls back to its text.
        if ((style_bits(hwnd) & BS_BITMAP) && s.image != nullptr) {
            BITMAP bm{};
            GetObjectA(s.image, sizeof bm, &bm);
            HDC memory = CreateCompatibleDC(dc);
            HGDIOBJ previous = SelectObject(memory, s.image);
            // Centred using the unshifted size plus the label's offset: a 32 pixel bitmap in an 80
            // pixel button starts at x = 24, or 25 while pressed.
            BitBlt(dc, label.left + (r.right - r.left - bm.bmWidth) / 2,
                   label.top + (r.bottom - r.top - bm.bmHeight) / 2, bm.bmWidth, bm.bmHeight, memory, 0, 0, SRCCOPY);
            // The bitmap is deselected before the memory DC goes. It is not deleted, because this
            // class does not own it.
            SelectObject(memory, previous);
            DeleteDC(memory);
        } else {
            DrawTextA(dc, text.c_str(), -1, &label, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
    }
    if (old != nullptr)
        SelectObject(dc, old);
    EndPaint(hwnd, &ps);
}

bool is_auto_radio(HWND hwnd) {
    return kind_of(hwnd) == static_cast<DWORD>(BS_AUTORADIOBUTTON);
}

// An automatic radio button checks itself and clears the other automatic
// radio buttons of its group: from the sibling that starts the group
// (WS_GROUP) up to the next one that starts another.
void check_in_group(HWND hwnd) {
    HWND parent = GetParent(hwnd);
    if (parent == nullptr) {
        SendMessageA(hwnd, BM_SETCHECK, BST_CHECKED, 0);
        return;
    }
    // A local copy of the list, so messages sent in the loop cannot disturb the iteration.
    const std::vector<HWND> siblings = children_of(parent);
    size_t self = 0;
    while (self < siblings.size() && siblings[self] != hwnd)
        ++self;
    // Walks back to the nearest sibling with WS_GROUP, this button included, or to the first child
    // if there is none. With siblings A (WS_GROUP), B, C, D (WS_GROUP) and C clicked, first ends
    // at A, and the loop below covers A to C and stops at D.
    size_t first = self;
    while (first > 0 && !(style_bits(siblings[first]) & WS_GROUP))
        --first;
    for (size_t i = first; i < siblings.size(); ++i) {
        if (i > first && (style_bits(siblings[i]) & WS_GROUP))
            break;
        // Other kinds of control in the range are passed over. Going through BM_SETCHECK means a
        // button repaints only if its mark really changes.
        if (siblings[i] != hwnd && is_auto_radio(siblings[i]))
            SendMessageA(siblings[i], BM_SETCHECK, BST_UNCHECKED, 0);
    }
    // Set last, so the group does not show two marks while the others are being cleared.
    SendMessageA(hwnd, BM_SETCHECK, BST_CHECKED, 0);
}

// The mark changes before BN_CLICKED, so a parent that asks for the check state in its handler
// gets the new one. Plain check boxes and radio buttons are not changed here; their parent sets
// them. Nothing is read from the state after the notification.
void click(HWND hwnd) {
    const DWORD kind = kind_of(hwnd);
    // Only a checked box becomes unchecked; any other state becomes checked.
    if (kind == static_cast<DWORD>(BS_AUTOCHECKBOX))
        SendMessageA(hwnd, BM_SETCHECK, buttons().of(hwnd).check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
    if (kind == static_cast<DWORD>(BS_AUTORADIOBUTTON))
        check_in_group(hwnd);
    notify_parent_command(hwnd, BN_CLICKED);
}

// For these kinds the second press of a double click becomes BN_DOUBLECLICKED and starts no
// tracking, so the release after it sends nothing. The parent sees BN_CLICKED, then
// BN_DOUBLECLICKED. Other buttons report two BN_CLICKED.
bool sends_double_clicks(HWND hwnd) {
    const DWORD kind = kind_of(hwnd);
    return kind == static_cast<DWORD>(BS_OWNERDRAW) || kind == static_cast<DWORD>(BS_RADIOBUTTON) ||
           kind == static_cast<DWORD>(BS_AUTORADIOBUTTON) || (style_bits(hwnd) & BS_NOTIFY);
}

void press(HWND hwnd) {
    ButtonState& s = buttons().of(hwnd);
    s.tracking = true;
    // Set before SetFocus, whose WM_SETFOCUS may draw an owner-drawn button at once and should
    // already show it selected.
    s.pressed = true;
    if (kind_of(hwnd) != static_cast<DWORD>(BS_GROUPBOX))
        SetFocus(hwnd);
    // The capture keeps moves and the release coming here when the mouse leaves the button;
    // without it, tracking could stay set.
    SetCapture(hwnd);
    redraw(hwnd, ODA_SELECT);
}

}  // namespace

LRESULT button_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT:
        paint(hwnd);
        return 0;
    case WM_LBUTTONDOWN:
        press(hwnd);
        return 0;
    case WM_LBUTTONDBLCLK:
        if (sends_double_clicks(hwnd)) {
            notify_parent_command(hwnd, BN_DOUBLECLICKED);
            return 0;
        }
        press(hwnd);  // other buttons take the second press as a press
        return 0;
    case WM_MOUSEMOVE: {
        ButtonState& s = buttons().of(hwnd);
        if (!s.tracking)
            return 0;
        const bool inside = inside_client(hwnd, lParam);
        // Redraws only when the mouse crosses the border, popping the button up on the way out and
        // pushing it in again on return.
        if (inside != s.pressed) {
            s.pressed = inside;
            redraw(hwnd, ODA_SELECT);
        }
        return 0;
    }
    case WM_LBUTTONUP: {
        ButtonState& s = buttons().of(hwnd);
        // Both flags are copied and cleared before anything is drawn or sent, so the redraw shows
        // the button raised and a message arriving during click finds no press under way.
        const bool was_tracking = s.tracking;
        s.tracking = false;
        const bool was_pressed = s.pressed;
        s.pressed = false;
        if (GetCapture() == hwnd)
            ReleaseCapture();
        if (was_pressed)
            redraw(hwnd, ODA_SELECT);
        // A click needs the press to have started here and the release to be inside. A button
        // pushed in only by BM_SETSTATE is raised again but not clicked.
        if (was_tracking && inside_client(hwnd, lParam))
            click(hwnd);
        return 0;
    }
    case WM_KEYDOWN:
        if (wParam == VK_SPACE) {
            click(hwnd);
            return 0;
        }
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // Only owner-drawn buttons are redrawn, since the drawing in paint shows no focus.
        if (kind_of(hwnd) == static_cast<DWORD>(BS_OWNERDRAW))
            redraw(hwnd, ODA_FOCUS);
        return 0;
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case BM_CLICK:
        click(hwnd);
        return 0;
    case BM_GETCHECK:
        return buttons().of(hwnd).check;
    case BM_SETCHECK: {
        ButtonState& s = buttons().of(hwnd);
        const int check = static_cast<int>(wParam);
        // Setting the same value again causes no repaint, which spares flicker when a whole radio
        // group is updated.
        if (s.check != check) {
            s.check = check;
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    }
    case BM_GETSTATE: {
        const ButtonState& s = buttons().of(hwnd);
        return s.check | (s.pressed ? BST_PUSHED : 0) | (GetFocus() == hwnd ? BST_FOCUS : 0);
    }
    case BM_SETSTATE: {
        ButtonState& s = buttons().of(hwnd);
        if (s.pressed != (wParam != 0)) {
            s.pressed = wParam != 0;
            redraw(hwnd, ODA_SELECT);
        }
        return 0;
    }
    case BM_SETSTYLE: {
        // Only the low 16 bits, the button's own styles, are replaced; the window styles above
        // them stay. A style of 0x50010001 with wParam 0 becomes 0x50010000, turning a default
        // button into a plain one.
        const LONG_PTR style = (GetWindowLongPtrA(hwnd, GWL_STYLE) & ~0xFFFF) | (wParam & 0xFFFF);
        SetWindowLongPtrA(hwnd, GWL_STYLE, style);
        if (lParam != 0)
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    case BM_SETIMAGE: {
        ButtonState& s = buttons().of(hwnd);
        // The old bitmap is handed back undeleted, so the caller stays responsible for both. An
        // image type other than IMAGE_BITMAP leaves the current one in place.
        HBITMAP previous = s.image;
        if (wParam == IMAGE_BITMAP)
            s.image = reinterpret_cast<HBITMAP>(lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(previous);
    }
    case WM_SETTEXT: {
        // The default handling comes first, so the repaint finds the new text.
        const LRESULT r = DefWindowProcA(hwnd, msg, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return r;
    }
    case WM_NCDESTROY:
        // Drops the window's entry; a ButtonState reference taken earlier must not be used after
        // this.
        buttons().forget(hwnd);
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

}  // namespace platform::ui_detail
