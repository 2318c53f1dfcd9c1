// Handing windows to another thread. A window lives on the thread that made
// it; a library whose windows are made on the thread that loaded it may have
// to run them on a thread of its own later, and give them back afterwards.
#pragma once

#include "platform/win/types.h"

namespace platform {

enum class HandOverResult : int {
    kDone = 0,
    kNoWindow = 1,     // not a live window
    kNotOwner = 2,     // the calling thread does not own it
    kNotTopLevel = 3,  // a child goes with its top-level window
    kNoQueue = 4,      // the receiving thread has never used the layer, or has ended
};

// Owning thread: the top-level window, its children and the top-level
// windows it owns (and theirs) move to thread_id, with their armed timers
// (still due when they were) and the messages waiting for them, in order.
// The calling thread's focus and active window leave them without messages.
// The receiving thread must have a queue (any call of the layer makes one).
[[nodiscard]] HandOverResult hand_window_to_thread(HWND window, DWORD thread_id);

// Owning thread: every top-level window of the calling thread, as above; the
// first failure, or kDone.
[[nodiscard]] HandOverResult hand_thread_windows(DWORD thread_id);

}  // namespace platform
