// Registration of the built-in control classes, the helpers they share and
// the dialog-item calls over them.
#include "platform/ui/controls.h"

#include <mutex>
#include <vector>

#include "platform/ui/control_state.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/ui_state.h"
#include "platform/ui/window.h"

namespace platform {

namespace ui_detail {

// The string is cut to the number of characters actually copied, so it carries no terminator or
// padding even if the text became shorter between the two calls.
std::string window_text(HWND hwnd) {
    const int length = GetWindowTextLengthA(hwnd);
    std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
    const int copied = GetWindowTextA(hwnd, buffer.data(), length + 1);
    return std::string(buffer.data(), static_cast<size_t>(copied));
}

HFONT control_font(HWND control) {
    if (HFONT own = reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)))
        return own;
    HWND parent = GetParent(control);
    return parent != nullptr ? reinterpret_cast<HFONT>(SendMessageA(parent, WM_GETFONT, 0, 0)) : nullptr;
}

// Packs the control's id in the low word and the code in the high word of wParam. The send is
// synchronous, so the parent's handler has finished on return and may have changed or destroyed
// the control. Callers that go on using it should check, as close_up() does.
void notify_parent_command(HWND control, WORD code) {
    HWND parent = GetParent(control);
    if (parent != nullptr)
        SendMessageA(parent, WM_COMMAND, MAKELONG(GetDlgCtrlID(control), code),
                     reinterpret_cast<LPARAM>(control));
}

// Returns the parent's answer, or 0 without a parent. The header lives on this stack frame, so the
// parent may use the pointer only while handling the message.
LRESULT notify_parent(HWND control, UINT code) {
    HWND parent = GetParent(control);
    if (parent == nullptr)
        return 0;
    NMHDR header{control, static_cast<UINT_PTR>(GetDlgCtrlID(control)), code};
    return SendMessageA(parent, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

DWORD style_bits(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE));
}

// scroll_request_for_key() returns SB_ codes to trackbars too, which works only while these values
// agree.
static_assert(TB_LINEUP == SB_LINEUP && TB_LINEDOWN == SB_LINEDOWN && TB_PAGEUP == SB_PAGEUP &&
                  TB_PAGEDOWN == SB_PAGEDOWN && TB_TOP == SB_TOP && TB_BOTTOM == SB_BOTTOM,
              "trackbars and scroll bars share their request codes");

int scroll_request_for_key(WPARAM vk) {
    switch (vk) {
    case VK_LEFT:
    case VK_UP: return SB_LINEUP;
    case VK_RIGHT:
    case VK_DOWN: return SB_LINEDOWN;
    case VK_PRIOR: return SB_PAGEUP;
    case VK_NEXT: return SB_PAGEDOWN;
    case VK_HOME: return SB_TOP;
    case VK_END: return SB_BOTTOM;
    default: return -1;
    }
}

bool passes_mouse_through(HWND hwnd) {
    char name[32] = {};
    // A window whose class name cannot be read is treated as an ordinary one that takes the mouse.
    if (GetClassNameA(hwnd, name, sizeof name) <= 0)
        return false;
    if (equal_ignoring_case(TOOLTIPS_CLASS, name))
        return true;
    // The button kind is a number within the masked bits, not a flag of its own, so it is compared
    // after masking.
    return equal_ignoring_case(WC_BUTTON, name) && (style_bits(hwnd) & BS_TYPEMASK) == BS_GROUPBOX;
}

}  // namespace ui_detail

// Safe to call repeatedly and from several threads: the first call registers the classes, and
// others wait until it is done.
void register_control_classes() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct ClassSpec {
            const char* name;
            WNDPROC proc;
            UINT style;
        };
        // The combo's popup list shares list_box_proc with the ordinary list box but lacks
        // CS_DBLCLKS, so a quick second press reaches it as another WM_LBUTTONDOWN.
        const ClassSpec specs[] = {
            {WC_BUTTON, ui_detail::button_proc, CS_DBLCLKS},
            {WC_STATIC, ui_detail::static_proc, 0},
            {WC_EDIT, ui_detail::edit_proc, CS_DBLCLKS},
            {PROGRESS_CLASS, ui_detail::progress_proc, 0},
            {WC_SCROLLBAR, ui_detail::scroll_bar_proc, CS_DBLCLKS},
            {TRACKBAR_CLASS, ui_detail::trackbar_proc, 0},
            {TOOLTIPS_CLASS, ui_detail::tooltip_proc, 0},
            {WC_TABCONTROL, ui_detail::tab_proc, CS_DBLCLKS},
            {WC_LISTBOX, ui_detail::list_box_proc, CS_DBLCLKS},
            {WC_COMBOLBOX, ui_detail::list_box_proc, 0},
            {WC_COMBOBOX, ui_detail::combo_box_proc, CS_DBLCLKS},
            {WC_LISTVIEW, ui_detail::list_view_proc, CS_DBLCLKS},
        };
        for (const ClassSpec& spec : specs) {
            WNDCLASSA wc{};
            wc.style = spec.style;
            wc.lpfnWndProc = spec.proc;
            wc.lpszClassName = spec.name;
            RegisterClassA(&wc);
        }
    });
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND item = GetDlgItem(dialog, id);
    if (item == nullptr)
        return FALSE;
    SendMessageA(item, BM_SETCHECK, check, 0);
    return TRUE;
}

// A missing item reads as 0, the same as an unchecked button.
UINT IsDlgButtonChecked(HWND dialog, int id) {
    HWND item = GetDlgItem(dialog, id);
    return item != nullptr ? static_cast<UINT>(SendMessageA(item, BM_GETCHECK, 0, 0)) : 0;
}

// Checks one button and clears the others in the inclusive range. For ids 10 to 12 with check 11,
// 10 and 12 are cleared. Ids without a control are skipped, and a check outside the range clears
// them all.
BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
    if (dialog == nullptr || first > last)
        return FALSE;
    for (int id = first; id <= last; ++id) {
        if (HWND item = GetDlgItem(dialog, id))
            SendMessageA(item, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    return TRUE;
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
    HWND item = GetDlgItem(dialog, id);
    return item != nullptr ? SetWindowTextA(item, text) : FALSE;
}

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size) {
    HWND item = GetDlgItem(dialog, id);
    if (item == nullptr) {
        // The buffer is emptied when the item is missing, so a caller that ignores the count still
        // reads a valid string.
        if (buffer != nullptr && size > 0)
            buffer[0] = '\0';
        return 0;
    }
    return static_cast<UINT>(GetWindowTextA(item, buffer, size));
}

// A missing item gives 0, which the caller cannot tell from a control that answered 0.
LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND item = GetDlgItem(dialog, id);
    return item != nullptr ? SendMessageA(item, msg, wParam, lParam) : 0;
}

}  // namespace platform
