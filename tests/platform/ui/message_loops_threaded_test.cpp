// run_until_woken with the wakes of another thread on the real clock.
#include "platform/ui/message_queue.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/win/clock.h"
#include "platform/win/thread.h"
#include "tests/platform/ui/ui_test_support.h"

namespace {

using namespace platform;

class MessageLoopThreads : public ui_test::UiTest {};

// The host waits for another thread's wake alone: each wait must end at
// the wake, also one that lands between the predicate's last look and the
// wait, or it would run to its deadline.
TEST_F(MessageLoopThreads, RunUntilWokenEndsAtEveryWakeOfAnotherThread) {
    (void)pending_message_count();  // this thread's queue exists before any wake
    const DWORD me = GetCurrentThreadId();
    for (int round = 0; round < 200; ++round) {
        std::atomic<bool> ready{false};
        const uint64_t deadline = Clock::now_ms() + 20000;
        std::thread setter([&] {
            if (round % 50 == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ready = true;
            wake_thread(me);
        });
        EXPECT_TRUE(run_until_woken([&] { return ready.load(); }, deadline));
        EXPECT_LT(Clock::now_ms(), deadline) << "round " << round;
        setter.join();
    }
}

// A posted message wakes it too, and is dispatched on the way.
TEST_F(MessageLoopThreads, RunUntilWokenDispatchesWhatAnotherThreadPosts) {
    HWND hwnd = ui_test::make_window(WS_POPUP);
    int seen = 0;
    ui_test::reactions()[hwnd] = [&](HWND, UINT msg, WPARAM, LPARAM, LRESULT&) {
        seen += msg == WM_USER + 7;
        return false;
    };
    const uint64_t deadline = Clock::now_ms() + 20000;
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        PostMessageA(hwnd, WM_USER + 7, 0, 0);
    });
    EXPECT_TRUE(run_until_woken([&] { return seen == 1; }, deadline));
    EXPECT_LT(Clock::now_ms(), deadline);
    poster.join();
}

}  // namespace
