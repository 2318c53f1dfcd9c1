// The tooltip's popup: which tool the pointer rests on, the delays on the
// clock, and the drawn tip. Delays default as the system's do: the initial
// delay is the double-click time and the tip pops after ten times that;
// moving from a shown tip straight to another tool shows its tip at once.
#include "platform/ui/tooltip_display.h"

#include <algorithm>
#include <string>

#include "platform/ui/control_state.h"
#include "platform/ui/input.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/paint.h"
#include "platform/ui/timers.h"
#include "platform/ui/ui_state.h"
#include "platform/ui/window.h"

namespace platform::ui_detail {

namespace {

constexpr UINT_PTR kShowTimer = 1;
constexpr UINT_PTR kPopTimer = 2;
constexpr int kPadding = 3;       // between the tip's frame and its text
constexpr int kBelowPointer = 20; // the tip's top edge under the hot spot

struct TipState {
    int initial = -1;  // -1: the default
    int autopop = -1;
    int tool = -1;     // index of the tool under the pointer
    bool suppressed = false;  // a press hid the tip until the pointer leaves the tool
    bool shown = false;
};

ControlStates<TipState>& tips() {
    static auto* states = new ControlStates<TipState>;
    return *states;
}

int initial_delay(const TipState& s) {
    return s.initial >= 0 ? s.initial : static_cast<int>(GetDoubleClickTime());
}

int autopop_delay(const TipState& s) {
    return s.autopop >= 0 ? s.autopop : 10 * initial_delay(s);
}

// The tool the message's pointer lies on: a whole window (TTF_IDISHWND) or
// a rectangle of the window's client area.
int tool_under(const MSG& msg, const std::vector<RecordedTool>& tools) {
    const POINT p{static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam))};
    for (size_t i = 0; i < tools.size(); ++i) {
        const RecordedTool& t = tools[i];
        if (t.flags & TTF_IDISHWND) {
            if (reinterpret_cast<HWND>(t.id) == msg.hwnd)
                return static_cast<int>(i);
            continue;
        }
        if (t.window == msg.hwnd && p.x >= t.rect.left && p.x < t.rect.right && p.y >= t.rect.top &&
            p.y < t.rect.bottom)
            return static_cast<int>(i);
    }
    return -1;
}

bool is_press(UINT msg) {
    return msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDOWN || msg == WM_LBUTTONUP ||
           msg == WM_RBUTTONUP;
}

HFONT tip_font(HWND tooltip) {
    HFONT own = control_font(tooltip);
    return own != nullptr ? own : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

void show(HWND tooltip, const std::string& text) {
    HDC dc = GetDC(tooltip);
    HGDIOBJ old = SelectObject(dc, tip_font(tooltip));
    SIZE size{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(tooltip, dc);
    const int width = size.cx + 2 * kPadding + 2, height = size.cy + 2 * kPadding;
    const POINT at = cursor_position();
    const int left = std::clamp(static_cast<int>(at.x), 0, std::max(0, screen_width() - width));
    int top = at.y + kBelowPointer;
    if (top + height > screen_height())
        top = std::max(0, static_cast<int>(at.y) - height - 2);  // above the pointer near the bottom edge
    DefWindowProcA(tooltip, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    MoveWindow(tooltip, left, top, width, height, FALSE);
    ShowWindow(tooltip, SW_SHOWNA);
    BringWindowToTop(tooltip);
    InvalidateRect(tooltip, nullptr, TRUE);
    tips().of(tooltip).shown = true;
    SetTimer(tooltip, kPopTimer, static_cast<UINT>(autopop_delay(tips().of(tooltip))), nullptr);
}

}  // namespace

void tooltip_hide(HWND tooltip) {
    KillTimer(tooltip, kShowTimer);
    KillTimer(tooltip, kPopTimer);
    TipState& s = tips().of(tooltip);
    if (!s.shown)
        return;
    s.shown = false;
    ShowWindow(tooltip, SW_HIDE);
}

void tooltip_tools_changed(HWND tooltip) {
    tooltip_hide(tooltip);
    tips().of(tooltip).tool = -1;
}

void tooltip_relayed(HWND tooltip, const MSG& msg, const std::vector<RecordedTool>& tools) {
    TipState& s = tips().of(tooltip);
    if (is_press(msg.message)) {
        tooltip_hide(tooltip);
        tips().of(tooltip).suppressed = true;
        return;
    }
    if (msg.message != WM_MOUSEMOVE)
        return;
    const int tool = tool_under(msg, tools);
    if (tool == s.tool)
        return;  // resting on the same tool keeps the delay running
    const bool was_shown = s.shown;
    tooltip_hide(tooltip);
    TipState& now = tips().of(tooltip);
    now.tool = tool;
    now.suppressed = false;
    if (tool < 0)
        return;
    // Moving from one shown tip to the next tool shows the next at once.
    if (was_shown && !tools[static_cast<size_t>(tool)].text.empty()) {
        show(tooltip, tools[static_cast<size_t>(tool)].text);
        return;
    }
    SetTimer(tooltip, kShowTimer, static_cast<UINT>(initial_delay(now)), nullptr);
}

void tooltip_timer(HWND tooltip, UINT_PTR id, const std::vector<RecordedTool>& tools) {
    if (id == kPopTimer) {
        tooltip_hide(tooltip);
        tips().of(tooltip).suppressed = true;  // not again until the pointer moves to another tool
        return;
    }
    if (id != kShowTimer)
        return;
    KillTimer(tooltip, kShowTimer);
    const TipState& s = tips().of(tooltip);
    if (s.suppressed || s.tool < 0 || s.tool >= static_cast<int>(tools.size()) ||
        tools[static_cast<size_t>(s.tool)].text.empty())
        return;
    show(tooltip, tools[static_cast<size_t>(s.tool)].text);
}

void tooltip_paint(HWND tooltip) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(tooltip, &ps);
    if (dc == nullptr)
        return;
    RECT client{};
    GetClientRect(tooltip, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_INFOBK));
    FrameRect(dc, &client, stock_brush(BLACK_BRUSH));
    HGDIOBJ old = SelectObject(dc, tip_font(tooltip));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    const std::string text = window_text(tooltip);
    RECT inner{client.left + kPadding + 1, client.top, client.right - kPadding, client.bottom};
    DrawTextA(dc, text.c_str(), -1, &inner, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
    EndPaint(tooltip, &ps);
}

void tooltip_set_delay(HWND tooltip, WPARAM which, int ms) {
    TipState& s = tips().of(tooltip);
    switch (which) {
    case TTDT_AUTOMATIC:
        s.initial = ms;
        s.autopop = ms < 0 ? -1 : 10 * ms;
        break;
    case TTDT_INITIAL: s.initial = ms; break;
    case TTDT_AUTOPOP: s.autopop = ms; break;
    default: break;  // the reshow delay is the initial one's business here
    }
}

int tooltip_delay(HWND tooltip, WPARAM which) {
    const TipState& s = tips().of(tooltip);
    return which == TTDT_AUTOPOP ? autopop_delay(s) : initial_delay(s);
}

void tooltip_forget(HWND tooltip) {
    tips().forget(tooltip);
}

}  // namespace platform::ui_detail
