/*
 * Turns zoom, scroll bar, mouse and timer input into changes of one shared value, the scroll
 * origin, counted in pixels from the top left of the zoomed area. WindowProc hands input messages
 * to the handlers, which work through SetZoom or ScrollBy; both of these end up in clamp_origin,
 * so the origin stays between 0 and the limits of the current zoom. UpdateDisplayScale must follow
 * a change of zoom, because it decides which bars are needed and clamps the origin again. A press
 * starts capture, cursor clipping and the auto-scroll timer, and the release must undo all three.
 */
#include "source/views/zoom_view.h"

#include <algorithm>

#include "platform/ui/controls.h"
#include "platform/ui/input.h"
#include "platform/ui/paint.h"
#include "source/views/view_math.h"

using platform::CPoint;
using platform::CRect;

CZoomView::CZoomView() = default;
CZoomView::~CZoomView() = default;

// The base resolution scaled by the zoom percentage and cut to a whole number: 96 at 250 % gives
// 240, and 96 at 133 % gives 127.
int CZoomView::GetDisplayDpi() const {
    return static_cast<int>(static_cast<float>(m_display_dpi) * static_cast<float>(m_zoom) / 100.0f);
}

// The right and bottom of the result are the largest origin allowed. An area 1000 wide in a view
// 600 wide gives 400; an area that fits gives 0 and cannot scroll.
void CZoomView::GetScrollLimits(CRect* out) const {
    CRect area = m_area;
    DocRectToClient(&area);
    CRect view;
    GetViewRect(&view);
    *out = CRect(0, 0, std::max(0, area.Width() - view.Width()), std::max(0, area.Height() - view.Height()));
}

void CZoomView::clamp_origin() {
    CRect limits;
    GetScrollLimits(&limits);
    m_scroll_origin.x = std::max(0, std::min(m_scroll_origin.x, static_cast<int>(limits.right)));
    m_scroll_origin.y = std::max(0, std::min(m_scroll_origin.y, static_cast<int>(limits.bottom)));
}

// The range is set without a redraw because the position call after it redraws the bar.
// ShowScrollBar is called only when the state changes, since showing or hiding a bar resizes the
// client area.
void CZoomView::settle_bar(int bar, bool needed, bool shown, int range, int position) {
    if (needed) {
        if (!shown) ShowScrollBar(bar, TRUE);
        SetScrollRange(bar, 0, range, FALSE);
        SetScrollPos(bar, position, TRUE);
        return;
    }
    if (shown) ShowScrollBar(bar, FALSE);
    SetScrollRange(bar, 0, 0, TRUE);
}

void CZoomView::UpdateDisplayScale() {
    CViewEasy::UpdateDisplayScale();
    if (m_bars_enabled == 0 || m_hWnd == nullptr) return;
    const int bar_width = platform::GetSystemMetrics(SM_CXHSCROLL);
    const int bar_height = platform::GetSystemMetrics(SM_CYHSCROLL);
    CRect area;
    GetDisplayAreaRect(&area);
    CRect view;
    GetViewRect(&view);
    // The view as it would be without bars.
    if (m_horizontal_shown != 0) view.bottom += bar_height;
    // Measuring the bare view keeps the decision independent of the bars now on screen. Otherwise
    // a shown bar would shrink the view and could by itself make the other bar seem needed.
    if (m_vertical_shown != 0) view.right += bar_width;
    const views::BarNeeds needs =
        views::scroll_bar_needs(area.Width(), area.Height(), view.Width(), view.Height(), bar_width, bar_height);
    // Showing a bar can send size messages before the call returns, so the flag lets users of
    // scroll_bars_settled() see that the bars are in mid-change.
    m_bars_settled = 0;
    // The other bar takes room from the view, so its thickness is added to the range. With an area
    // of 1000, a bare view of 600 and a vertical bar of 17, the range is 417, which is 1000 less
    // the 583 left visible.
    settle_bar(SB_HORZ, needs.horizontal, m_horizontal_shown != 0,
               area.Width() + (needs.vertical ? bar_width : 0) - view.Width(), m_scroll_origin.x);
    settle_bar(SB_VERT, needs.vertical, m_vertical_shown != 0,
               area.Height() + (needs.horizontal ? bar_height : 0) - view.Height(), m_scroll_origin.y);
    m_bars_settled = 1;
    // The flags change only after both calls, which need the old state to tell whether a bar must
    // be switched.
    m_horizontal_shown = needs.horizontal ? 1 : 0;
    m_vertical_shown = needs.vertical ? 1 : 0;
    // A smaller zoom can leave the origin beyond the new limits. The bars were given the old
    // position, so it is sent again where clamping changed it.
    const CPoint before = m_scroll_origin;
    clamp_origin();
    if (m_scroll_origin.x != before.x && m_horizontal_shown != 0) SetScrollPos(SB_HORZ, m_scroll_origin.x, TRUE);
    if (m_scroll_origin.y != before.y && m_vertical_shown != 0) SetScrollPos(SB_VERT, m_scroll_origin.y, TRUE);
}

