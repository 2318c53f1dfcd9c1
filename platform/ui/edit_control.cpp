// The edit class: a text the user types into, with a length limit that
// binds typed text only, digits-only (ES_NUMBER) and password (ES_PASSWORD)
// forms, a selection, the modified flag, and EN_UPDATE / EN_CHANGE for
// program writes and typing alike.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/ui/clipboard.h"
#include "platform/ui/control_state.h"
#include "platform/ui/controls.h"
#include "platform/ui/input.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/paint.h"
#include "platform/ui/ui_state.h"
#include "platform/ui/window.h"

namespace platform::ui_detail {

namespace {

// An edit holds at most this much unless a program sets another limit.
constexpr size_t kDefaultLimit = 30000;
// EM_LIMITTEXT 0 lifts the limit to the largest an edit can hold.
constexpr size_t kLargestLimit = 0x7FFFFFFE;

// What an edit keeps besides its text, which stays with the window and is read back through
// stored_text. anchor and caret are byte offsets into that text; equal values mean no selection.
// The read-only, digits-only and multiline settings are not here but are read from the window's
// style bits each time.
struct EditState {
    size_t anchor = 0;  // the selection runs from anchor to caret, either way
    size_t caret = 0;
    size_t limit = kDefaultLimit;
    // Set by replace_selection and cleared by a WM_SETTEXT write; EM_SETMODIFY can force either
    // value.
    bool modified = false;
    // Zero means plain text. Any other value is shown in place of each byte and also blocks
    // copying and cutting.
    char password = 0;
};

ControlStates<EditState>& edits() {
    // Allocated once and never deleted, so windows destroyed late during program exit still find
    // their state.
    static auto* states = new ControlStates<EditState>;
    return *states;
}

std::string stored_text(HWND hwnd) {
    return window_text(hwnd);
}

// Writes the text without notifying, as every change here goes through it
// before the notifications it owes.
void store_text(HWND hwnd, const std::string& text) {
    // Calls the default procedure directly. Sending WM_SETTEXT to the window would come back
    // through edit_proc, which resets the caret and the modified flag and sends its own
    // notifications.
    DefWindowProcA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void announce_change(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, TRUE);
    notify_parent_command(hwnd, EN_UPDATE);
    notify_parent_command(hwnd, EN_CHANGE);
}

// Shift with the arrow keys can put the caret before the anchor, so code needing a range takes it
// through these two: anchor 5 and caret 2 give 2 to 5.
size_t sel_low(const EditState& s) { return std::min(s.anchor, s.caret); }
size_t sel_high(const EditState& s) { return std::max(s.anchor, s.caret); }

// Replaces the selection with insert, cut to what the limit leaves room for
// when typed; returns false when nothing changed.
bool replace_selection(HWND hwnd, std::string insert, bool typed) {
    EditState& s = edits().of(hwnd);
    std::string text = stored_text(hwnd);
    // The offsets are clamped to the current text, so replace below cannot be given a start past
    // its end.
    const size_t low = std::min(sel_low(s), text.size());
    const size_t high = std::min(sel_high(s), text.size());
    const size_t kept = text.size() - (high - low);
    // Text set by the program may already exceed the limit, so the comparison keeps the unsigned
    // subtraction from wrapping. With limit 5, "abcd" and two characters selected, kept is 2 and
    // room is 3, so inserting "wxyz" puts in "wxy".
    const size_t room = s.limit > kept ? s.limit - kept : 0;
    // The cut applies to pasted and EM_REPLACESEL text as well as typing. typed only decides what
    // happens when nothing fits: typing then leaves the selection as it was, while the others go
    // on to remove it.
    if (insert.size() > room) {
        insert.resize(room);
        notify_parent_command(hwnd, EN_MAXTEXT);
        if (insert.empty() && typed)
            return false;
    }
    if (insert.empty() && low == high)
        return false;
    text.replace(low, high - low, insert);
    // The selection, the flag and the text are all updated before announce_change, so a parent
    // that queries the edit from its EN_CHANGE handler sees the finished state.
    s.anchor = s.caret = low + insert.size();
    s.modified = true;
    store_text(hwnd, text);
    announce_change(hwnd);
    return true;
}

bool digits_only(HWND hwnd) {
    return (style_bits(hwnd) & ES_NUMBER) != 0;
}

bool read_only(HWND hwnd) {
    return (style_bits(hwnd) & ES_READONLY) != 0;
}

void typed_character(HWND hwnd, unsigned char ch) {
    if (read_only(hwnd))
        return;
    EditState& s = edits().of(hwnd);
    // Backspace and Return lie below 0x20, so both must be handled before the test that drops
    // control characters.
    if (ch == VK_BACK) {
        if (s.anchor == s.caret) {
            if (s.caret == 0)
                return;
            // With no selection, Backspace selects the character before the caret and deletes
            // that: caret 3 moves the anchor to 2 and removes offset 2.
            s.anchor = s.caret - 1;
        }
        replace_selection(hwnd, std::string(), true);
        return;
    }
    if (ch == '\r' && (style_bits(hwnd) & ES_MULTILINE)) {
        replace_selection(hwnd, "\r\n", true);
        return;
    }
    if (ch < 0x20)
        return;  // other control characters type nothing
    if (digits_only(hwnd) && (ch < '0' || ch > '9'))
        return;
    replace_selection(hwnd, std::string(1, static_cast<char>(ch)), true);
}

// Cut, copy, paste and clear through the clipboard. A password edit
// never gives its text away; a single-line edit pastes the first line.
void clipboard_command(HWND hwnd, UINT msg) {
    EditState& s = edits().of(hwnd);
    const std::string text = stored_text(hwnd);
    const size_t low = std::min(sel_low(s), text.size()), high = std::min(sel_high(s), text.size());
    // Nothing is put on the clipboard for an empty selection, so its earlier contents survive.
    // This runs before the read-only check, which lets a read-only edit still copy.
    if ((msg == WM_COPY || msg == WM_CUT) && s.password == 0 && high > low)
        set_clipboard_text(hwnd, text.substr(low, high - low));
    if (read_only(hwnd) || msg == WM_COPY)
        return;
    if (msg == WM_PASTE) {
        std::string pasted = clipboard_text();
        // When there is no line break, find_first_of returns npos and substr keeps the whole text.
        if (!(style_bits(hwnd) & ES_MULTILINE))
            pasted = pasted.substr(0, pasted.find_first_of("\r\n"));
        if (!pasted.empty())
            replace_selection(hwnd, pasted, false);
        return;
    }
    // WM_CUT reaches this after its copy above. A password edit ignores the cut entirely, as
    // deleting text that was never copied would lose it, but WM_CLEAR still works there.
    if (msg == WM_CLEAR || s.password == 0)
        replace_selection(hwnd, std::string(), false);
}

void move_caret(HWND hwnd, size_t to) {
    EditState& s = edits().of(hwnd);
    s.caret = to;
    // GetKeyState is negative while the key is held. Without Shift the anchor follows the caret
    // and the selection collapses; with Shift it stays put and the selection grows or shrinks.
    if (GetKeyState(VK_SHIFT) >= 0)
        s.anchor = to;
    InvalidateRect(hwnd, nullptr, TRUE);
}

bool key_down(HWND hwnd, WPARAM vk) {
    EditState& s = edits().of(hwnd);
    const size_t length = stored_text(hwnd).size();
    // True means the key was consumed, even if it changed nothing, such as Delete at the end of
    // the text; false sends it on to the default procedure.
    switch (vk) {
    case VK_DELETE:
        if (read_only(hwnd))
            return true;
        if (s.anchor == s.caret) {
            if (s.caret >= length)
                return true;
            // Delete borrows the selection too: the anchor goes one past the caret, so
            // replace_selection removes the character after it.
            s.anchor = s.caret + 1;
        }
        replace_selection(hwnd, std::string(), true);
        return true;
    case VK_LEFT: move_caret(hwnd, s.caret > 0 ? s.caret - 1 : 0); return true;
    case VK_RIGHT: move_caret(hwnd, std::min(s.caret + 1, length)); return true;
    case VK_HOME: move_caret(hwnd, 0); return true;
    case VK_END: move_caret(hwnd, length); return true;
    default: return false;
    }
}

std::string shown_text(HWND hwnd) {
    const EditState& s = edits().of(hwnd);
    std::string text = stored_text(hwnd);
    // The mask has the same length as the text, so caret and selection offsets measure correctly
    // against what is shown.
    if (s.password != 0)
        std::fill(text.begin(), text.end(), s.password);
    return text;
}

int text_width(HDC dc, const std::string& text, size_t count) {
    SIZE size{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(std::min(count, text.size())), &size);
    return size.cx;
}

// Text starts kMargin + 2 pixels from the left edge in both paint and caret_at. The two must
// agree, or clicks would land beside the character aimed at.
constexpr int kMargin = 2;

void paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc == nullptr)
        return;
    RECT r{};
    GetClientRect(hwnd, &r);
    const bool grey = !IsWindowEnabled(hwnd) || read_only(hwnd);
    // The border and client edge lie outside the client area, drawn with
    // the rest of the non-client area.
    FillRect(dc, &r, GetSysColorBrush(grey ? COLOR_BTNFACE : COLOR_WINDOW));
    HFONT font = control_font(hwnd);
    HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
    const std::string text = shown_text(hwnd);
    const EditState& s = edits().of(hwnd);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    const int x = r.left + kMargin + 2;
    // Multiline text starts at the top; single-line text is centred, so a client height of 20 with
    // a text height of 14 gives y = 3.
    const int y = (style_bits(hwnd) & ES_MULTILINE) ? r.top + kMargin : (r.bottom - tm.tmHeight) / 2;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    TextOutA(dc, x, y, text.c_str(), static_cast<int>(text.size()));
    const bool focused = GetFocus() == hwnd;
    // The whole text is already drawn, so the selected part is covered with a highlight band and
    // drawn again in the highlight colour. Both this and the caret appear only with the focus.
    if (focused && s.anchor != s.caret) {
        const size_t low = sel_low(s), high = sel_high(s);
        RECT band{x + text_width(dc, text, low), y, x + text_width(dc, text, high), y + tm.tmHeight};
        FillRect(dc, &band, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        const std::string part = text.substr(std::min(low, text.size()), high - low);
        TextOutA(dc, band.left, y, part.c_str(), static_cast<int>(part.size()));
    }
    if (focused) {
        // The caret is a plain line drawn with the rest of the edit, which is why each caret move,
        // selection change and focus change invalidates the window.
        const int cx = x + text_width(dc, text, s.caret);
        HGDIOBJ pen = SelectObject(dc, GetStockObject(BLACK_PEN));
        MoveToEx(dc, cx, y, nullptr);
        LineTo(dc, cx, y + tm.tmHeight);
        SelectObject(dc, pen);
    }
    // The font goes back before EndPaint, so the DC is not released with this control's font still
    // selected.
    if (old != nullptr)
        SelectObject(dc, old);
    EndPaint(hwnd, &ps);
}

// The character boundary nearest to a click.
size_t caret_at(HWND hwnd, int click_x) {
    HDC dc = GetDC(hwnd);
    HFONT font = control_font(hwnd);
    HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
    const std::string text = shown_text(hwnd);
    const int x0 = kMargin + 2;
    // Measures the text up to every boundary and keeps the closest. With 8-pixel characters the
    // boundaries are at 4, 12 and 20; a click at 9 is 5, 3 and 11 away, so the caret goes to 1. A
    // tie keeps the earlier boundary.
    size_t best = 0;
    int best_distance = std::abs(click_x - x0);
    for (size_t i = 1; i <= text.size(); ++i) {
        const int d = std::abs(click_x - (x0 + text_width(dc, text, i)));
        if (d < best_distance) {
            best = i;
            best_distance = d;
        }
    }
    if (old != nullptr)
        SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    return best;
}

void set_selection(HWND hwnd, WPARAM start, LPARAM end) {
    EditState& s = edits().of(hwnd);
    const size_t length = stored_text(hwnd).size();
    // Going through int makes -1 come out negative whether the caller passed it as 32 or 64 bits.
    const auto start_value = static_cast<long long>(static_cast<int>(start));
    const auto end_value = static_cast<long long>(static_cast<int>(end));
    if (start_value < 0) {  // -1 takes the selection away, leaving the caret
        s.anchor = s.caret;
    } else {
        s.anchor = std::min(static_cast<size_t>(start_value), length);
        // A negative end means the end of the text, so 0 and -1 select everything. A start beyond
        // the end is kept in that order, with the caret at the lower offset.
        s.caret = end_value < 0 ? length : std::min(static_cast<size_t>(end_value), length);
    }
    InvalidateRect(hwnd, nullptr, TRUE);
}

}  // namespace

