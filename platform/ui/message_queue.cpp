// Posting, sending, retrieving and dispatching messages.
#include "platform/ui/message_queue.h"

#include "platform/ui/paint.h"

#include <algorithm>

#include "platform/ui/control_state.h"
#include "platform/ui/input.h"
#include "platform/ui/presenter_link.h"
#include "platform/ui/thread_call.h"
#include "platform/ui/thread_queue.h"
#include "platform/ui/timers.h"
#include "platform/ui/ui_state.h"
#include "platform/ui/window.h"
#include "platform/win/clock.h"

namespace platform {

using ui_detail::QueueItem;
using ui_detail::ThreadQueue;

namespace {

MSG make_msg(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    MSG m{};
    m.hwnd = hwnd;
    m.message = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = GetTickCount();
    return m;
}

bool post_to_thread(DWORD thread, const MSG& m) {
    auto queue = ui_detail::queue_for_thread(thread);
    if (!queue)
        return false;
    QueueItem item;
    item.msg = m;
    return ui_detail::post_item(*queue, std::move(item));
}

bool in_range(UINT msg, UINT low, UINT high) {
    return (low == 0 && high == 0) || (msg >= low && msg <= high);
}

// A null filter takes everything, (HWND)-1 only thread messages, a window
// itself and its descendants.
bool window_matches(HWND filter, HWND hwnd) {
    if (filter == nullptr)
        return true;
    if (filter == reinterpret_cast<HWND>(-1))
        return hwnd == nullptr;
    return hwnd == filter || ui_detail::is_descendant(filter, hwnd);
}

thread_local PreTranslateHook t_pre_translate = nullptr;

}  // namespace

BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (hwnd == nullptr)
        return post_to_thread(ui_detail::current_thread(), make_msg(nullptr, msg, wParam, lParam))
                   ? TRUE
                   : FALSE;
    if (hwnd == HWND_BROADCAST) {
        for (HWND top : top_level_windows())
            PostMessageA(top, msg, wParam, lParam);
        return TRUE;
    }
    auto w = ui_detail::find_window(hwnd);
    if (!w)
        return FALSE;
    // Make sure the owner's queue exists even if it has not read one yet.
    if (w->thread == ui_detail::current_thread())
        ui_detail::current_queue();
    return post_to_thread(w->thread, make_msg(hwnd, msg, wParam, lParam)) ? TRUE : FALSE;
}

BOOL PostThreadMessageA(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (threadId == ui_detail::current_thread())
        ui_detail::current_queue();
    return post_to_thread(threadId, make_msg(nullptr, msg, wParam, lParam)) ? TRUE : FALSE;
}

LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto w = ui_detail::find_window(hwnd);
    if (!w || w->thread != ui_detail::current_thread())
        return 0;  // windows are only ever touched on their own thread
    WNDPROC proc;
    {
        std::lock_guard<std::mutex> lock(ui_detail::store().mutex);
        proc = w->proc;
    }
    // w keeps the record alive while the procedure runs, even if it destroys
    // the window; nothing here touches the window afterwards.
    return proc(hwnd, msg, wParam, lParam);
}

BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT flags) {
    if (msg == nullptr)
        return FALSE;
    if (hwnd != nullptr && hwnd != reinterpret_cast<HWND>(-1) && !IsWindow(hwnd))
        return FALSE;
    const bool remove = (flags & PM_REMOVE) != 0;
    // The display's input enters here, as it would from the system's queue.
    ui_detail::presenter_service();
    const uint64_t now = Clock::now_ms();
    ThreadQueue& q = ui_detail::current_queue();
    ui_detail::apply_timer_requests(q);
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        for (auto it = q.items.begin(); it != q.items.end(); ++it) {
            if (it->is_timer_request || !in_range(it->msg.message, filterMin, filterMax) ||
                !window_matches(hwnd, it->msg.hwnd))
                continue;
            *msg = it->msg;
            if (remove)
                q.items.erase(it);
            return TRUE;
        }
        if (q.quit) {
            *msg = MSG{};
            msg->message = WM_QUIT;
            msg->wParam = static_cast<WPARAM>(q.quit_code);
            msg->time = static_cast<DWORD>(now);
            if (remove)
                q.quit = false;
            return TRUE;
        }
    }
    // With nothing posted, a window that waits for painting comes next,
    // ahead of timers.
    if (in_range(WM_PAINT, filterMin, filterMax)) {
        if (HWND paint = ui_detail::next_paint_window(hwnd)) {
            *msg = make_msg(paint, WM_PAINT, 0, 0);
            return TRUE;
        }
    }
    if (!in_range(WM_TIMER, filterMin, filterMax))
        return FALSE;
    ui_detail::Timer* due = nullptr;
    for (ui_detail::Timer& t : q.timers) {
        if (t.due > now || !window_matches(hwnd, t.hwnd))
            continue;
        if (due == nullptr || t.due < due->due ||
            (t.due == due->due && t.armed_order < due->armed_order))
            due = &t;
    }
    if (due == nullptr)
        return FALSE;
    *msg = make_msg(due->hwnd, WM_TIMER, due->id, reinterpret_cast<LPARAM>(due->proc));
    // However many periods have passed, the timer fires once and is next due
    // a full period from now.
    if (remove)
        due->due = now + due->elapse_ms;
    return TRUE;
}