HCURSOR CZoomView::GetToolCursor() {
    int id = 0;
    if (m_tool_mode == kZoomTool)
        id = IsZoomOutKeyDown() != 0 || platform::GetKeyState(VK_RBUTTON) < 0 ? kCursorZoomOut : kCursorZoomIn;
    else if (m_tool_mode == kHandTool)
        id = platform::GetKeyState(VK_LBUTTON) < 0 ? kCursorClosedHand : kCursorOpenHand;
    // A tool without a cursor of its own leaves the current cursor alone, and OnSetCursor then
    // falls back to the arrow.
    if (id == 0) return nullptr;
    HCURSOR cursor = platform::LoadCursorA(platform::AfxGetInstanceHandle(), MAKEINTRESOURCEA(id));
    platform::SetCursor(cursor);
    return cursor;
}

int CZoomView::GetToolMode() { return m_tool_mode; }

void CZoomView::OnViewChanged() {}

// The delta is measured after clamping: with a limit of 400, an origin of 390 and dx of 30,
// applied gets 10. Without a window the origin still moves, but nothing is drawn.
CPoint* CZoomView::ScrollBy(CPoint* applied, int dx, int dy) {
    const CPoint before = m_scroll_origin;
    m_scroll_origin.x += dx;
    m_scroll_origin.y += dy;
    clamp_origin();
    const CPoint moved(m_scroll_origin.x - before.x, m_scroll_origin.y - before.y);
    if ((moved.x != 0 || moved.y != 0) && m_hWnd != nullptr) {
        if (m_bars_enabled != 0) {
            SetScrollPos(SB_HORZ, m_scroll_origin.x, TRUE);
            SetScrollPos(SB_VERT, m_scroll_origin.y, TRUE);
        }
        CRect view;
        GetViewRect(&view);
        // The content moves against the origin, hence the minus signs. The view serves as both
        // scroll and clip rectangle, so pixels outside it stay put.
        platform::ScrollWindow(m_hWnd, -moved.x, -moved.y, &view, &view);
        // The strips the scroll uncovered.
        if (moved.x > 0) {
            // Moving by 10 in a view from 0 to 600 repaints 590 to 600. The max keeps the strip
            // inside the view when the jump is longer than the view.
            CRect strip(std::max<int>(view.left, view.right - moved.x), view.top, view.right, view.bottom);
            InvalidateRect(&strip, FALSE);
        } else if (moved.x < 0) {
            CRect strip(view.left, view.top, std::min<int>(view.right, view.left - moved.x), view.bottom);
            InvalidateRect(&strip, FALSE);
        }
        if (moved.y > 0) {
            CRect strip(view.left, std::max<int>(view.top, view.bottom - moved.y), view.right, view.bottom);
            InvalidateRect(&strip, FALSE);
        } else if (moved.y < 0) {
            CRect strip(view.left, view.top, view.right, std::min<int>(view.bottom, view.top - moved.y));
            InvalidateRect(&strip, FALSE);
        }
        UpdateWindow();
    }
    if (applied != nullptr) *applied = moved;
    return applied;
}

