// Showing a tooltip: the tool under the relayed pointer is shown after the
// initial delay on the clock, in a small popup below the pointer, and hidden
// after the pop-up delay, when the pointer leaves the tool, on a button
// press or when the tooltip is deactivated. tooltip_control.cpp keeps the
// tools and hands the relayed messages here.
#pragma once

#include <vector>

#include "platform/ui/controls.h"

namespace platform::ui_detail {

// A relayed message (TTM_RELAYEVENT) over the given tools.
void tooltip_relayed(HWND tooltip, const MSG& msg, const std::vector<RecordedTool>& tools);
// WM_TIMER of the tooltip; the text is the current tool's.
void tooltip_timer(HWND tooltip, UINT_PTR id, const std::vector<RecordedTool>& tools);
void tooltip_hide(HWND tooltip);
// A tool was removed: the tip hides and the pointer's tool is found again.
void tooltip_tools_changed(HWND tooltip);
void tooltip_paint(HWND tooltip);
// TTM_SETDELAYTIME / TTM_GETDELAYTIME; -1 restores the defaults.
void tooltip_set_delay(HWND tooltip, WPARAM which, int ms);
int tooltip_delay(HWND tooltip, WPARAM which);
void tooltip_forget(HWND tooltip);

}  // namespace platform::ui_detail
