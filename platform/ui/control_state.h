// Per-window state of the built-in controls, kept beside the window records
// and dropped with the window (WM_NCDESTROY). Controls run on their window's
// thread; the lock only guards the map itself across threads.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/ui/gdi.h"
#include "platform/win/types.h"

namespace platform::ui_detail {

template <typename State>
class ControlStates {
public:
    // The window's state, made on first use. The pointer stays valid until
    // forget(hwnd), which only the window's own WM_NCDESTROY calls.
    State& of(HWND hwnd) {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto& slot = m_states[hwnd];
        if (!slot)
            slot = std::make_unique<State>();
        return *slot;
    }
    bool has(HWND hwnd) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_states.count(hwnd) != 0;
    }
    void forget(HWND hwnd) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_states.erase(hwnd);
    }

private:
    std::mutex m_mutex;
    std::unordered_map<HWND, std::unique_ptr<State>> m_states;
};

// Helpers the controls share.
std::string window_text(HWND hwnd);
// The control's own font (WM_SETFONT), else the one its parent dialog
// hands out, or null.
HFONT control_font(HWND control);
void notify_parent_command(HWND control, WORD code);
LRESULT notify_parent(HWND control, UINT code);  // WM_NOTIFY with an NMHDR
DWORD style_bits(HWND hwnd);
// The scroll request (SB_* and TB_* share their values) a key asks of a
// scroll bar or trackbar; -1 for a key that scrolls nothing.
int scroll_request_for_key(WPARAM vk);

// The procedures of the built-in classes, each in its own file.
LRESULT button_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT static_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT edit_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT progress_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT scroll_bar_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT trackbar_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT tooltip_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT tab_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT list_box_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT combo_box_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT list_view_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Group boxes let the mouse through to the controls they frame and to the
// window behind them; a shown tooltip lets it through to what lies under it.
bool passes_mouse_through(HWND hwnd);
// Dispatch hands every mouse message here for the tooltips whose tools have
// TTF_SUBCLASS: they see the pointer without being relayed it.
void relay_to_subclassing_tooltips(const MSG& msg);
// A window's own scroll bars go with it.
void forget_window_scroll_bars(HWND hwnd);

}  // namespace platform::ui_detail
