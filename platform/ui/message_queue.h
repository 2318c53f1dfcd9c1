// The per-thread message queue: posting from any thread, synchronous sends on
// the owning thread, retrieval and dispatch, and the nested loops that hosts
// run between calls (PumpMessages, run_until). Timers are in timers.h.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/ui/messages.h"
#include "platform/win/types.h"

// PostMessageA target meaning every top-level window.
#define HWND_BROADCAST ((HWND)0xFFFF)

namespace platform {

// Thread-safe. A null window posts to the calling thread. Fails for a
// window that no longer exists or a full queue.
BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Fails when the thread has no queue (it never used the window layer).
BOOL PostThreadMessageA(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam);
// Calls the window procedure at once. Only the owning thread may send:
// a send from another thread returns 0 and delivers nothing.
LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Posted messages first (in order), then WM_QUIT, then due timers (earliest
// first). A null window filter takes all of the thread's messages; a 0..0
// range takes every message. WM_QUIT passes every filter.
BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT flags);
// Blocks on the clock until a message arrives; 0 for WM_QUIT, -1 for a bad
// window filter.
BOOL GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
BOOL TranslateMessage(const MSG* msg);
// Does not run the pre-translate hook; loops do that first.
LRESULT DispatchMessageA(const MSG* msg);
void PostQuitMessage(int exitCode);

// A per-thread filter that loops run before translating and dispatching;
// TRUE means the message was handled and is not dispatched.
using PreTranslateHook = BOOL (*)(MSG*);
void set_pre_translate_hook(PreTranslateHook hook);  // the calling thread's; null clears
PreTranslateHook pre_translate_hook();

// Dispatches the calling thread's waiting messages (hook first) for at most
// about 100 ms of GetTickCount; returns at once when nothing waits. A WM_QUIT
// it meets is posted again for the outer loop, and it returns.
void PumpMessages();

// Pumps, and waits for posted messages or timers, until predicate() holds
// or Clock::now_ms() passes deadline_ms. Returns predicate().
bool run_until(const std::function<bool()>& predicate, uint64_t deadline_ms);
// The same for a condition whose every change also wakes this thread
// (wake_thread or a posted message): the real clock then waits for that
// wake, up to the deadline, instead of looking again every few
// milliseconds. A wake that lands before the wait still counts.
bool run_until_woken(const std::function<bool()>& predicate, uint64_t deadline_ms);

// Waits up to timeout_ms of clock time until the calling thread has a
// message or a due timer. Returns whether one waits.
bool wait_for_message(uint64_t timeout_ms);

// Wakes the thread's waits (wait_for_message, GetMessageA, run_until) so
// they re-check their conditions, e.g. after another thread set a flag.
void wake_thread(DWORD threadId);

// Test helper: messages posted to the calling thread and not yet retrieved.
size_t pending_message_count();

}  // namespace platform