void CZoomView::SetZoom(int zoom, int x, int y, int isDocPoint) {
    zoom = std::max(m_min_zoom, std::min(zoom, m_max_zoom));
    if (zoom == m_zoom) return;
    CPoint anchor(x, y);
    // The anchor must become a document point while the old zoom is in force; after m_zoom
    // changes, the same pixel would stand for another place.
    if (isDocPoint == 0) ClientToDoc(&anchor);
    m_zoom = zoom;
    m_dirty = 1;
    UpdateDisplayScale();
    CPoint area_origin = m_area.TopLeft();
    DocToDevice(&area_origin);
    DocToDevice(&anchor);
    CRect view;
    GetViewRect(&view);
    // An anchor 900 pixels into the area with a view 600 wide gives an origin of 600. Near the
    // edges clamp_origin wins and the anchor ends up off centre.
    m_scroll_origin = CPoint(anchor.x - area_origin.x - view.Width() / 2, anchor.y - area_origin.y - view.Height() / 2);
    clamp_origin();
    // The second call gives the bars the new origin; the first had only the old one, but was
    // needed for the new scale.
    UpdateDisplayScale();
    Refresh(1);
    OnViewChanged();
}

// The current zoom is left as it is; the new limits first apply at the next SetZoom.
void CZoomView::SetZoomRange(int min, int max) {
    m_min_zoom = min;
    m_max_zoom = max;
}

void CZoomView::GetZoomRange(int* min, int* max) const {
    *min = m_min_zoom;
    *max = m_max_zoom;
}

int CZoomView::ZoomTo100() {
    CRect view;
    GetViewRect(&view);
    const CPoint centre = view.CenterPoint();
    SetZoom(100, centre.x, centre.y, 0);
    return 1;
}

void CZoomView::ZoomAtCenter(int zoom) {
    CRect view;
    GetViewRect(&view);
    CPoint centre = view.CenterPoint();
    ClientToDoc(&centre);
    SetZoom(zoom, centre.x, centre.y, 1);
}

int CZoomView::HitTestHandles(CRect rect, CPoint point, int margin) {
    return views::hit_test_handles(rect, point, margin);
}

CPoint CZoomView::GetZoneDirection(int zone) { return CPoint(views::zone_direction(zone)); }

void CZoomView::SetAutoScrollTimer(int on) {
    if (m_hWnd == nullptr) return;
    // Stopping the timer first lets a repeated start begin a fresh interval of 100 ms.
    KillTimer(kAutoScrollTimer);
    if (on != 0) SetTimer(kAutoScrollTimer, 100);
}

int CZoomView::IsZoomOutKeyDown() {
    return platform::GetKeyState(VK_SHIFT) < 0 || platform::GetKeyState(VK_MENU) < 0 ? 1 : 0;
}

int CZoomView::OnCreate(platform::LPCREATESTRUCT cs) {
    const int result = CViewEasy::OnCreate(cs);
    if (result == -1) return result;
    // Both bars start hidden to agree with the shown flags, which start at 0.
    ShowScrollBar(SB_BOTH, FALSE);
    return result;
}

BOOL CZoomView::OnSetCursor(HWND, UINT, UINT) {
    POINT cursor{};
    platform::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    CRect view;
    GetViewRect(&view);
    // FALSE makes WindowProc pass the message on, so the system picks the cursor over the bars and
    // borders.
    if (!view.PtInRect(cursor)) return FALSE;
    if (GetToolCursor() == nullptr) platform::SetCursor(platform::LoadCursorA(nullptr, IDC_ARROW));
    return TRUE;
}

void CZoomView::on_scroll(int bar, UINT code, UINT position) {
    CRect view;
    GetViewRect(&view);
    int min = 0;
    int max = 0;
    GetScrollRange(bar, &min, &max);
    const int old = bar == SB_HORZ ? m_scroll_origin.x : m_scroll_origin.y;
    const int extent = bar == SB_HORZ ? view.Width() : view.Height();
    const int next = views::scroll_position(static_cast<int>(code), old, static_cast<int>(position), extent, min, max);
    // The bar is set at once; if the origin moves and bars are enabled, ScrollBy sets it again
    // from the clamped origin.
    SetScrollPos(bar, next, TRUE);
    CPoint applied;
    if (bar == SB_HORZ)
        ScrollBy(&applied, next - old, 0);
    else
        ScrollBy(&applied, 0, next - old);
}

void CZoomView::OnHScroll(UINT code, UINT position) { on_scroll(SB_HORZ, code, position); }
void CZoomView::OnVScroll(UINT code, UINT position) { on_scroll(SB_VERT, code, position); }

