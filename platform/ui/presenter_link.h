// Private: how the window layer feeds the display presenter. Every call is
// one atomic load when no presenter runs.
#pragma once

#include "platform/win/types.h"

namespace platform::ui_detail {

// Owning thread, in every wait and peek of the layer: brings the calling
// thread's top-level windows to the display (made, shown, placed, named,
// stacked), puts what was drawn since the last put, and turns the display's
// events for these windows into input.
void presenter_service();

// Any thread: the cursor changed; every presented window shows its shape
// (a resource cursor's picture, else the display's arrow).
void presenter_cursor(HCURSOR cursor);

// Whether a display shows the windows now (the presenter is connected), so
// a person can answer them.
bool presenter_shows_windows();

// Any thread: a window DC of root's surface was released; rect (surface
// coordinates) may have changed.
void presenter_damage(HWND root, const RECT& rect);

// A program moved the cursor: the display's pointer follows.
void presenter_warp(int x, int y);

// The top-level window was handed to thread: its display window and the
// events waiting for it follow, so the new owner presents it.
void presenter_window_moved(HWND top, DWORD thread);

}  // namespace platform::ui_detail
