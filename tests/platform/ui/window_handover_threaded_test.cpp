// Windows handed from the thread that made them to another one: what moves
// with them (children, owned windows, timers, waiting messages), where their
// messages run afterwards, and the hand-overs the layer refuses.
#include "platform/ui/window_handover.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/ui/thread_call.h"
#include "platform/win/thread.h"
#include "tests/platform/ui/ui_test_support.h"

namespace {

using namespace platform;

constexpr uint64_t kWaitMs = 10000;

struct Heard {
    HWND hwnd;
    UINT msg;
    WPARAM wparam;
    DWORD thread;
};

// The windows' procedure runs on two threads here, so its record is locked.
std::mutex g_heard_mutex;
std::vector<Heard> g_heard;

LRESULT hearing_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_TIMER || msg >= WM_APP) {
        std::lock_guard<std::mutex> lock(g_heard_mutex);
        g_heard.push_back({hwnd, msg, wparam, GetCurrentThreadId()});
    }
    return DefWindowProcA(hwnd, msg, wparam, lparam);
}

const char* hearing_class() {
    static const char* name = [] {
        WNDCLASSA wc{};
        wc.lpfnWndProc = hearing_proc;
        wc.lpszClassName = "HandoverHearing";
        RegisterClassA(&wc);
        return "HandoverHearing";
    }();
    return name;
}

HWND make(DWORD style, HWND parent_or_owner = nullptr) {
    return CreateWindowExA(0, hearing_class(), "", style, 10, 10, 120, 90, parent_or_owner, nullptr, nullptr,
                           nullptr);
}

std::vector<Heard> heard() {
    std::lock_guard<std::mutex> lock(g_heard_mutex);
    return g_heard;
}

// A thread that runs the layer's loop until stopped; work reaches it as
// carried calls.
class LoopThread {
public:
    LoopThread()
        : m_thread([this] {
              MSG msg;
              PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // makes the queue
              {
                  std::lock_guard<std::mutex> lock(m_mutex);
                  m_id = GetCurrentThreadId();
              }
              m_ready.notify_all();
              while (!m_stop.load())
                  run_until_woken([this] { return m_stop.load(); }, Clock::now_ms() + kWaitMs);
          }) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_ready.wait_for(lock, std::chrono::milliseconds(kWaitMs), [this] { return m_id != 0; });
    }
    ~LoopThread() {
        m_stop = true;
        wake_thread(id());
        m_thread.join();
    }
    DWORD id() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_id;
    }
    // Runs task on the thread, with a deadline.
    bool run(const std::function<void()>& task) {
        return call_on_thread(id(), task, kWaitMs) == ThreadCallResult::kDone;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    DWORD m_id = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

class WindowHandover : public ui_test::UiTest {
protected:
    void SetUp() override {
        ui_test::UiTest::SetUp();
        std::lock_guard<std::mutex> lock(g_heard_mutex);
        g_heard.clear();
    }
    ScopedClock m_clock{ClockMode::Manual};
};

TEST_F(WindowHandover, TheWindowGoesWithItsChildrenOwnedWindowsTimersAndWaitingMessages) {
    const DWORD self = GetCurrentThreadId();
    HWND top = make(WS_POPUP | WS_VISIBLE);
    HWND child = make(WS_CHILD | WS_VISIBLE, top);
    HWND owned = make(WS_POPUP, top);
    HWND stays = make(WS_POPUP);
    ASSERT_EQ(SetTimer(top, 7, 100, nullptr), 7u);
    ASSERT_EQ(SetTimer(stays, 8, 100, nullptr), 8u);
    SetFocus(top);
    Clock::advance(60);
    ASSERT_TRUE(PostMessageA(top, WM_APP + 1, 1, 0));
    ASSERT_TRUE(PostMessageA(child, WM_APP + 2, 2, 0));
    ASSERT_TRUE(PostMessageA(owned, WM_APP + 3, 3, 0));
    ASSERT_TRUE(PostMessageA(stays, WM_APP + 4, 4, 0));

    LoopThread loop;
    const DWORD worker = loop.id();
    ASSERT_NE(worker, 0u);
    ASSERT_EQ(hand_window_to_thread(top, worker), HandOverResult::kDone);
    for (HWND h : {top, child, owned})
        EXPECT_EQ(GetWindowThreadProcessId(h, nullptr), worker);
    EXPECT_EQ(GetWindowThreadProcessId(stays, nullptr), self);
    EXPECT_EQ(GetFocus(), nullptr) << "the focus left the window without a message";
    EXPECT_EQ(active_timer_count(), 1u);
    // The old owner may no longer touch it.
    EXPECT_EQ(SendMessageA(top, WM_APP + 9, 9, 0), 0);
    EXPECT_FALSE(DestroyWindow(top));

    PumpMessages();
    ASSERT_TRUE(loop.run([] { PumpMessages(); }));
    // The timer keeps the due time it had: 40 ms from the hand-over.
    Clock::advance(39);
    ASSERT_TRUE(loop.run([] { PumpMessages(); }));
    for (const Heard& h : heard())
        EXPECT_NE(h.msg, static_cast<UINT>(WM_TIMER)) << "the timer fired early";
    Clock::advance(1);
    ASSERT_TRUE(loop.run([] { PumpMessages(); }));

    // Each thread's messages in their order; the two threads run side by side.
    struct Expected {
        HWND hwnd;
        UINT msg;
        WPARAM wparam;
    };
    struct ThreadCase {
        const char* name;
        DWORD thread;
        std::vector<Expected> messages;
    };
    const ThreadCase cases[] = {
        {"the old owner", self, {{stays, WM_APP + 4, 4}}},
        {"the new owner",
         worker,
         {{top, WM_APP + 1, 1}, {child, WM_APP + 2, 2}, {owned, WM_APP + 3, 3}, {top, WM_TIMER, 7}}},
    };
    const auto got = heard();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Heard> on_thread;
        for (const Heard& h : got)
            if (h.thread == c.thread)
                on_thread.push_back(h);
        ASSERT_EQ(on_thread.size(), c.messages.size());
        for (size_t i = 0; i < on_thread.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "message " << i);
            EXPECT_EQ(on_thread[i].hwnd, c.messages[i].hwnd);
            EXPECT_EQ(on_thread[i].msg, c.messages[i].msg);
            EXPECT_EQ(on_thread[i].wparam, c.messages[i].wparam);
        }
    }
    EXPECT_EQ(got.size(), 5u);
    // Only the timer of the window that stayed still fires here.
    Clock::advance(100);
    PumpMessages();
    int fired_here = 0;
    for (const Heard& h : heard()) {
        if (h.msg != WM_TIMER || h.thread != self)
            continue;
        EXPECT_EQ(h.hwnd, stays);
        ++fired_here;
    }
    EXPECT_EQ(fired_here, 1);

    // And back: the new owner gives it up, this thread takes it down.
    HandOverResult back = HandOverResult::kNoWindow;
    ASSERT_TRUE(loop.run([&] { back = hand_window_to_thread(top, self); }));
    EXPECT_EQ(back, HandOverResult::kDone);
    EXPECT_EQ(GetWindowThreadProcessId(child, nullptr), self);
    EXPECT_TRUE(DestroyWindow(top));
    EXPECT_FALSE(IsWindow(owned));
}

