// Visibility, minimise/maximise, enabling, focus, activation and z-order.
#include "platform/ui/window.h"

#include <algorithm>

#include "platform/ui/message_queue.h"
#include "platform/ui/palette_messages.h"
#include "platform/ui/thread_queue.h"
#include "platform/ui/paint.h"
#include "platform/ui/size_limits.h"
#include "platform/ui/ui_state.h"

namespace platform {

using ui_detail::Store;
using ui_detail::Window;

namespace {

// Null covers both an unknown handle and a window that belongs to another thread, so a caller that
// tests the result refuses both in the same way. Pure queries such as IsIconic use find_window
// instead and answer for any thread's windows.
std::shared_ptr<Window> caller_window(HWND hwnd) {
    auto w = ui_detail::find_window(hwnd);
    return (w && w->thread == ui_detail::current_thread()) ? w : nullptr;
}

// Takes the store mutex itself, and a std::mutex is not recursive, so it must not be called with
// that lock held. The result is a snapshot that a later message handler can make stale.
DWORD style_of(const std::shared_ptr<Window>& w) {
    std::lock_guard<std::mutex> lock(ui_detail::store().mutex);
    return w->style;
}

void set_style_bits(const std::shared_ptr<Window>& w, DWORD set, DWORD clear) {
    std::lock_guard<std::mutex> lock(ui_detail::store().mutex);
    // Bits are cleared before others are set, so a bit passed in both masks ends up set.
    w->style = (w->style & ~clear) | set;
}

void make_visible(HWND hwnd, const std::shared_ptr<Window>& w) {
    if (!(style_of(w) & WS_VISIBLE)) {
        // The message goes out before the bit changes, so its handler still finds the window
        // hidden. A window that is already visible gets no second WM_SHOWWINDOW, but the size and
        // repaint calls below run either way.
        SendMessageA(hwnd, WM_SHOWWINDOW, TRUE, 0);
        set_style_bits(w, WS_VISIBLE, 0);
    }
    ui_detail::send_first_size(hwnd);
    ui_detail::invalidate_whole(hwnd);
}

// Copies the owned windows out under the lock so that callers can send messages without holding
// it. The shared pointers keep each Window object alive even if a handler changes the list
// meanwhile. Only direct ownership counts, not windows owned by an owned window.
std::vector<std::shared_ptr<Window>> owned_by(HWND owner) {
    Store& s = ui_detail::store();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::vector<std::shared_ptr<Window>> owned;
    for (HWND h : s.top_level) {
        auto w = ui_detail::find_locked(s, h);
        if (w && w->owner == owner)
            owned.push_back(w);
    }
    return owned;
}

// A minimised owner takes its visible owned windows out of sight...
void hide_owned(HWND owner) {
    for (const auto& w : owned_by(owner)) {
        {
            std::lock_guard<std::mutex> lock(ui_detail::store().mutex);
            if (!(w->style & WS_VISIBLE))
                continue;
            // Set only on windows that were visible at this moment; one the program had hidden
            // itself is skipped and stays hidden after the restore. The lock ends with this block
            // because a message handler may call back into functions that take it.
            w->hidden_by_owner = true;
        }
        SendMessageA(w->handle, WM_SHOWWINDOW, FALSE, SW_PARENTCLOSING);
        set_style_bits(w, 0, WS_VISIBLE);
    }
}

// ...and brings exactly those back when it is restored.
void restore_owned(HWND owner) {
    for (const auto& w : owned_by(owner)) {
        {
            std::lock_guard<std::mutex> lock(ui_detail::store().mutex);
            if (!w->hidden_by_owner)
                continue;
            // Cleared before the message is sent, so a nested or repeated restore does not show
            // the window twice.
            w->hidden_by_owner = false;
        }
        SendMessageA(w->handle, WM_SHOWWINDOW, TRUE, SW_PARENTOPENING);
        set_style_bits(w, WS_VISIBLE, 0);
    }
}

// The rectangle a maximised window fills: the screen, or its parent's client area.
RECT maximised_rect(const std::shared_ptr<Window>& w) {
    if (w->parent == nullptr)
        return ui_detail::maximised_placement(w->handle);
    RECT r{};
    GetClientRect(w->parent, &r);
    return r;
}

// The front of the list is the top of the z-order. With A, B, C, placing C after A first leaves A,
// B and then gives A, C, B. HWND_TOP, or a window that is not in this list, is not found and so
// means the front. A handle missing from the list changes nothing.
void move_in_order(std::vector<HWND>& order, HWND hwnd, HWND insert_after) {
    auto it = std::find(order.begin(), order.end(), hwnd);
    if (it == order.end())
        return;
    order.erase(it);
    if (insert_after == HWND_BOTTOM) {
        order.push_back(hwnd);
        return;
    }
    // Searched only after the erase, which shifts the elements and invalidates earlier iterators.
    auto pos = std::find(order.begin(), order.end(), insert_after);
    order.insert(pos == order.end() ? order.begin() : pos + 1, hwnd);
}

// Under the store lock: a top-level window goes above every window that is
// not topmost; a topmost one to the very top.
void raise_locked(Store& s, const std::shared_ptr<Window>& w) {
    // A child is raised only among its siblings, and its topmost bit plays no part.
    if (w->parent != nullptr) {
        if (auto parent = ui_detail::find_locked(s, w->parent))
            move_in_order(parent->children, w->handle, HWND_TOP);
        return;
    }
    auto& order = s.top_level;
    order.erase(std::remove(order.begin(), order.end(), w->handle), order.end());
    auto pos = order.begin();
    if (!(w->ex_style & WS_EX_TOPMOST)) {
        // Skips the leading run of topmost windows. If T1 and T2 are topmost in T1, T2, A, B,
        // raising B gives T1, T2, B, A. A handle that no longer resolves also ends the run.
        while (pos != order.end()) {
            auto other = ui_detail::find_locked(s, *pos);
            if (!other || !(other->ex_style & WS_EX_TOPMOST))
                break;
            ++pos;
        }
    }
    order.insert(pos, w->handle);
}

}  // namespace

namespace ui_detail {
// Clears the calling thread's focus and activation silently, without the WM_KILLFOCUS or
// WM_ACTIVATE that SetFocus and SetActiveWindow would send.
void drop_focus_inside(HWND hwnd) {
    ThreadQueue& q = current_queue();
    if (q.focus == hwnd || is_descendant(hwnd, q.focus))
        q.focus = nullptr;
    if (q.active == hwnd)
        q.active = nullptr;
}
}  // namespace ui_detail

BOOL ShowWindow(HWND hwnd, int cmd) {
    auto w = caller_window(hwnd);
    if (!w)
        return FALSE;
    // Read once, before any message is sent: the branches below and the return value describe the
    // state on entry, even if a handler changes the style during the call.
    const DWORD style = style_of(w);
    const bool was_visible = (style & WS_VISIBLE) != 0;
    const bool iconic = (style & WS_MINIMIZE) != 0;
    const bool zoomed = (style & WS_MAXIMIZE) != 0;

    switch (cmd) {
    case SW_HIDE: {
        if (!was_visible)
            return FALSE;
        SendMessageA(hwnd, WM_SHOWWINDOW, FALSE, 0);
        set_style_bits(w, 0, WS_VISIBLE);
        ui_detail::ThreadQueue& q = ui_detail::current_queue();
        // Focus on a descendant counts too, since a child of a hidden window is itself not
        // visible.
        if (q.focus == hwnd || ui_detail::is_descendant(hwnd, q.focus))
            SetFocus(nullptr);
        return TRUE;
    }
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
        make_visible(hwnd, w);
        if (!iconic) {
            {
                std::lock_guard<std::mutex> lock(ui_detail::store().mutex);
                // When the window is maximised, its current rectangle is the maximised one and
                // normal_rect already holds the size to return to. Saving here would lose that
                // size, so maximise, minimise, restore would come back at the maximised size.
                if (!zoomed)
                    w->normal_rect = w->rect;
                w->style = (w->style | WS_MINIMIZE) & ~WS_MAXIMIZE;
            }
            hide_owned(hwnd);
            SendMessageA(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
            ui_detail::ThreadQueue& q = ui_detail::current_queue();
            if (q.focus == hwnd || ui_detail::is_descendant(hwnd, q.focus))
                SetFocus(nullptr);
        }
        break;
    case SW_MAXIMIZE:
        make_visible(hwnd, w);
        if (!zoomed) {
            {
                std::lock_guard<std::mutex> lock(ui_detail::store().mutex);
                // A minimised window saved its normal rectangle on the way down, so that one is
                // kept.
                if (!iconic)
                    w->normal_rect = w->rect;
                w->style = (w->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
            }
            ui_detail::apply_rect(hwnd, maximised_rect(w), true);
            // Going straight from minimised to maximised also ends the minimised state, so the
            // owned windows hidden then must come back here as well.
            if (iconic)
                restore_owned(hwnd);
        }
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
        make_visible(hwnd, w);
        if (iconic || zoomed) {
            RECT normal;
            {
                std::lock_guard<std::mutex> lock(ui_detail::store().mutex);
                w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
                // Copied under the lock because apply_rect runs after it is released.
                normal = w->normal_rect;
            }
            ui_detail::apply_rect(hwnd, normal, true);
            if (iconic)
                restore_owned(hwnd);
        }
        break;
    default:  // SW_SHOW, SW_SHOWNA, SW_SHOWNOACTIVATE
        // The minimise and maximise bits stay as they are, so a minimised window shown this way
        // remains minimised.
        make_visible(hwnd, w);
        break;
    }
    return was_visible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
    Store& s = ui_detail::store();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto w = ui_detail::find_locked(s, hwnd);
    if (!w)
        return FALSE;
    // A window counts as visible only if its ancestors are too: a child with WS_VISIBLE inside a
    // hidden parent gives FALSE. The whole walk runs under one lock, so the parent chain cannot
    // change midway.
    for (; w; w = ui_detail::find_locked(s, w->parent)) {
        if (!(w->style & WS_VISIBLE))
            return FALSE;
        if (w->parent == nullptr)
            break;
    }
    return TRUE;
}

BOOL IsIconic(HWND hwnd) {
    auto w = ui_detail::find_window(hwnd);
    return (w && (style_of(w) & WS_MINIMIZE)) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd) {
    auto w = ui_detail::find_window(hwnd);
    return (w && (style_of(w) & WS_MAXIMIZE)) ? TRUE : FALSE;
}

// Returns whether the window was disabled before the call, so FALSE means either that it was
// enabled or that the handle was refused. WM_ENABLE is sent only on a real change.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
    auto w = caller_window(hwnd);
    if (!w)
        return FALSE;
    const bool was_disabled = (style_of(w) & WS_DISABLED) != 0;
    if (enable && was_disabled) {
        set_style_bits(w, 0, WS_DISABLED);
        SendMessageA(hwnd, WM_ENABLE, TRUE, 0);
    } else if (!enable && !was_disabled) {
        // Set before the focus is dropped, so a WM_KILLFOCUS handler already sees the window as
        // disabled.
        set_style_bits(w, WS_DISABLED, 0);
        // A disabled window cannot keep the keyboard.
        ui_detail::ThreadQueue& q = ui_detail::current_queue();
        if (q.focus == hwnd || ui_detail::is_descendant(hwnd, q.focus))
            SetFocus(nullptr);
        SendMessageA(hwnd, WM_ENABLE, FALSE, 0);
    }
    return was_disabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
    auto w = ui_detail::find_window(hwnd);
    return (w && !(style_of(w) & WS_DISABLED)) ? TRUE : FALSE;
}

HWND SetFocus(HWND hwnd) {
    if (hwnd != nullptr && !caller_window(hwnd))
        return nullptr;
    ui_detail::ThreadQueue& q = ui_detail::current_queue();
    const HWND previous = q.focus;
    if (hwnd == previous)
        return previous;
    // Stored before either message, so GetFocus inside the WM_KILLFOCUS handler returns the new
    // window.
    q.focus = hwnd;
    if (previous != nullptr)
        SendMessageA(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    // The WM_KILLFOCUS handler may itself have moved the focus. That nested call has sent its own
    // messages, so a WM_SETFOCUS here would reach a window that no longer has it.
    if (hwnd != nullptr && q.focus == hwnd)
        SendMessageA(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    return previous;
}

HWND GetFocus() {
    return ui_detail::current_queue().focus;
}

HWND SetActiveWindow(HWND hwnd) {
    if (hwnd != nullptr && !caller_window(hwnd))
        return nullptr;
    // Activation is kept for root windows, so passing a child activates the window at the top of
    // its chain.
    const HWND top = hwnd != nullptr ? ui_detail::root_of(hwnd) : nullptr;
    ui_detail::ThreadQueue& q = ui_detail::current_queue();
    const HWND previous = q.active;
    if (top == previous)
        return previous;
    q.active = top;
    if (previous != nullptr)
        SendMessageA(previous, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(top));
    // As in SetFocus, the deactivation handler may have activated something else. The palette
    // query comes before WM_ACTIVATE.
    if (top != nullptr && q.active == top) {
        ui_detail::query_new_palette(top);
        SendMessageA(top, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(previous));
    }
    return previous;
}

BOOL SetForegroundWindow(HWND hwnd) {
    const HWND top = hwnd != nullptr ? ui_detail::root_of(hwnd) : nullptr;
    // The thread check is made on the root, the window that is actually raised and activated.
    if (top == nullptr || !caller_window(top))
        return FALSE;
    BringWindowToTop(top);
    SetActiveWindow(top);
    return TRUE;
}

HWND GetActiveWindow() {
    return ui_detail::current_queue().active;
}

BOOL BringWindowToTop(HWND hwnd) {
    auto w = caller_window(hwnd);
    if (!w)
        return FALSE;
    Store& s = ui_detail::store();
    std::lock_guard<std::mutex> lock(s.mutex);
    raise_locked(s, w);
    return TRUE;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    auto w = caller_window(hwnd);
    if (!w)
        return FALSE;
    RECT target;
    {
        Store& s = ui_detail::store();
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!(flags & SWP_NOZORDER)) {
            if (insertAfter == HWND_TOPMOST) {
                // The bit must change before the raise, because raise_locked reads it to choose
                // the position.
                w->ex_style |= WS_EX_TOPMOST;
                raise_locked(s, w);
            } else if (insertAfter == HWND_NOTOPMOST) {
                w->ex_style &= ~WS_EX_TOPMOST;
                raise_locked(s, w);
            } else if (insertAfter == HWND_TOP) {
                raise_locked(s, w);
            } else {
                // Reached for HWND_BOTTOM or a specific window. Without a parent the top-level
                // list is reordered, otherwise the parent's children.
                auto parent = ui_detail::find_locked(s, w->parent);
                move_in_order(parent ? parent->children : s.top_level, hwnd, insertAfter);
            }
        }
        target = w->rect;
        if (!(flags & SWP_NOMOVE)) {
            // Moving keeps the size: a rectangle 10,20 to 110,70 moved to 0,0 becomes 0,0 to
            // 100,50. The size step below then measures from this new corner, and a negative width
            // or height becomes zero.
            target = RECT{x, y, x + (target.right - target.left), y + (target.bottom - target.top)};
        }
        if (!(flags & SWP_NOSIZE)) {
            target.right = target.left + std::max(cx, 0);
            target.bottom = target.top + std::max(cy, 0);
        }
        if (flags & SWP_HIDEWINDOW)
            w->style &= ~WS_VISIBLE;
        // Tested after the hide flag, so show wins when both are given.
        if (flags & SWP_SHOWWINDOW)
            w->style |= WS_VISIBLE;
    }
    ui_detail::apply_rect(hwnd, target, false);
    if (flags & SWP_SHOWWINDOW)
        ui_detail::send_first_size(hwnd);
    return TRUE;
}

}  // namespace platform
