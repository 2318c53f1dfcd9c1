// What a scroll bar's drawing and mouse handling share, whether the bar is
// a scroll-bar control or one of a window's own bars in its non-client
// area: the bar's values, the layout along it, and how it is drawn.
#pragma once

#include "platform/ui/gdi.h"
#include "platform/win/types.h"

namespace platform::ui_detail {

// The values of SB_HORZ, SB_VERT or SB_CTL of a window.
struct ScrollValues {
    int min = 0;
    int max = 0;
    UINT page = 0;
    int pos = 0;
    int track = 0;
};
ScrollValues scroll_values(HWND hwnd, int bar);
void set_scroll_track(HWND hwnd, int bar, int track);

// Along the bar: an arrow at each end and the thumb in the track between.
struct ScrollLayout {
    int length = 0;
    int arrow = 0;
    int thumb_start = 0;
    int thumb_size = 0;
};
ScrollLayout scroll_layout(int length, int across, const ScrollValues& values);
// The request a press at offset along the bar makes: SB_LINEUP,
// SB_LINEDOWN, SB_PAGEUP, SB_PAGEDOWN, or SB_THUMBTRACK on the thumb.
int scroll_zone(const ScrollLayout& layout, int offset);
// The position a thumb whose leading edge is at offset stands for.
int scroll_position_at(const ScrollLayout& layout, const ScrollValues& values, int offset);
// Track, arrows with their glyphs and thumb, in rect of dc.
void draw_scroll_bar(HDC dc, const RECT& rect, bool vertical, const ScrollLayout& layout);

}  // namespace platform::ui_detail
