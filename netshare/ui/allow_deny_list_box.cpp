/*
 * Keeps the text and the two states of each line in its own vector and draws them when the list
 * box asks, using the box's item number as the vector index. A state is also the position of its
 * image in a shared strip. A mouse press is tested against the two columns, flips the state, goes
 * on to the normal list box handling and is then reported to the parent as a command. Setting a
 * state from code only redraws and sends the parent nothing.
 */
#include "netshare/ui/allow_deny_list_box.h"

#include <algorithm>

#include "platform/ui/bitmap_resources.h"
#include "platform/ui/gdi.h"
#include "platform/ui/gdi_wrappers.h"

namespace netshare {

namespace {

// The check images, made at first use and kept for the process.
HBITMAP check_images() {
    static const HBITMAP images = platform::LoadBitmapA(nullptr, MAKEINTRESOURCEA(kCheckImagesBitmap));
    return images;
}

}  // namespace

SIZE check_image_size() {
    platform::BITMAP info{};
    if (check_images() == nullptr || platform::GetObjectA(check_images(), sizeof info, &info) == 0)
        return SIZE{0, 0};
    // A strip 39 pixels wide and 13 high gives images of 13 by 13. If the strip cannot be loaded
    // the size is 0 by 0, and no press can then hit a check box.
    return SIZE{info.bmWidth / 3, info.bmHeight};
}

CAllowDenyListBox::CAllowDenyListBox() = default;

BOOL CAllowDenyListBox::attach_to(platform::CWnd* parent, int id) {
    m_items.clear();
    m_last_allow = -1;
    m_last_deny = -1;
    if (!SubclassDlgItem(static_cast<UINT>(id), parent))
        return FALSE;
    // Room for a check image two pixels below each line's top and above
    // the next line.
    const int wanted = check_image_size().cy + 4;
    // The template's box exists before this object is bound to it, so the height is raised here
    // and not left to MeasureItem alone. A box with taller lines keeps its height.
    if (GetItemHeight(0) < wanted)
        SetItemHeight(0, static_cast<UINT>(wanted));
    return TRUE;
}

int CAllowDenyListBox::AddItem(const char* text) {
    // The vector and the box must hold the lines in the same order, since drawing and hit testing
    // look lines up by the box's index. The line is stored first so that it can be found if the
    // box draws it while adding.
    m_items.push_back(Line{text, 0, 0});
    if (GetSafeHwnd() == nullptr)
        return item_count() - 1;
    // Without stored strings the box keeps the pointer as the line's data.
    return AddString(text);
}

void CAllowDenyListBox::SetAllow(int item, int state) {
    if (!valid(item))
        return;
    m_items[static_cast<size_t>(item)].allow = state;
    redraw_cell(item, m_allow_x);
}

void CAllowDenyListBox::SetDeny(int item, int state) {
    if (!valid(item))
        return;
    m_items[static_cast<size_t>(item)].deny = state;
    redraw_cell(item, m_deny_x);
}

int CAllowDenyListBox::GetAllow(int item) const {
    return valid(item) ? m_items[static_cast<size_t>(item)].allow : -1;
}

int CAllowDenyListBox::GetDeny(int item) const {
    return valid(item) ? m_items[static_cast<size_t>(item)].deny : -1;
}

void CAllowDenyListBox::redraw_cell(int item, int x) {
    if (GetSafeHwnd() == nullptr)
        return;
    // Only the one check box is invalidated, so a click does not make the whole line flicker.
    platform::CRect cell;
    if (GetItemRect(item, &cell) == LB_ERR)
        return;
    cell.left = x;
    cell.right = x + check_image_size().cx;
    InvalidateRect(&cell, FALSE);
}

void CAllowDenyListBox::MeasureItem(platform::LPMEASUREITEMSTRUCT item) {
    item->itemHeight = std::max<UINT>(item->itemHeight, static_cast<UINT>(check_image_size().cy + 4));
}

void CAllowDenyListBox::DrawItem(platform::LPDRAWITEMSTRUCT item) {
    const int index = static_cast<int>(item->itemID);
    // An empty box can ask for item -1, which valid() turns away. A request for a focus change
    // alone draws nothing.
    if (!valid(index) || (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) == 0)
        return;
    const Line& line = m_items[static_cast<size_t>(index)];
    platform::CDC dc;
    dc.Attach(item->hDC);
    RECT text_rect = item->rcItem;
    if (line.text != nullptr) {
        dc.SetBkMode(TRANSPARENT);
        platform::DrawTextA(dc, line.text, -1, &text_rect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    platform::CDC images;
    images.CreateCompatibleDC(&dc);
    const HGDIOBJ old = images.SelectObject(check_images());
    const SIZE size = check_image_size();
    const int top = item->rcItem.top + 2;
    // With images 13 pixels wide, state 0 copies from x = 0, state 1 from 13 and state 2 from 26.
    // States outside 0 to 2 have no image.
    dc.BitBlt(m_allow_x, top, size.cx, size.cy, &images, line.allow * size.cx, 0, SRCCOPY);
    dc.BitBlt(m_deny_x, top, size.cx, size.cy, &images, line.deny * size.cx, 0, SRCCOPY);
    // The strip is shared by later draws, so it must not stay selected in a memory DC that is
    // about to go.
    images.SelectObject(old);
    // The DC came with the draw request and is not owned here, so the wrapper lets go of it.
    dc.Detach();
}

LRESULT CAllowDenyListBox::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // A quick second press on a check box flips it again: the box's class
    // makes it a double click.
    if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK) {
        // Mouse coordinates are signed 16-bit values: 0xFFFF means -1, not 65535.
        const POINT point{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
        OnLButtonDown(point, msg, wParam);
        return 0;
    }
    return CListBox::WindowProc(msg, wParam, lParam);
}

void CAllowDenyListBox::OnLButtonDown(POINT point, UINT msg, WPARAM keys) {
    SetFocus();
    BOOL outside = TRUE;
    const int item = item_count() > 0 ? static_cast<int>(ItemFromPoint(platform::CPoint(point), outside)) : -1;
    const int width = check_image_size().cx;
    const bool on_item = valid(item) && !outside;
    // Both edges are excluded: with the column at 120 and a width of 13, x from 121 to 132 hits.
    // Where the columns overlap, Allow wins.
    const bool on_allow = on_item && m_allow_x < point.x && point.x < m_allow_x + width;
    const bool on_deny = on_item && !on_allow && m_deny_x < point.x && point.x < m_deny_x + width;
    // The casts to uint16_t keep the sign bits of a negative x out of the half that holds y.
    const LPARAM at = static_cast<LPARAM>(static_cast<uint16_t>(point.x)) |
                      (static_cast<LPARAM>(static_cast<uint16_t>(point.y)) << 16);
    if (on_allow) {
        Line& line = m_items[static_cast<size_t>(item)];
        // Any state other than 0 becomes 0, so a line set to 2 goes to 0 and then to 1.
        line.allow = line.allow == 0 ? 1 : 0;
        m_last_allow = item;
        redraw_cell(item, m_allow_x);
    } else if (on_deny) {
        Line& line = m_items[static_cast<size_t>(item)];
        line.deny = line.deny == 0 ? 1 : 0;
        m_last_deny = item;
        redraw_cell(item, m_deny_x);
    }
    // Calling the base class directly avoids coming back into this handler. It runs before the
    // parent is told, so the parent finds both the new state and the box's own handling done.
    CListBox::WindowProc(msg, keys, at);
    if (!on_allow && !on_deny)
        return;
    // Read before sending: the parent's answer may destroy this window.
    const HWND self = GetSafeHwnd();
    const HWND parent = platform::GetParent(self);
    const UINT command = on_allow ? kAllowClickedCommand : kDenyClickedCommand;
    platform::SendMessageA(parent, WM_COMMAND, command, reinterpret_cast<LPARAM>(self));
}

}  // namespace netshare
