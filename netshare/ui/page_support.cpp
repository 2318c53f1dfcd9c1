/*
 * Gives the pages and user dialogs shared helpers that find a control by id and set, read, limit
 * or enable it, plus an Escape test, a message box and the drawing of the scanner picture. The
 * helpers hold no state between calls except the picture's handle.
 */
#include "netshare/ui/page_support.h"

#include "netshare/nud_records.h"
#include "platform/ui/bitmap_resources.h"
#include "platform/ui/controls.h"
#include "platform/ui/gdi.h"
#include "platform/ui/gdi_wrappers.h"
#include "platform/win/responder.h"

namespace netshare {

void set_item_texts(platform::CWnd& window, const CLocText& texts, std::initializer_list<ItemText> items) {
    for (const ItemText& item : items)
        platform::SetDlgItemTextA(window.GetSafeHwnd(), item.control, texts.text(item.text).c_str());
}

// WM_CHAR carries a character code and the key messages a virtual key, but both are 27 for Escape,
// so one comparison serves all three. msg must not be null.
bool is_escape_key(const MSG* msg) {
    const bool key = msg->message == WM_KEYDOWN || msg->message == WM_KEYUP || msg->message == WM_CHAR;
    return key && msg->wParam == VK_ESCAPE;
}

void show_message(platform::CWnd& owner, const std::string& text, const std::string& caption) {
    (void)platform::MessageBoxA(owner.GetSafeHwnd(), text.c_str(), caption.c_str(), MB_OK);
}

void enable_item(platform::CWnd& window, int control, bool enable) {
    const HWND item = platform::GetDlgItem(window.GetSafeHwnd(), control);
    if (item != nullptr)
        platform::EnableWindow(item, enable ? TRUE : FALSE);
}

void draw_page_picture(platform::CWnd& page, int placeholder) {
    // Loaded on the first call and kept; a failed load is kept too, and later calls then draw
    // nothing.
    static const HBITMAP picture = platform::LoadBitmapA(nullptr, MAKEINTRESOURCEA(kScannerPictureBitmap));
    const HWND spot = platform::GetDlgItem(page.GetSafeHwnd(), placeholder);
    if (picture == nullptr || spot == nullptr)
        return;
    RECT r{};
    platform::GetWindowRect(spot, &r);
    // The window rectangle is in screen coordinates, while the drawing below counts from the
    // page's client corner. With that corner at (100, 200) on screen, a placeholder at (110, 230)
    // becomes (10, 30).
    POINT at{r.left, r.top};
    platform::ScreenToClient(page.GetSafeHwnd(), &at);
    platform::BITMAP info{};
    platform::GetObjectA(picture, sizeof info, &info);
    platform::CClientDC dc(&page);
    platform::CDC source;
    source.CreateCompatibleDC(&dc);
    const HGDIOBJ old = source.SelectObject(picture);
    dc.BitBlt(at.x, at.y, info.bmWidth, info.bmHeight, &source, 0, 0, SRCCOPY);
    // A bitmap can be selected into only one context at a time, so the shared picture is released
    // for the next paint.
    source.SelectObject(old);
}

std::string edit_text(const platform::CWnd& dialog, int id) {
    std::string text;
    if (platform::CWnd* edit = dialog.GetDlgItem(id))
        edit->GetWindowText(text);
    return text;
}

void limit_edits(platform::CWnd& dialog, std::initializer_list<int> ids) {
    for (int id : ids) {
        const HWND edit = platform::GetDlgItem(dialog.GetSafeHwnd(), id);
        if (edit != nullptr)
            platform::SendMessageA(edit, EM_LIMITTEXT, kUserNameSize - 1, 0);
    }
}

void empty_edits(platform::CWnd& dialog, std::initializer_list<int> ids) {
    for (int id : ids)
        platform::SetDlgItemTextA(dialog.GetSafeHwnd(), id, "");
}

}  // namespace netshare
