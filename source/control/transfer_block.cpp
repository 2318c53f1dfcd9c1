#include "source/control/transfer_block.h"

#include "platform/ui/message_queue.h"
#include "platform/win/clock.h"
#include "platform/win/thread.h"

namespace control {

TransferHandOver::TransferHandOver() = default;

TransferHandOver& GetTransferHandOver() {
    static TransferHandOver hand_over;
    return hand_over;
}

void TransferHandOver::wake_host() {
    const DWORD thread = m_host_thread.load();
    if (thread != 0)
        platform::wake_thread(thread);
}

// The data, the job's end and a stop each wake the host's thread, so the
// host waits for that wake; another thread cannot be woken and looks again
// at short intervals.
bool TransferHandOver::wait_on_host(const std::function<bool()>& done, uint64_t timeout_ms) {
    const uint64_t deadline = platform::Clock::now_ms() + timeout_ms;
    if (platform::GetCurrentThreadId() == m_host_thread.load())
        return platform::run_until_woken(done, deadline);
    return platform::run_until(done, deadline);
}

void TransferHandOver::begin_batch(int host_images, DWORD host_thread) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_stop.reset();
    m_block = TransferBlock{};
    m_consumed.reset();
    m_data_ready.reset();
    m_mode = HandOverMode::Undecided;
    m_mode_image = -1;
    m_job_finished = false;
    m_delivered = 0;
    m_pending = host_images;
    m_host_thread = host_thread;
}

bool TransferHandOver::begin_image(int index) {
    std::unique_lock<std::mutex> lock(m_lock);
    platform::StopToken::Registration registration(&m_stop, m_lock, m_turn);
    // No deadline of its own: the host delivering, or any stop, ends it,
    // and a host that never takes its image is stopped by the writer's
    // silence limit or by closing the source.
    platform::Clock::wait_until(lock, m_turn, platform::kNoTimeout, [&] {
        return m_stop.stop_requested() || m_delivered.load() >= index;
    });
    if (m_stop.stop_requested())
        return false;
    m_block = TransferBlock{};
    m_consumed.reset();
    m_data_ready.reset();
    if (m_mode_image != index)
        m_mode = HandOverMode::Undecided;
    else if (m_mode == HandOverMode::Released)
        m_consumed.set();
    m_job_finished = false;
    return true;
}

TransferHandOver::Outcome TransferHandOver::hand_over(const uint8_t* data, uint32_t bytes, uint32_t chunk_lines,
                                                      const ChunkShape& shape) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_stop.stop_requested())
            return Outcome::Stopped;
        if (m_mode == HandOverMode::Released)
            return Outcome::Released;
        if (m_block.LinesDelivered == 0)
            m_block.TotalBytes = shape.total_bytes;
        m_block.Data = data;
        m_block.Bytes = bytes;
        m_block.BytesPerLine = shape.bytes_per_line;
        m_block.LinesDelivered += chunk_lines;
        m_block.TotalLines = shape.total_lines;
        m_block.PixelsPerLine = shape.pixels_per_line;
        m_block.LinesRemaining = shape.total_lines > m_block.LinesDelivered
                                     ? shape.total_lines - m_block.LinesDelivered
                                     : 0;
        m_consumed.reset();
        m_data_ready.set();
    }
    wake_host();
    std::unique_lock<std::mutex> lock(m_lock, std::defer_lock);
    platform::WaitResult waited = platform::WaitResult::Signalled;
    for (;;) {
        waited = m_consumed.wait(kHostSilenceMs, &m_stop);
        lock.lock();
        // A wake meant for the chunk before this one must not hand this one
        // back untaken: the host would never see its lines.
        const bool stale_wake = waited == platform::WaitResult::Signalled && !m_stop.stop_requested() &&
                                m_mode != HandOverMode::Released && m_block.Bytes > 0;
        if (!stale_wake)
            break;
        m_consumed.reset();
        lock.unlock();
    }

    // Whatever ended the wait, the chunk goes back to the engine now: the
    // host must never read it after this returns.
    const bool taken = m_block.Bytes == 0;
    m_block.Data = nullptr;
    m_block.Bytes = 0;
    m_data_ready.reset();
    if (waited == platform::WaitResult::Stopped)
        return Outcome::Stopped;
    if (waited == platform::WaitResult::TimedOut && !taken)
        return Outcome::HostSilent;
    return m_mode == HandOverMode::Released ? Outcome::Released : Outcome::Consumed;
}

void TransferHandOver::job_finished() {
    m_job_finished = true;
    wake_host();
}

void TransferHandOver::stop() {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_block.Data = nullptr;
        m_block.Bytes = 0;
    }
    m_stop.request_stop();
    // Both events, so a waiter that does not watch the stop still returns.
    m_data_ready.set();
    m_consumed.set();
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_turn.notify_all();
    }
    wake_host();
}

bool TransferHandOver::wait_for_data(uint64_t timeout_ms) {
    wait_on_host(
        [this] {
            return m_stop.stop_requested() || m_job_finished.load() ||
                   (m_data_ready.is_set() && [this] {
                       std::lock_guard<std::mutex> guard(m_lock);
                       return m_block.Bytes > 0;
                   }());
        },
        timeout_ms);
    std::lock_guard<std::mutex> guard(m_lock);
    return !m_stop.stop_requested() && m_block.Bytes > 0;
}

bool TransferHandOver::wait_for_job_end(uint64_t timeout_ms) {
    wait_on_host([this] { return m_stop.stop_requested() || m_job_finished.load(); }, timeout_ms);
    return m_job_finished.load() && !m_stop.stop_requested();
}

void TransferHandOver::choose(HandOverMode mode) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const int image = m_delivered.load();
        if (m_mode == mode && m_mode_image == image)
            return;
        m_mode = mode;
        m_mode_image = image;
        if (mode != HandOverMode::Released)
            return;
    }
    // A writer held on its first chunk goes on; later chunks are not held.
    m_consumed.set();
}

HandOverMode TransferHandOver::mode() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_mode;
}

void TransferHandOver::with_block(const std::function<void(TransferBlock&)>& body) {
    std::lock_guard<std::mutex> guard(m_lock);
    body(m_block);
}

void TransferHandOver::chunk_used_up_locked() {
    m_data_ready.reset();
    m_consumed.set();
}

void TransferHandOver::image_delivered() {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        ++m_delivered;
        if (m_pending.load() > 0)
            --m_pending;
        // The rest of this image's chunks, if the engine sends more lines
        // than announced, are not held.
        m_mode = HandOverMode::Released;
        m_mode_image = m_delivered.load() - 1;
        // Under the lock: the next image's first chunk resets the event
        // only after this, so it cannot be released by it.
        m_consumed.set();
        m_turn.notify_all();
    }
}

}  // namespace control
