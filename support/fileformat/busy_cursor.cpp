// The writer's busy cursor over the window layer's recorded cursor. One
// writer state per process, so one busy cursor; the lock covers the
// writer's callers on the engine's thread and on the user-interface thread.
#include "support/fileformat/busy_cursor.h"

#include <mutex>

#include "platform/ui/input.h"
#include "platform/win/clock.h"

namespace fileformat::busy_cursor {

namespace {

constexpr unsigned kFirstFrame = 757;
constexpr int kFrameCount = 6;
constexpr DWORD kStepMs = 1000;

struct State {
    std::mutex mutex;
    bool running = false;
    int index = 0;  // the next frame to show
    DWORD last_step = 0;
    HCURSOR before = nullptr;
};

// An object, not a leaked pointer: the writer library is unloaded with the
// engine, and its state must go with it.
State& state() {
    static State s;
    return s;
}

// Under the lock: shows the frame at the index and moves the index on.
void show_next_locked(State& s) {
    platform::SetCursor(platform::LoadCursorA(nullptr, MAKEINTRESOURCEA(kFirstFrame + static_cast<unsigned>(s.index))));
    s.index = (s.index + 1) % kFrameCount;
    s.last_step = platform::GetTickCount();
}

}  // namespace

void start() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    const HCURSOR shown = platform::GetCursor();
    show_next_locked(s);
    if (!s.running)
        s.before = shown;
    s.running = true;
}

void step() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Unsigned difference: right across the 32-bit tick wrap.
    if (s.running && static_cast<DWORD>(platform::GetTickCount() - s.last_step) >= kStepMs)
        show_next_locked(s);
}

void stop() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.running)
        return;
    platform::SetCursor(s.before);
    s.running = false;
}

}  // namespace fileformat::busy_cursor
