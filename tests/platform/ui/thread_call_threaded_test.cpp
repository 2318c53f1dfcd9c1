// Calls carried to the thread that owns the windows: where they run, and what
// a caller gets when the owner does not take them in time.
#include "platform/ui/thread_call.h"

#include <atomic>
#include <thread>

#include "platform/win/thread.h"
#include "tests/platform/ui/ui_test_support.h"

namespace {

using namespace platform;
using ui_test::make_window;

class ThreadCall : public ui_test::UiTest {};

constexpr uint64_t kWaitMs = 10000;

// A worker sends to a window of the owner through a carried call; SendMessageA
// from the worker itself would be refused.
TEST_F(ThreadCall, RunsOnTheOwnersThreadInsideItsWaitAndAnswersTheCaller) {
    HWND hwnd = make_window(WS_POPUP);
    const DWORD owner = GetCurrentThreadId();
    DWORD handled_on = 0;
    ui_test::reactions()[hwnd] = [&](HWND, UINT msg, WPARAM w, LPARAM, LRESULT& result) {
        if (msg != WM_APP + 3)
            return false;
        handled_on = GetCurrentThreadId();
        result = static_cast<LRESULT>(w * 2);
        return true;
    };
    std::atomic<bool> finished{false};
    ThreadCallResult outcome = ThreadCallResult::kNotPosted;
    LRESULT answer = 0;
    LRESULT refused = -1;
    std::thread caller([&] {
        refused = SendMessageA(hwnd, WM_APP + 3, 21, 0);
        outcome = call_on_thread(owner, [&] { answer = SendMessageA(hwnd, WM_APP + 3, 21, 0); }, kWaitMs);
        finished = true;
        wake_thread(owner);
    });
    const bool done = run_until_woken([&] { return finished.load(); }, Clock::now_ms() + kWaitMs);
    caller.join();
    ASSERT_TRUE(done);
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(outcome, ThreadCallResult::kDone);
    EXPECT_EQ(answer, 42);
    EXPECT_EQ(handled_on, owner);
}

TEST_F(ThreadCall, NotTakenInTimeItIsWithdrawnAndNeverRuns) {
    const DWORD owner = GetCurrentThreadId();
    bool ran = false;
    ThreadCallResult outcome = ThreadCallResult::kDone;
    std::thread caller([&] { outcome = call_on_thread(owner, [&] { ran = true; }, 50); });
    caller.join();  // the owner does not pump meanwhile
    EXPECT_EQ(outcome, ThreadCallResult::kTimedOut);
    PumpMessages();
    EXPECT_FALSE(ran);
}

TEST_F(ThreadCall, OnTheOwnersThreadItRunsAtOnce) {
    bool ran = false;
    EXPECT_EQ(call_on_thread(GetCurrentThreadId(), [&] { ran = true; }, 0), ThreadCallResult::kDone);
    EXPECT_TRUE(ran);
}

TEST_F(ThreadCall, AThreadWithoutAQueueIsRefused) {
    DWORD bare = 0;
    std::thread never_used_the_layer([&] { bare = GetCurrentThreadId(); });
    never_used_the_layer.join();
    bool ran = false;
    EXPECT_EQ(call_on_thread(bare, [&] { ran = true; }, kWaitMs), ThreadCallResult::kNotPosted);
    EXPECT_FALSE(ran);
}

}  // namespace
