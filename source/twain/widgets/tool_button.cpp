/*
 * Draws a bitmap button and follows the mouse to hover, press and toggle it. WindowProc keeps the
 * flags and asks for repaints; DrawItem combines those flags with the item state into one bitmap
 * and one look, which the frame and caption helpers then paint. Hovering takes the mouse capture,
 * because without it the button would not hear the cursor leave.
 */
#include "source/twain/widgets/tool_button.h"

#include <algorithm>

#include "platform/ui/input.h"
#include "platform/ui/message_queue.h"
#include "source/twain/widgets/drawing_helpers.h"

namespace {

constexpr UINT kHandCursor = 319;
// This button keeps the flat look when pressed or hovered.
constexpr int kAlwaysFlatId = 20573;
constexpr COLORREF kTransparent = RGB(192, 192, 192);

}  // namespace

CWndTools::CWndTools() = default;

// Hover is dropped even when the pressed state stays the same, but only a change repaints.
void CWndTools::SetPressed(BOOL pressed) {
    m_hover = FALSE;
    if (pressed == m_pressed)
        return;
    m_pressed = pressed;
    Invalidate(TRUE);
    UpdateWindow();
}

void CWndTools::Enable(BOOL enable) {
    // Only the low byte counts, so 0x100 disables the button just as 0 does.
    EnableWindow(static_cast<BOOL>(enable & 0xFF));
}

// Reads the live cursor position instead of a message's coordinates, so DrawItem can call it too.
bool CWndTools::cursor_inside() const {
    POINT p = platform::cursor_position();
    ScreenToClient(&p);
    platform::CRect client;
    GetClientRect(&client);
    return client.PtInRect(p);
}

void CWndTools::redraw() {
    Invalidate(TRUE);
    UpdateWindow();
}

void CWndTools::DrawItem(platform::LPDRAWITEMSTRUCT item) {
    if (item == nullptr || item->itemAction == ODA_FOCUS)
        return;
    // The cursor may have left without a move message, so a stale hover is ended before it can
    // choose the look.
    if (m_hover && !cursor_inside()) {
        m_hover = FALSE;
        platform::ReleaseCapture();
    }
    UINT bitmap = m_normal_bitmap;
    int look = kFlat;
    // This choice survives only if none of the states below applies. They rank disabled, pressed,
    // hover, selected, focus, so a pressed button under the cursor is drawn sunken, not raised.
    if (item->itemAction == ODA_SELECT) {
        bitmap = m_inactive_bitmap;
        look = kInactive;
    }
    if (item->itemState & ODS_DISABLED) {
        bitmap = m_inactive_bitmap;
        look = kInactive;
    } else if (m_pressed) {
        bitmap = m_pressed_bitmap;
        look = kSunken;
        // While a pressed button of these kinds is pushed again, it shows its normal bitmap inside
        // the sunken frame.
        if (item->itemAction == ODA_SELECT && (item->itemState & ODS_SELECTED) && (m_kind == 2 || m_kind == 3))
            bitmap = m_normal_bitmap;
    } else if (m_hover) {
        bitmap = m_hover_bitmap;
        look = kRaised;
    } else if (item->itemState & ODS_SELECTED) {
        bitmap = m_pressed_bitmap;
        look = kSunken;
    } else if (item->itemState & ODS_FOCUS) {
        bitmap = m_normal_bitmap;
        look = kFlat;
    }
    // Only the look changes here; the bitmap chosen above stays.
    if (GetDlgCtrlID() == kAlwaysFlatId && (look == kSunken || look == kRaised))
        look = kFlat;
    if (bitmap == 0)
        bitmap = m_normal_bitmap;

    char buffer[257] = {};
    GetWindowText(buffer, sizeof buffer);
    std::string caption = buffer;
    // TextOut would draw the mnemonic mark literally, so "&Save" becomes " Save".
    std::replace(caption.begin(), caption.end(), '&', ' ');

    platform::CDC dc;
    dc.Attach(item->hDC);
    const RECT r = item->rcItem;
    if (caption.empty()) {
        DrawBitmapAndFrame(dc, r, bitmap, look);
    } else {
        // The bitmap gets a square as wide as the button is high. With left 0 and a height of 24
        // it spans 0 to 24, and the caption starts at 28.
        const int side = r.bottom - r.top;
        DrawBitmapAndFrame(dc, RECT{r.left, r.top, r.left + side, r.bottom}, bitmap, look);
        DrawCaption(dc, RECT{r.left + side + 4, r.top, r.right, r.bottom}, caption, 0, look);
    }
    dc.Detach();
    m_look = look;
    m_drawn_bitmap = bitmap;
}