TEST_F(WindowHandover, AMessageTakenJustBeforeTheHandOverIsSentOn) {
    HWND top = make(WS_POPUP);
    ASSERT_TRUE(PostMessageA(top, WM_APP + 5, 5, 0));
    MSG taken{};
    ASSERT_TRUE(PeekMessageA(&taken, top, WM_APP + 5, WM_APP + 5, PM_REMOVE));
    LoopThread loop;
    ASSERT_EQ(hand_window_to_thread(top, loop.id()), HandOverResult::kDone);
    DispatchMessageA(&taken);
    ASSERT_TRUE(loop.run([] { PumpMessages(); }));
    const auto got = heard();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].msg, WM_APP + 5u);
    EXPECT_EQ(got[0].thread, loop.id());
    HandOverResult back = HandOverResult::kNoWindow;
    const DWORD self = GetCurrentThreadId();
    ASSERT_TRUE(loop.run([&] { back = hand_thread_windows(self); }));
    EXPECT_EQ(back, HandOverResult::kDone);
}

TEST_F(WindowHandover, AllOfAThreadsWindowsGoTogether) {
    LoopThread loop;
    HWND first = nullptr;
    HWND second = nullptr;
    HWND owned = nullptr;
    const DWORD self = GetCurrentThreadId();
    HandOverResult result = HandOverResult::kNoWindow;
    ASSERT_TRUE(loop.run([&] {
        first = make(WS_POPUP | WS_VISIBLE);
        second = make(WS_OVERLAPPEDWINDOW);
        owned = make(WS_POPUP, first);
        result = hand_thread_windows(self);
    }));
    EXPECT_EQ(result, HandOverResult::kDone);
    for (HWND h : {first, second, owned})
        EXPECT_EQ(GetWindowThreadProcessId(h, nullptr), self);
    EXPECT_TRUE(PostMessageA(second, WM_APP + 6, 6, 0));
    PumpMessages();
    const auto got = heard();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].thread, self);
}

TEST_F(WindowHandover, RefusesWhatItCannotMove) {
    LoopThread loop;
    HWND top = make(WS_POPUP);
    HWND child = make(WS_CHILD, top);
    HWND gone = make(WS_POPUP);
    ASSERT_TRUE(DestroyWindow(gone));
    HWND theirs = nullptr;
    ASSERT_TRUE(loop.run([&] { theirs = make(WS_POPUP); }));
    DWORD bare = 0;
    std::thread never_used_the_layer([&] { bare = GetCurrentThreadId(); });
    never_used_the_layer.join();

    struct RefusalCase {
        const char* name;
        HWND window;
        DWORD thread;
        HandOverResult result;
    };
    const RefusalCase cases[] = {
        {"a child", child, loop.id(), HandOverResult::kNotTopLevel},
        {"a destroyed window", gone, loop.id(), HandOverResult::kNoWindow},
        {"another thread's window", theirs, loop.id(), HandOverResult::kNotOwner},
        {"a thread without a queue", top, bare, HandOverResult::kNoQueue},
        {"to its own thread", top, GetCurrentThreadId(), HandOverResult::kDone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hand_window_to_thread(c.window, c.thread), c.result);
        EXPECT_EQ(GetWindowThreadProcessId(top, nullptr), GetCurrentThreadId());
        EXPECT_EQ(GetWindowThreadProcessId(child, nullptr), GetCurrentThreadId());
    }
    ASSERT_TRUE(loop.run([&] { DestroyWindow(theirs); }));
}

}  // namespace
