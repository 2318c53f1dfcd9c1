// The stand-in type list of the file dialog; see file_type_box.h.
#include "platform/ui/file_type_box.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ui/control_state.h"
#include "platform/ui/controls.h"
#include "platform/ui/gdi.h"
#include "platform/ui/input.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"

namespace platform::ui_detail {

namespace {

constexpr char kStandInClass[] = "VentoraFileTypeBox";
constexpr char kComboClass[] = "ComboBox";
constexpr DWORD kDropDownList = 0x0003;  // CBS_DROPDOWNLIST
constexpr UINT kVkUp = 0x26;
constexpr UINT kVkDown = 0x28;
constexpr int kArrowWidth = 16;

struct TypeList {
    std::vector<std::string> texts;
    // Either -1 for no selection or a valid index into texts. Texts are only appended, so an index
    // once valid stays valid.
    int selected = -1;
};

// Allocated once and never freed, so the states are still there for windows destroyed while static
// objects are torn down.
ControlStates<TypeList>& lists() {
    static auto* states = new ControlStates<TypeList>;
    return *states;
}

void select(HWND hwnd, TypeList& list, int index, bool notify) {
    // Turning away out-of-range indexes here lets the key handlers pass selected + 1 or - 1
    // unchecked: Up on the first entry asks for -1 and nothing happens. Choosing the current entry
    // again neither repaints nor notifies.
    if (index < 0 || index >= static_cast<int>(list.texts.size()) || index == list.selected)
        return;
    list.selected = index;
    InvalidateRect(hwnd, nullptr, TRUE);
    if (notify)
        notify_parent_command(hwnd, kCbnSelChange);
}

void paint(HWND hwnd, const TypeList& list) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc == nullptr)
        return;
    RECT r{};
    GetClientRect(hwnd, &r);
    // WM_ERASEBKGND draws nothing, so the whole client area has to be filled here first.
    FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
    RECT edge = r;
    DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
    RECT arrow{r.right - 2 - kArrowWidth, r.top + 2, r.right - 2, r.bottom - 2};
    FillRect(dc, &arrow, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &arrow, EDGE_RAISED, BF_RECT);
    // A small downward triangle, row by row.
    const int cx = (arrow.left + arrow.right) / 2, cy = (arrow.top + arrow.bottom) / 2 - 1;
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
    HGDIOBJ old_pen = SelectObject(dc, pen);
    // LineTo leaves out its end point, so with cx = 90 the four rows cover 87 to 93, 88 to 92, 89
    // to 91 and 90 alone.
    for (int row = 0; row < 4; ++row) {
        MoveToEx(dc, cx - 3 + row, cy + row, nullptr);
        LineTo(dc, cx + 4 - row, cy + row);
    }
    // The pen must leave the DC before DeleteObject, which refuses an object still selected.
    SelectObject(dc, old_pen);
    DeleteObject(pen);
    if (list.selected >= 0) {
        HGDIOBJ old_font = nullptr;
        if (HFONT font = control_font(hwnd))
            old_font = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        RECT text{r.left + 4, r.top, arrow.left - 2, r.bottom};
        const std::string& shown = list.texts[static_cast<size_t>(list.selected)];
        DrawTextA(dc, shown.c_str(), -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        if (old_font != nullptr)
            SelectObject(dc, old_font);
    }
    EndPaint(hwnd, &ps);
}

LRESULT copy_text(const std::string& text, WPARAM size, LPARAM buffer) {
    if (buffer == 0 || size == 0)
        return 0;
    // The size counts the terminator but the result does not: a size of 4 with the text "Images"
    // stores "Ima" and a zero byte and returns 3.
    const size_t n = std::min(text.size(), static_cast<size_t>(size) - 1);
    std::memcpy(reinterpret_cast<char*>(buffer), text.data(), n);
    reinterpret_cast<char*>(buffer)[n] = '\0';
    return static_cast<LRESULT>(n);
}

LRESULT type_box_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_NCDESTROY:
        lists().forget(hwnd);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_PAINT:
        paint(hwnd, lists().of(hwnd));
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_LBUTTONDOWN: {
        SetFocus(hwnd);
        TypeList& list = lists().of(hwnd);
        // A click steps forward and wraps: with three texts, 2 goes to 0, and no selection (-1)
        // also goes to 0. The empty check keeps the remainder from dividing by zero.
        if (!list.texts.empty())
            select(hwnd, list, (list.selected + 1) % static_cast<int>(list.texts.size()), true);
        return 0;
    }
    case WM_KEYDOWN: {
        TypeList& list = lists().of(hwnd);
        // Unlike a click, the keys stop at both ends, because select ignores an index outside the
        // list.
        if (wParam == kVkDown)
            select(hwnd, list, list.selected + 1, true);
        else if (wParam == kVkUp)
            select(hwnd, list, list.selected - 1, true);
        return 0;
    }
    case WM_GETTEXT: {
        const TypeList& list = lists().of(hwnd);
        return copy_text(list.selected >= 0 ? list.texts[static_cast<size_t>(list.selected)] : "", wParam, lParam);
    }
    case WM_GETTEXTLENGTH: {
        const TypeList& list = lists().of(hwnd);
        return list.selected >= 0 ? static_cast<LRESULT>(list.texts[static_cast<size_t>(list.selected)].size()) : 0;
    }
    default:
        break;
    }
    TypeList& list = lists().of(hwnd);
    const int count = static_cast<int>(list.texts.size());
    const int index = static_cast<int>(wParam);
    switch (msg) {
    case kCbAddString:
        list.texts.emplace_back(lParam != 0 ? reinterpret_cast<LPCSTR>(lParam) : "");
        // The count was taken before the append, so it is the new text's index: 0 for the first.
        // Adding does not select anything.
        return count;
    case kCbGetCount:
        return count;
    case kCbGetCurSel:
        return list.selected >= 0 ? list.selected : kCbErr;
    case kCbSetCurSel:
        // An index outside the list, -1 included, leaves the selection as it was.
        if (index < 0 || index >= count)
            return kCbErr;
        select(hwnd, list, index, false);  // a program's choice is not announced
        return index;
    case kCbGetLbTextLen:
        return index >= 0 && index < count ? static_cast<LRESULT>(list.texts[static_cast<size_t>(index)].size())
                                           : kCbErr;
    case kCbGetLbText:
        if (index < 0 || index >= count || lParam == 0)
            return kCbErr;
        // The message carries no buffer size, so the sender must provide the length from
        // kCbGetLbTextLen plus one byte for the terminator.
        std::strcpy(reinterpret_cast<char*>(lParam), list.texts[static_cast<size_t>(index)].c_str());
        return static_cast<LRESULT>(list.texts[static_cast<size_t>(index)].size());
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

const char* stand_in_class() {
    static std::once_flag once;
    // The class is registered on first need and only once, even if several threads create type
    // boxes.
    std::call_once(once, [] {
        WNDCLASSA wc{};
        wc.lpfnWndProc = type_box_proc;
        wc.lpszClassName = kStandInClass;
        RegisterClassA(&wc);
    });
    return kStandInClass;
}

}  // namespace

HWND create_file_type_box(HWND parent, int id, const RECT& rect) {
    WNDCLASSA existing{};
    const bool combo = GetClassInfoA(nullptr, kComboClass, &existing) != FALSE;
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (combo ? WS_VSCROLL | kDropDownList : 0);
    return CreateWindowExA(0, combo ? kComboClass : stand_in_class(), "", style, rect.left,
                           rect.top, rect.right - rect.left, rect.bottom - rect.top, parent,
                           reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, nullptr);
}

}  // namespace platform::ui_detail
