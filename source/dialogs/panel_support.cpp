/*
 * Stateless helpers that work directly on the window, message or cursor they are given, so pages
 * can call them in any order.
 */
#include "source/dialogs/panel_support.h"

#include <string>

#include "platform/ui/input.h"
#include "platform/ui/messages.h"
#include "source/dialogs/enhance_host.h"
#include "source/twain/text/localizer.h"

namespace dialogs {

void set_texts_by_key(platform::CWnd* dialog, const int* ids, size_t count) {
    const CLocalizer localizer;
    for (size_t i = 0; i < count; ++i) {
        std::string text;
        platform::CWnd* item = dialog->GetDlgItem(ids[i]);
        // An id with no control in the dialog is skipped before any lookup.
        if (item != nullptr && localizer.Lookup(ids[i], text)) item->SetWindowText(text.c_str());
    }
}

RECT child_client_rect(const platform::CWnd* dialog, int id) {
    RECT r{};
    const platform::CWnd* item = dialog->GetDlgItem(id);
    // A missing child gives an all-zero rectangle.
    if (item == nullptr) return r;
    item->GetWindowRect(&r);
    dialog->ScreenToClient(&r);
    return r;
}

POINT point_of(LPARAM lParam) {
    // The coordinates are signed: left of or above the window they are negative.
    return POINT{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
}

POINT cursor_in(const platform::CWnd* window) {
    POINT p{};
    platform::GetCursorPos(&p);
    window->ScreenToClient(&p);
    return p;
}

void set_drag_cursor(bool over_strip) {
    constexpr int kDragCursor = 316;
    // LoadCursorA returns shared cursors, so nothing has to be destroyed; a null instance selects
    // the system's own arrow.
    platform::SetCursor(over_strip
                            ? platform::LoadCursorA(platform::AfxGetInstanceHandle(), MAKEINTRESOURCEA(kDragCursor))
                            : platform::LoadCursorA(nullptr, IDC_ARROW));
}

// Nothing is returned, so the caller still has the message and decides what else happens to it.
void end_on_enter_or_escape(const MSG* msg) {
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) EndEnhanceFromPanel();
}

}  // namespace dialogs