BOOL GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    if (msg == nullptr)
        return -1;
    if (hwnd != nullptr && hwnd != reinterpret_cast<HWND>(-1) && !IsWindow(hwnd))
        return -1;
    for (;;) {
        if (PeekMessageA(msg, hwnd, filterMin, filterMax, PM_REMOVE))
            return msg->message == WM_QUIT ? 0 : 1;
        if (hwnd != nullptr && hwnd != reinterpret_cast<HWND>(-1) && !IsWindow(hwnd))
            return -1;
        wait_for_message(UINT64_MAX);
    }
}

BOOL TranslateMessage(const MSG* msg) {
    if (msg == nullptr || (msg->message != WM_KEYDOWN && msg->message != WM_KEYUP))
        return FALSE;
    if (msg->message != WM_KEYDOWN)
        return TRUE;
    // Letters follow the shift key of the key-state table; digits, space
    // and the editing keys give their own character.
    const WPARAM vk = msg->wParam;
    WPARAM ch = 0;
    if (vk >= 'A' && vk <= 'Z')
        ch = GetKeyState(VK_SHIFT) < 0 ? vk : vk - 'A' + 'a';
    else if ((vk >= '0' && vk <= '9') || vk == VK_SPACE || vk == VK_RETURN || vk == VK_ESCAPE ||
             vk == VK_TAB || vk == VK_BACK)
        ch = vk;
    if (ch == 0)
        return TRUE;
    // The character comes next, ahead of anything already waiting.
    ThreadQueue& q = ui_detail::current_queue();
    QueueItem item;
    item.msg = make_msg(msg->hwnd, WM_CHAR, ch, msg->lParam);
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        q.items.push_front(item);
    }
    q.cv.notify_all();
    return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg) {
    if (msg == nullptr)
        return 0;
    if (msg->message == WM_TIMER && msg->lParam != 0) {
        // Only a procedure that a live timer of this thread was armed with is
        // called; a posted WM_TIMER cannot make us jump to an arbitrary address.
        const auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        if (!ui_detail::timer_matches(ui_detail::current_queue(), msg->hwnd,
                                      static_cast<UINT_PTR>(msg->wParam), proc))
            return 0;
        proc(msg->hwnd, WM_TIMER, static_cast<UINT_PTR>(msg->wParam), GetTickCount());
        return 0;
    }
    if (msg->hwnd == nullptr) {
        if (msg->message == ui_detail::kThreadCallMessage)
            ui_detail::run_thread_call(msg->wParam);
        return 0;
    }
    if (msg->message == WM_PAINT) {
        const LRESULT result = SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
        // A procedure that painted without BeginPaint would otherwise be
        // asked to paint for ever.
        ValidateRect(msg->hwnd, nullptr);
        return result;
    }
    // A message posted just as its window was handed to another thread
    // goes on to the new owner.
    if (const auto w = ui_detail::find_window(msg->hwnd); w && w->thread != ui_detail::current_thread()) {
        (void)post_to_thread(w->thread, *msg);
        return 0;
    }
    ui_detail::relay_to_subclassing_tooltips(*msg);
    return SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

void PostQuitMessage(int exitCode) {
    ThreadQueue& q = ui_detail::current_queue();
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        q.quit = true;
        q.quit_code = exitCode;
    }
    q.cv.notify_all();
}

void set_pre_translate_hook(PreTranslateHook hook) {
    t_pre_translate = hook;
}

PreTranslateHook pre_translate_hook() {
    return t_pre_translate;
}

void wake_thread(DWORD threadId) {
    auto queue = ui_detail::queue_for_thread(threadId);
    if (!queue)
        return;
    {
        std::lock_guard<std::mutex> lock(queue->mutex);
        ++queue->wake_serial;
    }
    queue->cv.notify_all();
}

size_t pending_message_count() {
    ThreadQueue& q = ui_detail::current_queue();
    std::lock_guard<std::mutex> lock(q.mutex);
    return static_cast<size_t>(std::count_if(q.items.begin(), q.items.end(),
                                             [](const QueueItem& i) { return !i.is_timer_request; }));
}

}  // namespace platform