LRESULT edit_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_NCCREATE: {
        const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        EditState& s = edits().of(hwnd);
        if (cs != nullptr && (static_cast<DWORD>(cs->style) & ES_PASSWORD))
            s.password = '*';
        // The default procedure still has to see this message, as its result decides whether
        // creation goes on.
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    case WM_SETTEXT: {
        // A program's write: the limit does not bind it, the text counts as
        // unmodified, and the parent hears of it as of any change.
        const char* text = reinterpret_cast<const char*>(lParam);
        store_text(hwnd, text != nullptr ? text : "");
        EditState& s = edits().of(hwnd);
        // The old offsets may lie beyond the new text, so the selection returns to the start.
        s.anchor = s.caret = 0;
        s.modified = false;
        InvalidateRect(hwnd, nullptr, TRUE);
        notify_parent_command(hwnd, EN_UPDATE);
        // A multiline edit sends only EN_UPDATE for a program's write, whereas announce_change
        // sends both notifications for edits of either kind.
        if (!(style_bits(hwnd) & ES_MULTILINE))
            notify_parent_command(hwnd, EN_CHANGE);
        return TRUE;
    }
    case WM_CHAR:
        // Ctrl+X, Ctrl+C and Ctrl+V arrive as these control characters.
        if (wParam == 0x18 || wParam == 0x03 || wParam == 0x16)
            return SendMessageA(hwnd, wParam == 0x18 ? WM_CUT : wParam == 0x03 ? WM_COPY : WM_PASTE, 0, 0);
        typed_character(hwnd, static_cast<unsigned char>(wParam));
        return 0;
    case WM_CUT:
    case WM_COPY:
    case WM_PASTE:
    case WM_CLEAR:
        clipboard_command(hwnd, msg);
        return 0;
    case WM_KEYDOWN:
        if (key_down(hwnd, wParam))
            return 0;
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        SetFocus(hwnd);
        EditState& s = edits().of(hwnd);
        if (msg == WM_LBUTTONDBLCLK) {
            // A double click selects the whole text, not just the word under the pointer.
            s.anchor = 0;
            s.caret = stored_text(hwnd).size();
        } else {
            // The cast to short keeps a coordinate left of the client area negative instead of
            // turning it into a large positive number.
            s.anchor = s.caret = caret_at(hwnd, static_cast<short>(LOWORD(lParam)));
        }
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    case WM_SETFOCUS:
        InvalidateRect(hwnd, nullptr, TRUE);
        notify_parent_command(hwnd, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        InvalidateRect(hwnd, nullptr, TRUE);
        notify_parent_command(hwnd, EN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_PAINT:
        paint(hwnd);
        return 0;
    case EM_GETSEL: {
        const EditState& s = edits().of(hwnd);
        const DWORD low = static_cast<DWORD>(sel_low(s)), high = static_cast<DWORD>(sel_high(s));
        if (wParam != 0)
            *reinterpret_cast<DWORD*>(wParam) = low;
        if (lParam != 0)
            *reinterpret_cast<DWORD*>(lParam) = high;
        // Each half of the result holds 16 bits, so offsets are capped: 70000 is returned as
        // 65535, where plain truncation would give 4464. The pointers above receive the full
        // values.
        return MAKELONG(std::min<DWORD>(low, 0xFFFF), std::min<DWORD>(high, 0xFFFF));
    }
    case EM_SETSEL:
        set_selection(hwnd, wParam, lParam);
        return 0;
    case EM_REPLACESEL: {
        const char* text = reinterpret_cast<const char*>(lParam);
        // A null text counts as empty, which simply deletes the selection.
        replace_selection(hwnd, text != nullptr ? text : "", false);
        return 0;
    }
    case EM_GETMODIFY:
        return edits().of(hwnd).modified ? TRUE : FALSE;
    case EM_SETMODIFY:
        edits().of(hwnd).modified = wParam != 0;
        return 0;
    case EM_LIMITTEXT:
        // A new limit does not shorten text already present; it is applied the next time
        // replace_selection runs.
        edits().of(hwnd).limit = wParam == 0 ? kLargestLimit : static_cast<size_t>(wParam);
        return 0;
    case EM_GETLIMITTEXT:
        return static_cast<LRESULT>(edits().of(hwnd).limit);
    case EM_SETPASSWORDCHAR:
        edits().of(hwnd).password = static_cast<char>(wParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case EM_GETPASSWORDCHAR:
        // The unsigned cast keeps a mask character above 127 from coming back as a negative
        // result.
        return static_cast<unsigned char>(edits().of(hwnd).password);
    case EM_SETREADONLY: {
        // The flag is stored in the window style, where read_only looks it up, so there is no
        // second copy to keep in step.
        LONG_PTR style = GetWindowLongPtrA(hwnd, GWL_STYLE);
        style = wParam != 0 ? (style | ES_READONLY) : (style & ~static_cast<LONG_PTR>(ES_READONLY));
        SetWindowLongPtrA(hwnd, GWL_STYLE, style);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case WM_NCDESTROY:
        // Drops the state when the window goes, so a later window given the same handle does not
        // inherit its selection, limit or mask.
        edits().forget(hwnd);
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

}  // namespace platform::ui_detail