void CWndTools::DrawBitmapAndFrame(platform::CDC& dc, const RECT& rect, UINT bitmap, int look) {
    DrawBitmapTransparent(&dc, rect.left, rect.top, rect.right, rect.bottom, bitmap, m_stretch, kTransparent);
    switch (look) {
    case kSunken: dc.Draw3dRect(rect, RGB(0, 0, 0), RGB(255, 255, 255)); break;
    case kRaised: dc.Draw3dRect(rect, RGB(255, 255, 255), RGB(0, 0, 0)); break;
    case kFlat:
        // Drawing the frame in the face colour covers a sunken or raised one left from before.
        dc.Draw3dRect(rect, platform::GetSysColor(COLOR_BTNFACE), platform::GetSysColor(COLOR_BTNFACE));
        break;
    default: break;  // inactive: no frame
    }
}

void CWndTools::DrawCaption(platform::CDC& dc, const RECT& rect, const std::string& text, int alignment, int look) {
    HFONT font = reinterpret_cast<HFONT>(platform::SendMessageA(GetSafeHwnd(), WM_GETFONT, 0, 0));
    if (font == nullptr && GetParent() != nullptr)
        font = reinterpret_cast<HFONT>(GetParent()->SendMessage(WM_GETFONT));
    HGDIOBJ old = font != nullptr ? dc.SelectObject(font) : nullptr;
    const platform::CSize size = dc.GetTextExtent(text);
    // Centred vertically: a text 14 high in a rectangle 24 high starts 5 below its top.
    const int y = rect.top + (rect.bottom - rect.top - size.cy) / 2;
    int x = rect.left + (rect.right - rect.left - size.cx) / 2;
    if (alignment == 0)
        x = rect.left;
    else if (alignment == 2)
        x = rect.right - size.cx;
    dc.SetBkMode(TRANSPARENT);
    if (look == kInactive) {
        DrawEngravedText(&dc, platform::CPoint(x, y), text);
    } else {
        dc.SetTextColor(look == kRaised ? m_hover_text_colour : m_text_colour);
        dc.TextOut(x, y, text);
    }
    if (old != nullptr)
        dc.SelectObject(old);
}

LRESULT CWndTools::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_SETCURSOR:
        platform::SetCursor(platform::LoadCursorA(platform::AfxGetInstanceHandle(), MAKEINTRESOURCEA(kHandCursor)));
        return TRUE;
    case WM_LBUTTONDOWN:
        // Hover outranks the selected state in DrawItem, so it is cleared here to let the push
        // show as sunken.
        m_mouse_down = TRUE;
        m_hover = FALSE;
        m_was_inside = TRUE;
        return platform::CButton::WindowProc(msg, wParam, lParam);
    case WM_LBUTTONDBLCLK:
        // Windows sends this in place of the second button-down. The flag makes the following
        // button-up skip the toggle, so a double click toggles once.
        m_double_clicked = TRUE;
        return platform::CButton::WindowProc(msg, wParam, lParam);
    case WM_MOUSEMOVE: {
        const LRESULT result = platform::CButton::WindowProc(msg, wParam, lParam);
        const bool inside = cursor_inside();
        if (m_mouse_down) {
            if (m_hover) {
                m_hover = FALSE;
                redraw();
            } else if (m_was_inside && !inside) {
                redraw();
            }
            m_was_inside = inside;
            return result;
        }
        if (m_hover && !inside) {
            m_hover = FALSE;
            redraw();
            platform::ReleaseCapture();
        } else if (!m_hover && inside) {
            m_hover = TRUE;
            redraw();
            platform::SetCapture(GetSafeHwnd());  // to hear when the cursor leaves
        }
        return result;
    }
    case WM_LBUTTONUP: {
        if (m_double_clicked) {
            m_double_clicked = FALSE;
            return platform::CButton::WindowProc(msg, wParam, lParam);
        }
        m_mouse_down = FALSE;
        m_was_inside = FALSE;
        // Under capture the cursor can be left of or above the client, so the words are read as
        // signed: 0xFFFB is -5, not 65531.
        const POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        platform::CRect client;
        GetClientRect(&client);
        // Flipped before the base class handles the release, because that sends the click and the
        // parent then reads the new state.
        if (m_kind == kToggle && client.PtInRect(p))
            m_pressed = !m_pressed;
        const LRESULT result = platform::CButton::WindowProc(msg, wParam, lParam);
        platform::ReleaseCapture();
        return result;
    }
    default:
        return platform::CButton::WindowProc(msg, wParam, lParam);
    }
}