void CZoomView::OnLButtonDown(UINT, CPoint point) {
    GetToolCursor();
    SetAutoScrollTimer(1);
    m_last_point = point;
    m_dragging = 1;
    platform::SetCapture(m_hWnd);
    CRect view;
    GetViewRect(&view);
    // ClipCursor works in screen coordinates, so the client rectangle has to be converted first.
    ClientToScreen(&view);
    platform::ClipCursor(&view);
}

void CZoomView::OnLButtonUp(UINT, CPoint point) {
    GetToolCursor();
    platform::ReleaseCapture();
    platform::ClipCursor(nullptr);
    SetAutoScrollTimer(0);
    CRect view;
    GetViewRect(&view);
    // A click zooms on release, and only if the button comes up inside the view.
    if (m_tool_mode == kZoomTool && m_click_zoom != 0 && view.PtInRect(point)) {
        const int zoom = IsZoomOutKeyDown() != 0 ? views::zoom_out_step(m_zoom) : views::zoom_in_step(m_zoom);
        SetZoom(zoom, point.x, point.y, 0);
    }
    m_dragging = 0;
}

void CZoomView::OnRButtonUp(UINT, CPoint point) {
    if (m_tool_mode == kZoomTool) SetZoom(views::zoom_out_step(m_zoom), point.x, point.y, 0);
}

void CZoomView::OnMouseMove(UINT, CPoint point) {
    if (m_dragging == 0) return;
    if (m_tool_mode == kHandTool) {
        CPoint applied;
        // The origin moves against the mouse: dragging from x 200 to 190 scrolls by 10.
        ScrollBy(&applied, m_last_point.x - point.x, m_last_point.y - point.y);
        m_last_point = point;
    }
}

void CZoomView::OnTimer(UINT_PTR id) {
    if (id != kAutoScrollTimer) {
        CViewEasy::OnTimer(id);
        return;
    }
    if (m_tool_mode == kZoomTool) return;
    POINT cursor{};
    platform::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    CRect view;
    GetViewRect(&view);
    // The cursor is clipped to the view during a drag, so the edge test uses a slightly larger
    // rectangle.
    view.InflateRect(3, 3);
    const int zone = views::hit_test_handles(view, cursor, 5);
    if (zone != 0 && zone != 9) {
        const POINT d = views::zone_direction(zone);
        // Shifting the last point imitates mouse movement while the mouse rests. With the cursor
        // on that point and a direction of 1 in x, it moves 5 to the left: other tools scroll by 5
        // here, while the hand tool scrolls by -5 in OnMouseMove.
        m_last_point.x -= 5 * d.x;
        m_last_point.y -= 5 * d.y;
        if (m_tool_mode != kHandTool) {
            CPoint applied;
            ScrollBy(&applied, cursor.x - m_last_point.x, cursor.y - m_last_point.y);
        }
    }
    OnMouseMove(0, CPoint(cursor));
}

LRESULT CZoomView::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // The casts to short keep the sign, since a captured mouse can report negative coordinates
    // left of or above the client area.
    const CPoint point(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
    const UINT flags = static_cast<UINT>(wParam);
    switch (msg) {
    case WM_SETCURSOR:
        if (OnSetCursor(reinterpret_cast<HWND>(wParam), LOWORD(lParam), HIWORD(lParam))) return TRUE;
        return DefWindowProc(msg, wParam, lParam);
    case WM_HSCROLL:
        OnHScroll(LOWORD(wParam), HIWORD(wParam));
        return DefWindowProc(msg, wParam, lParam);
    case WM_VSCROLL:
        OnVScroll(LOWORD(wParam), HIWORD(wParam));
        return DefWindowProc(msg, wParam, lParam);
    case WM_LBUTTONDOWN:
        OnLButtonDown(flags, point);
        return DefWindowProc(msg, wParam, lParam);
    case WM_LBUTTONUP:
        OnLButtonUp(flags, point);
        return DefWindowProc(msg, wParam, lParam);
    case WM_RBUTTONUP:
        OnRButtonUp(flags, point);
        return DefWindowProc(msg, wParam, lParam);
    case WM_MOUSEMOVE:
        OnMouseMove(flags, point);
        return DefWindowProc(msg, wParam, lParam);
    default:
        return CViewEasy::WindowProc(msg, wParam, lParam);
    }
}
