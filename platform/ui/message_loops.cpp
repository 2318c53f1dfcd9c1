// The nested loops that hosts run: PumpMessages, run_until and the
// clock-aware wait for a message.
#include "platform/ui/message_queue.h"

#include <algorithm>

#include "platform/ui/presenter_link.h"
#include "platform/ui/thread_queue.h"
#include "platform/win/clock.h"

namespace platform {

using ui_detail::ThreadQueue;

namespace {

constexpr DWORD kPumpBudgetMs = 100;
// run_until re-checks its predicate at least this often, so a condition set
// by another thread without a message is still seen before the deadline. An
// automatic clock already gives other threads a real-time grace before it
// jumps, so there one wait runs to the deadline.
constexpr uint64_t kPollSliceMs = 10;
// The longest single wait on the clock; longer waits loop.
constexpr uint64_t kLongestWaitMs = 60 * 60 * 1000;

bool message_ready(ThreadQueue& q, uint64_t now) {
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        if (q.quit || std::any_of(q.items.begin(), q.items.end(),
                                  [](const ui_detail::QueueItem& i) { return !i.is_timer_request; }))
            return true;
    }
    return ui_detail::earliest_due(q) <= now;
}

void translate_and_dispatch(MSG& msg) {
    const PreTranslateHook hook = pre_translate_hook();
    if (hook != nullptr && hook(&msg))
        return;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
}

}  // namespace

namespace {

uint64_t wake_serial(ThreadQueue& q) {
    std::lock_guard<std::mutex> lock(q.mutex);
    return q.wake_serial;
}

// Waits as wait_for_message does, counting every wake after serial.
bool wait_for_message_since(ThreadQueue& q, uint64_t timeout_ms, uint64_t serial) {
    const uint64_t start = Clock::now_ms();
    const uint64_t deadline = timeout_ms >= UINT64_MAX - start ? UINT64_MAX : start + timeout_ms;
    for (;;) {
        // What was drawn goes to the display before the thread sleeps.
        ui_detail::presenter_service();
        ui_detail::apply_timer_requests(q);
        const uint64_t now = Clock::now_ms();
        if (message_ready(q, now))
            return true;
        if (now >= deadline)
            return false;
        uint64_t wake_at = std::min(deadline, ui_detail::earliest_due(q));
        wake_at = std::min(wake_at, now + kLongestWaitMs);
        std::unique_lock<std::mutex> lock(q.mutex);
        const bool woken = Clock::wait_until(lock, q.cv, wake_at, [&] {
            return q.quit || !q.items.empty() || q.wake_serial != serial;
        });
        if (woken && q.wake_serial != serial)
            return false;  // asked to look again at whatever the caller waits for
    }
}

}  // namespace

bool wait_for_message(uint64_t timeout_ms) {
    ThreadQueue& q = ui_detail::current_queue();
    return wait_for_message_since(q, timeout_ms, wake_serial(q));
}

void PumpMessages() {
    const DWORD start = GetTickCount();
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));  // for the loop outside
            return;
        }
        translate_and_dispatch(msg);
        // Unsigned difference: right across the 32-bit tick wrap.
        if (static_cast<DWORD>(GetTickCount() - start) >= kPumpBudgetMs)
            return;
    }
}

namespace {

// woken: every change of the predicate wakes this thread, so the real
// clock's wait need not be sliced.
bool run_loop(const std::function<bool()>& predicate, uint64_t deadline_ms, bool woken) {
    ThreadQueue& q = ui_detail::current_queue();
    for (;;) {
        // Read before the predicate: a wake between the two is not lost.
        const uint64_t serial = wake_serial(q);
        if (predicate())
            return true;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(msg.wParam));
                return predicate();
            }
            translate_and_dispatch(msg);
            if (predicate())
                return true;
            if (Clock::now_ms() >= deadline_ms)
                return predicate();
        }
        const uint64_t now = Clock::now_ms();
        if (now >= deadline_ms)
            return predicate();
        const uint64_t remaining = deadline_ms - now;
        const bool whole = Clock::mode() == ClockMode::Automatic || (woken && Clock::mode() == ClockMode::Real);
        wait_for_message_since(q, whole ? remaining : std::min(remaining, kPollSliceMs), serial);
    }
}

}  // namespace

bool run_until(const std::function<bool()>& predicate, uint64_t deadline_ms) {
    return run_loop(predicate, deadline_ms, false);
}

bool run_until_woken(const std::function<bool()>& predicate, uint64_t deadline_ms) {
    return run_loop(predicate, deadline_ms, true);
}

}  // namespace platform
