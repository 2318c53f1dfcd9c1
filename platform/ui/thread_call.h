// Carrying a call to the thread that owns a set of windows: the windows may
// be touched only there, and SendMessageA refuses other threads. The task
// runs inside the owner's next wait of the layer (any loop that dispatches
// thread messages); the caller waits for its end, with a deadline.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/win/types.h"

namespace platform {

enum class ThreadCallResult : int {
    kDone = 0,       // the task ran on the thread and returned
    kNotPosted = 1,  // the thread has no queue (never used the layer, or ended), or it is full
    kTimedOut = 2,   // the thread did not take the task in time; it never runs
};

// Runs task on thread_id and returns when it has run. Called on thread_id
// itself, it runs at once. When the deadline passes before the thread takes
// the task, the task is withdrawn; once taken it is waited for to its end,
// since it may use the caller's data.
[[nodiscard]] ThreadCallResult call_on_thread(DWORD thread_id, const std::function<void()>& task,
                                              uint64_t timeout_ms);

namespace ui_detail {

// The thread message that carries a call; its wParam names the call.
inline constexpr UINT kThreadCallMessage = 0x03F0;

// Owner thread, from DispatchMessageA: runs the named call if still waited for.
void run_thread_call(WPARAM call_id);

}  // namespace ui_detail
}  // namespace platform
