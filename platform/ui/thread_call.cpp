// Calls carried across threads: a registry of calls not yet taken, so a
// withdrawn call leaves nothing behind for the owner to run later.
#include "platform/ui/thread_call.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

#include "platform/ui/message_queue.h"
#include "platform/win/thread.h"

namespace platform {
namespace {

constexpr uint64_t kLongestWaitMs = 24ull * 60 * 60 * 1000;

struct PendingCall {
    std::function<void()> task;
    std::mutex mutex;
    std::condition_variable done_cv;
    bool done = false;
};

struct CallRegistry {
    std::mutex mutex;
    std::map<WPARAM, std::shared_ptr<PendingCall>> waiting;
    WPARAM next_id = 1;
};

CallRegistry& registry() {
    static CallRegistry instance;
    return instance;
}

// Takes the call from the registry: true for the one who got it first, the
// owner thread (to run it) or the caller (to withdraw it).
std::shared_ptr<PendingCall> take(WPARAM id) {
    CallRegistry& calls = registry();
    std::lock_guard<std::mutex> lock(calls.mutex);
    const auto it = calls.waiting.find(id);
    if (it == calls.waiting.end())
        return nullptr;
    std::shared_ptr<PendingCall> call = std::move(it->second);
    calls.waiting.erase(it);
    return call;
}

}  // namespace

ThreadCallResult call_on_thread(DWORD thread_id, const std::function<void()>& task, uint64_t timeout_ms) {
    if (thread_id == GetCurrentThreadId()) {
        task();
        return ThreadCallResult::kDone;
    }
    auto call = std::make_shared<PendingCall>();
    call->task = task;
    CallRegistry& calls = registry();
    WPARAM id = 0;
    {
        std::lock_guard<std::mutex> lock(calls.mutex);
        id = calls.next_id++;
        calls.waiting.emplace(id, call);
    }
    if (!PostThreadMessageA(thread_id, ui_detail::kThreadCallMessage, id, 0)) {
        (void)take(id);
        return ThreadCallResult::kNotPosted;
    }
    // Longer waits than a day are a day: the clock's sum must not overflow.
    const auto timeout = std::chrono::milliseconds(std::min<uint64_t>(timeout_ms, kLongestWaitMs));
    std::unique_lock<std::mutex> lock(call->mutex);
    if (call->done_cv.wait_for(lock, timeout, [&] { return call->done; }))
        return ThreadCallResult::kDone;
    lock.unlock();
    if (take(id) != nullptr)
        return ThreadCallResult::kTimedOut;
    // The owner took it just now: the task may be using what the caller
    // passed, so the caller stays until it ends.
    lock.lock();
    call->done_cv.wait(lock, [&] { return call->done; });
    return ThreadCallResult::kDone;
}

namespace ui_detail {

void run_thread_call(WPARAM call_id) {
    const std::shared_ptr<PendingCall> call = take(call_id);
    if (call == nullptr)
        return;
    // The caller is released however the task ends.
    struct MarkDone {
        PendingCall& call;
        ~MarkDone() {
            {
                std::lock_guard<std::mutex> lock(call.mutex);
                call.done = true;
            }
            call.done_cv.notify_all();
        }
    } mark_done{*call};
    call->task();
}

}  // namespace ui_detail
}  // namespace platform
