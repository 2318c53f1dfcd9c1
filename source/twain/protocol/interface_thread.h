// The thread that runs the data source's windows for a host that takes its
// notices by callback: such a host waits in a loop of its own and never
// passes events, so nothing on its thread would run the windows' queue.
// Host calls are carried here and answered from here; see twain_source.cpp.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <condition_variable>
#include <thread>

#include "platform/win/types.h"

namespace twain {

class InterfaceThread {
public:
    InterfaceThread() = default;
    // Stops the loop and joins; a thread that will not end in time is
    // left detached rather than waited for by the host.
    ~InterfaceThread();
    InterfaceThread(const InterfaceThread&) = delete;
    InterfaceThread& operator=(const InterfaceThread&) = delete;

    // Starts the loop and waits until its queue exists; false when it could not.
    [[nodiscard]] bool start(uint64_t timeout_ms);
    // Runs task on the thread (at once when called there); false when the
    // thread did not take it in time, in which case it never runs.
    [[nodiscard]] bool run(const std::function<void()>& task, uint64_t timeout_ms);
    // The loop ends at its next turn; callable on the thread itself.
    void request_stop();
    // Any thread but this one: request_stop, then a bounded join.
    void stop(uint64_t timeout_ms);

    bool stopping() const { return m_stop.load(); }
    DWORD id() const { return m_id.load(); }
    std::thread::id native_id() const { return m_native_id; }
    bool on_thread() const { return std::this_thread::get_id() == m_native_id; }

private:
    void loop();

    std::thread m_thread;
    std::thread::id m_native_id;
    std::atomic<DWORD> m_id{0};
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_started = false;
    bool m_ended = false;
};

}  // namespace twain
