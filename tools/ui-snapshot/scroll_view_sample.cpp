// The scroll-view sample: a 2000 x 2000 drawing (a grid with its
// coordinates and a curve) in a view that scrolls it with its own bars.
// The view paints through the window origin, so the document's own
// coordinates are used throughout.
#include "scroll_view_sample.h"

#include <cstdio>

#include "platform/ui/controls.h"
#include "platform/ui/gdi.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"
#include "platform/win/responder.h"

namespace {

// Side of the square drawing in document units, one unit to a pixel. The grid, the curve and both
// scroll ranges are derived from it, so they change together.
constexpr int kDocument = 2000;
constexpr const char* kViewClass = "UiSnapshotScrollView";
constexpr const char* kDialogClass = "UiSnapshotScrollDialog";

// Reads both scroll positions and makes them the window origin, so that what follows can draw in
// document coordinates. With the bars at 880 and 1240, the document point (1000, 1250) lands at
// client (120, 10).
void paint_document(HWND hwnd) {
    platform::PAINTSTRUCT ps;
    HDC dc = platform::BeginPaint(hwnd, &ps);
    // Without a device context there is nothing to draw on or to end, so EndPaint is left out on
    // this path.
    if (dc == nullptr)
        return;
    const int left = platform::GetScrollPos(hwnd, SB_HORZ), top = platform::GetScrollPos(hwnd, SB_VERT);
    platform::SetWindowOrgEx(dc, left, top, nullptr);
    RECT client{};
    platform::GetClientRect(hwnd, &client);
    // The visible part has to be given in document coordinates too, because the origin has already
    // moved. The view's class has no background brush, so this fill is what clears the old pixels.
    const RECT page{left, top, left + client.right, top + client.bottom};
    platform::FillRect(dc, &page, platform::stock_brush(WHITE_BRUSH));
    HPEN grid = platform::CreatePen(PS_SOLID, 1, RGB(200, 210, 230));
    HPEN axis = platform::CreatePen(PS_SOLID, 1, RGB(90, 110, 160));
    platform::SetBkMode(dc, TRANSPARENT);
    platform::SetTextColor(dc, RGB(60, 60, 60));
    for (int v = 0; v <= kDocument; v += 50) {
        // Every fifth line takes the darker pen: 0, 250 and 500 do, 50 to 200 do not. One
        // selection serves the vertical and the horizontal line at v.
        platform::SelectObject(dc, v % 250 == 0 ? axis : grid);
        platform::MoveToEx(dc, v, 0, nullptr);
        platform::LineTo(dc, v, kDocument);
        platform::MoveToEx(dc, 0, v, nullptr);
        platform::LineTo(dc, kDocument, v);
    }
    char label[32];
    // Labels stop before 2000, where they would fall outside the drawing. That gives eight by
    // eight of them, the last reading "1750, 1750".
    for (int y = 0; y < kDocument; y += 250) {
        for (int x = 0; x < kDocument; x += 250) {
            std::snprintf(label, sizeof label, "%d, %d", x, y);
            platform::TextOutA(dc, x + 4, y + 3, label, -1);
        }
    }
    // A curve across the whole document, drawn thick in dark red.
    HPEN curve = platform::CreatePen(PS_SOLID, 2, RGB(170, 20, 40));
    platform::SelectObject(dc, curve);
    platform::MoveToEx(dc, 0, kDocument, nullptr);
    // The height falls with the square of x: x = 0 gives y = 2000, x = 1000 gives 1500 and x =
    // 2000 gives 0. The largest product, 4,000,000, fits an int.
    for (int x = 0; x <= kDocument; x += 20)
        platform::LineTo(dc, x, kDocument - x * x / kDocument);
    // A pen must not be deleted while it is selected into a device context, so a stock pen takes
    // the curve's place first.
    platform::SelectObject(dc, platform::GetStockObject(BLACK_PEN));
    platform::DeleteObject(curve);
    platform::DeleteObject(axis);
    platform::DeleteObject(grid);
    platform::EndPaint(hwnd, &ps);
}

// Lines of 20, pages of the client size, the thumb where it is dropped.
void scroll(HWND hwnd, int bar, WPARAM wParam) {
    platform::SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    platform::GetScrollInfo(hwnd, bar, &si);
    const int old = si.nPos;
    int pos = old;
    switch (LOWORD(wParam)) {
    case SB_LINEUP: pos -= 20; break;
    case SB_LINEDOWN: pos += 20; break;
    case SB_PAGEUP: pos -= static_cast<int>(si.nPage); break;
    case SB_PAGEDOWN: pos += static_cast<int>(si.nPage); break;
    case SB_THUMBTRACK:
    // The track position comes from GetScrollInfo in full width; the message itself carries just
    // 16 bits of it.
    case SB_THUMBPOSITION: pos = si.nTrackPos; break;
    // Other codes, such as the end of a scroll, leave the position and the pixels alone.
    default: return;
    }
    // pos may lie outside the range here; SetScrollPos limits it, and reading it back gives the
    // distance really moved. From position 10, a line up asks for -10 and stops at 0, so moved is
    // -10 and not -20.
    platform::SetScrollPos(hwnd, bar, pos, TRUE);
    const int moved = platform::GetScrollPos(hwnd, bar) - old;
    // The pixels travel against the scroll position, hence the minus sign. ScrollWindow
    // invalidates the strip it uncovers, and the next WM_PAINT fills that in.
    if (bar == SB_HORZ)
        platform::ScrollWindow(hwnd, -moved, 0, nullptr, nullptr);
    else
        platform::ScrollWindow(hwnd, 0, -moved, nullptr, nullptr);
}

LRESULT view_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT:
        paint_document(hwnd);
        return 0;
    case WM_HSCROLL:
        scroll(hwnd, SB_HORZ, wParam);
        return 0;
    case WM_VSCROLL:
        scroll(hwnd, SB_VERT, wParam);
        return 0;
    case WM_SIZE: {
        // The page follows the client size, so the thumbs show how much of
        // the drawing is in view.
        const int width = LOWORD(lParam), height = HIWORD(lParam);
        // The range includes both ends, so 0 to 1999 stands for 2000 units. With a page of 300 the
        // furthest position is 1999 - 299 = 1700, which puts the drawing's last unit at the view's
        // edge.
        platform::SCROLLINFO h{sizeof h, SIF_RANGE | SIF_PAGE, 0, kDocument - 1, static_cast<UINT>(width), 0, 0};
        platform::SCROLLINFO v{sizeof v, SIF_RANGE | SIF_PAGE, 0, kDocument - 1, static_cast<UINT>(height), 0, 0};
        platform::SetScrollInfo(hwnd, SB_HORZ, &h, TRUE);
        platform::SetScrollInfo(hwnd, SB_VERT, &v, TRUE);
        return 0;
    }
    default:
        return platform::DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

// Can be called again for another sample: a class that is already known counts as success and is
// not registered twice.
bool register_classes() {
    platform::WNDCLASSA view{};
    view.lpfnWndProc = view_proc;
    view.lpszClassName = kViewClass;
    platform::WNDCLASSA dialog{};
    dialog.lpfnWndProc = platform::DefWindowProcA;
    // Windows takes a system colour as a class brush when it is given as the index plus one, so
    // that index 0 is not mistaken for no brush.
    dialog.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1));
    dialog.lpszClassName = kDialogClass;
    platform::WNDCLASSA known{};
    if (!platform::GetClassInfoA(nullptr, kViewClass, &known) && platform::RegisterClassA(&view) == 0)
        return false;
    return platform::GetClassInfoA(nullptr, kDialogClass, &known) || platform::RegisterClassA(&dialog) != 0;
}

}  // namespace

