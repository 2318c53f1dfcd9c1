// The non-client area of every window: its frame, edges, caption and own
// scroll bars, where they lie, how a point is hit-tested against them, how
// they are drawn, and the mouse working a window's own scroll bars.
#pragma once

#include "platform/win/types.h"

namespace platform::ui_detail {

// Window coordinates: (0, 0) is the window rectangle's top-left. A bar
// that is not shown has an empty rectangle.
struct NonClientParts {
    RECT window{};      // the whole window
    RECT client{};      // the client area
    RECT vertical{};    // the vertical bar, right of the client area
    RECT horizontal{};  // the horizontal bar, below it
    RECT corner{};      // between the two bars when both are shown
};
NonClientParts non_client_parts(HWND hwnd);

// What lies under a screen point: HTCLIENT, HTVSCROLL, HTHSCROLL, HTSIZE
// (the corner), HTCAPTION, HTBORDER or HTNOWHERE.
int non_client_hit_test(HWND hwnd, POINT screen);

// Draws the window's non-client area now (frame, caption, client edge,
// scroll bars), and just one of its own bars.
void paint_non_client(HWND hwnd);
void paint_window_scroll_bar(HWND hwnd, int bar);
// The non-client areas of hwnd and every visible descendant, parents first.
void paint_non_client_tree(HWND hwnd);

// A left press on a window's own bar (hit HTHSCROLL or HTVSCROLL) starts
// tracking it: the window hears WM_HSCROLL / WM_VSCROLL with lParam 0 and
// holds the capture until the button comes up.
void begin_scroll_tracking(HWND hwnd, int hit, POINT screen);
// The hit code of the bar hwnd is tracking, 0 when it tracks none; while
// it tracks, the mouse reaches it as WM_NCMOUSEMOVE and WM_NCLBUTTONUP.
int scroll_tracking_hit(HWND hwnd);
void track_scroll_move(HWND hwnd, POINT screen);
void end_scroll_tracking(HWND hwnd, POINT screen);
// A window going away stops tracking without messages.
void forget_scroll_tracking(HWND hwnd);

}  // namespace platform::ui_detail
