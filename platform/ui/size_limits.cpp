// Size limits from WM_GETMINMAXINFO, applied to resizes and maximises.
#include "platform/ui/size_limits.h"

#include <algorithm>

#include "platform/ui/gdi.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/ui_state.h"

namespace platform::ui_detail {

MINMAXINFO size_limits(HWND hwnd) {
    MINMAXINFO info{};
    info.ptMaxSize = POINT{screen_width(), screen_height()};
    info.ptMaxPosition = POINT{0, 0};
    info.ptMinTrackSize = POINT{0, 0};  // none unless the window asks
    info.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
    SendMessageA(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    return info;
}

RECT limit_size(HWND hwnd, const RECT& rect) {
    auto w = find_window(hwnd);
    if (!w)
        return rect;
    {
        std::lock_guard<std::mutex> lock(store().mutex);
        const bool sizable = (w->style & WS_THICKFRAME) ||
                             (w->parent == nullptr && !(w->style & (WS_POPUP | WS_CHILD)));
        const bool same = w->rect.right - w->rect.left == rect.right - rect.left &&
                          w->rect.bottom - w->rect.top == rect.bottom - rect.top;
        if (!sizable || same || (w->style & WS_MINIMIZE))
            return rect;
    }
    const MINMAXINFO info = size_limits(hwnd);
    const LONG width = std::clamp<LONG>(rect.right - rect.left, info.ptMinTrackSize.x,
                                        std::max(info.ptMinTrackSize.x, info.ptMaxTrackSize.x));
    const LONG height = std::clamp<LONG>(rect.bottom - rect.top, info.ptMinTrackSize.y,
                                         std::max(info.ptMinTrackSize.y, info.ptMaxTrackSize.y));
    return RECT{rect.left, rect.top, rect.left + width, rect.top + height};
}

RECT maximised_placement(HWND hwnd) {
    const MINMAXINFO info = size_limits(hwnd);
    return RECT{info.ptMaxPosition.x, info.ptMaxPosition.y, info.ptMaxPosition.x + info.ptMaxSize.x,
                info.ptMaxPosition.y + info.ptMaxSize.y};
}

}  // namespace platform::ui_detail