HWND make_scroll_view_sample() {
    if (!register_classes())
        return nullptr;
    HWND dialog = platform::CreateWindowExA(WS_EX_DLGMODALFRAME, kDialogClass, "Scroll view",
                                            WS_POPUP | WS_CAPTION | WS_SYSMENU, 120, 90, 336, 290, nullptr, nullptr,
                                            nullptr, nullptr);
    if (dialog == nullptr)
        return nullptr;
    // A 300 x 200 view with its bars inside its sunken edge.
    HWND view = platform::CreateWindowExA(WS_EX_CLIENTEDGE, kViewClass, "", WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL,
                                          12, 10, 304, 204, dialog, nullptr, nullptr, nullptr);
    HWND ok = platform::CreateWindowExA(0, WC_BUTTON, "OK", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 236, 226, 80,
                                        24, dialog, reinterpret_cast<HMENU>(static_cast<uintptr_t>(IDOK)), nullptr,
                                        nullptr);
    // Destroying the dialog also destroys whichever child was made, so no other cleanup is needed.
    if (view == nullptr || ok == nullptr) {
        platform::DestroyWindow(dialog);
        return nullptr;
    }
    platform::ShowWindow(dialog, SW_SHOW);
    // Part way into the drawing, as a user would have scrolled it.
    RECT client{};
    platform::GetClientRect(view, &client);
    // Sets range and page from the real client size before the positions below are set. A position
    // is limited to the current range, so 880 and 1240 need the 0 to 1999 range in place.
    platform::SendMessageA(view, WM_SIZE, SIZE_RESTORED, MAKELONG(client.right, client.bottom));
    platform::SetScrollPos(view, SB_HORZ, 880, TRUE);
    platform::SetScrollPos(view, SB_VERT, 1240, TRUE);
    // SetScrollPos moves the thumb but not the contents, so the whole view has to be painted again
    // at the new origin.
    platform::InvalidateRect(view, nullptr, TRUE);
    return dialog;
}
