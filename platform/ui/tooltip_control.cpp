// The tooltip control: the tools added to it, whether it is active, and the
// messages relayed to it, which show the tip of the tool under the pointer
// (see tooltip_display.cpp). A tooltip with TTF_SUBCLASS tools hears the
// mouse messages of its thread without being relayed them.
#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ui/control_state.h"
#include "platform/ui/controls.h"
#include "platform/ui/tooltip_display.h"
#include "platform/ui/ui_state.h"
#include "platform/ui/window.h"

namespace platform {

namespace {

ui_detail::ControlStates<TooltipRecord>& tooltips() {
    static auto* states = new ui_detail::ControlStates<TooltipRecord>;
    return *states;
}

std::string tool_text(const TOOLINFOA* info) {
    if (info->lpszText == nullptr || IS_INTRESOURCE(info->lpszText))
        return std::string();  // a text by resource id is not kept
    return info->lpszText;
}

bool same_tool(const RecordedTool& tool, const TOOLINFOA* info) {
    return tool.window == info->hwnd && tool.id == info->uId;
}

// The tooltips that have at least one TTF_SUBCLASS tool.
struct Subclassing {
    std::mutex mutex;
    std::vector<HWND> tooltips;
};

Subclassing& subclassing() {
    static auto* s = new Subclassing;
    return *s;
}

void update_subclassing(HWND tooltip, const std::vector<RecordedTool>& tools) {
    const bool wanted = std::any_of(tools.begin(), tools.end(),
                                    [](const RecordedTool& t) { return (t.flags & TTF_SUBCLASS) != 0; });
    Subclassing& s = subclassing();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.tooltips.erase(std::remove(s.tooltips.begin(), s.tooltips.end(), tooltip), s.tooltips.end());
    if (wanted)
        s.tooltips.push_back(tooltip);
}

bool is_mouse_message(UINT msg) {
    return msg == WM_MOUSEMOVE || msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP || msg == WM_LBUTTONDBLCLK ||
           msg == WM_RBUTTONDOWN || msg == WM_RBUTTONUP;
}

}  // namespace

namespace ui_detail {

void relay_to_subclassing_tooltips(const MSG& msg) {
    if (!is_mouse_message(msg.message))
        return;
    std::vector<HWND> targets;
    {
        Subclassing& s = subclassing();
        std::lock_guard<std::mutex> lock(s.mutex);
        targets = s.tooltips;
    }
    for (HWND tooltip : targets) {
        if (!owned_by_caller(tooltip) || msg.hwnd == tooltip)
            continue;
        const TooltipRecord r = tooltips().of(tooltip);
        if (r.active)
            tooltip_relayed(tooltip, msg, r.tools);
    }
}

}  // namespace ui_detail

TooltipRecord tooltip_record(HWND tooltip) {
    if (!tooltips().has(tooltip))
        return TooltipRecord{};
    return tooltips().of(tooltip);
}

namespace ui_detail {

LRESULT tooltip_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const auto* info = reinterpret_cast<const TOOLINFOA*>(lParam);
    switch (msg) {
    case TTM_ACTIVATE:
        tooltips().of(hwnd).active = wParam != 0;
        if (wParam == 0)
            ui_detail::tooltip_hide(hwnd);
        return 0;
    case TTM_POP:
        ui_detail::tooltip_hide(hwnd);
        return 0;
    case TTM_SETDELAYTIME:
        ui_detail::tooltip_set_delay(hwnd, wParam, static_cast<short>(LOWORD(lParam)));
        return 0;
    case TTM_GETDELAYTIME:
        return ui_detail::tooltip_delay(hwnd, wParam);
    case WM_TIMER:
        ui_detail::tooltip_timer(hwnd, wParam, tooltips().of(hwnd).tools);
        return 0;
    case WM_PAINT:
        ui_detail::tooltip_paint(hwnd);
        return 0;
    case TTM_ADDTOOLA: {
        if (info == nullptr)
            return FALSE;
        TooltipRecord& r = tooltips().of(hwnd);
        r.tools.push_back(RecordedTool{info->hwnd, info->uId, info->uFlags, info->rect, tool_text(info)});
        update_subclassing(hwnd, r.tools);
        return TRUE;
    }
    case TTM_DELTOOLA: {
        if (info == nullptr)
            return 0;
        auto& tools = tooltips().of(hwnd).tools;
        tools.erase(std::remove_if(tools.begin(), tools.end(),
                                   [&](const RecordedTool& t) { return same_tool(t, info); }),
                    tools.end());
        ui_detail::tooltip_tools_changed(hwnd);
        update_subclassing(hwnd, tools);
        return 0;
    }
    case TTM_UPDATETIPTEXTA: {
        if (info == nullptr)
            return 0;
        for (RecordedTool& t : tooltips().of(hwnd).tools)
            if (same_tool(t, info))
                t.text = tool_text(info);
        return 0;
    }
    case TTM_GETTOOLCOUNT:
        return static_cast<LRESULT>(tooltips().of(hwnd).tools.size());
    case TTM_RELAYEVENT: {
        TooltipRecord& r = tooltips().of(hwnd);
        ++r.relayed;
        const auto* relayed = reinterpret_cast<const MSG*>(lParam);
        if (relayed != nullptr && r.active)
            ui_detail::tooltip_relayed(hwnd, *relayed, r.tools);
        return 0;
    }
    case WM_NCDESTROY:
        update_subclassing(hwnd, {});
        ui_detail::tooltip_forget(hwnd);
        tooltips().forget(hwnd);
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

}  // namespace ui_detail

}  // namespace platform
