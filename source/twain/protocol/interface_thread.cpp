/*
 * Runs a message loop on a thread of its own and carries tasks from other threads into it. The
 * loop publishes its id, then reports through the mutex and condition variable that it has started
 * and, later, ended; start and stop wait on those two reports. Tasks are accepted only between the
 * id's publication and a stop request.
 */
#include "source/twain/protocol/interface_thread.h"

#include <chrono>

#include "platform/ui/message_queue.h"
#include "platform/ui/thread_call.h"
#include "platform/win/clock.h"
#include "platform/win/thread.h"

namespace twain {
namespace {

// One turn of the loop; a stop wakes it sooner.
constexpr uint64_t kTurnMs = 1000;
// How long the destructor waits for a loop that was not stopped before.
constexpr uint64_t kFinalStopMs = 5000;

}  // namespace

InterfaceThread::~InterfaceThread() {
    if (m_thread.joinable() && !on_thread())
        stop(kFinalStopMs);
    // Still joinable only when destroyed on the loop's own thread; destroying a joinable
    // std::thread would terminate the process.
    if (m_thread.joinable())
        m_thread.detach();
}

bool InterfaceThread::start(uint64_t timeout_ms) {
    if (m_thread.joinable())
        return false;
    m_stop = false;
    m_thread = std::thread([this] { loop(); });
    m_native_id = m_thread.get_id();
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeout_ms), [this] { return m_started; });
}

void InterfaceThread::loop() {
    MSG msg;
    // The queue exists from here on, so calls can be carried to it.
    platform::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    m_id = platform::GetCurrentThreadId();
    {
        // Set under the mutex, so start cannot miss the notice between testing the flag and
        // sleeping.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_started = true;
    }
    m_changed.notify_all();
    while (!m_stop.load())
        platform::run_until_woken([this] { return m_stop.load(); }, platform::Clock::now_ms() + kTurnMs);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ended = true;
    }
    m_changed.notify_all();
}

bool InterfaceThread::run(const std::function<void()>& task, uint64_t timeout_ms) {
    if (m_id.load() == 0 || m_stop.load())
        return false;
    return platform::call_on_thread(m_id.load(), task, timeout_ms) == platform::ThreadCallResult::kDone;
}

void InterfaceThread::request_stop() {
    // The flag goes first: a loop woken before it was set could sleep on for another turn, up to
    // 1000 ms.
    m_stop = true;
    if (m_id.load() != 0)
        platform::wake_thread(m_id.load());
}

void InterfaceThread::stop(uint64_t timeout_ms) {
    if (!m_thread.joinable() || on_thread())
        return;
    request_stop();
    std::unique_lock<std::mutex> lock(m_mutex);
    // std::thread::join has no timeout, so the bounded wait is on m_ended; after it, join waits
    // only for loop's last notify and return.
    const bool ended = m_changed.wait_for(lock, std::chrono::milliseconds(timeout_ms), [this] { return m_ended; });
    lock.unlock();
    if (ended)
        m_thread.join();
    else
        m_thread.detach();
}

}  // namespace twain
