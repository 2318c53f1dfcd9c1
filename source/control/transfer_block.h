// The hand-over of scanned images from the engine's threads to the TWAIN
// transfers on the host's thread: the transfer block with its two events,
// the job-finished flag, and the count of images still owed to the host.
// The scan notification (scan_notify.cpp) fills it; the image transfers
// (source/twain/image_transfer*.cpp) read it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

#include "platform/win/event.h"
#include "platform/win/stop_token.h"
#include "platform/win/types.h"

// One chunk of the image being delivered, as the memory transfer reads it.
struct TransferBlock {
    const uint8_t* Data = nullptr;  // the engine's chunk; valid only while it is handed over
    uint32_t Bytes = 0;             // bytes of the chunk not yet taken
    uint32_t TotalBytes = 0;        // bytes of the image not yet taken
    uint32_t BytesPerLine = 0;
    uint32_t LinesDelivered = 0;    // lines of all chunks of the image so far
    uint32_t LinesRemaining = 0;
    uint32_t TotalLines = 0;
    uint32_t PixelsPerLine = 0;
};

namespace control {

// Where an image's chunks go. Until the host picks a transfer the engine's
// first chunk waits in the block; a memory transfer takes every chunk, a
// native or file transfer lets the engine run on and reads the file.
enum class HandOverMode { Undecided, Memory, Released };

// The shape of one chunk, computed by the notification from the job.
struct ChunkShape {
    uint32_t bytes_per_line = 0;
    uint32_t total_lines = 0;
    uint32_t pixels_per_line = 0;
    uint32_t total_bytes = 0;
};

class TransferHandOver {
public:
    enum class Outcome { Consumed, Released, Stopped, HostSilent };

    // The longest the engine's writer waits for a host that stops asking
    // for strips; then the scan is stopped.
    static constexpr uint64_t kHostSilenceMs = 120000;

    TransferHandOver();
    TransferHandOver(const TransferHandOver&) = delete;
    TransferHandOver& operator=(const TransferHandOver&) = delete;

    // Host thread, before the engine is called: a batch of host_images
    // images for the host, whose thread is host_thread.
    void begin_batch(int host_images, DWORD host_thread);

    // Batch thread, at the start of host image `index`: waits until every
    // earlier image has been delivered, since they share the transfer file;
    // then the block is prepared for the image. False when stopped.
    bool begin_image(int index);
    // Writer thread: hands one chunk over and waits until the host has
    // taken it, a native or file transfer released the engine, the batch
    // stopped, or the host fell silent.
    Outcome hand_over(const uint8_t* data, uint32_t bytes, uint32_t chunk_lines, const ChunkShape& shape);
    // Batch thread, at the end of any job.
    void job_finished();
    // The engine stopped, the host reset the transfers, disabled or closed
    // the source: every waiter on both sides returns, and no chunk pointer
    // stays in the block.
    void stop();

    // Host side.
    bool is_stopped() const { return m_stop.stop_requested(); }
    bool is_job_finished() const { return m_job_finished.load(); }
    void clear_job_finished() { m_job_finished = false; }
    // Pumps the host's messages until a chunk is ready, the job or the
    // batch ended, or the deadline passed. True when a chunk is ready.
    bool wait_for_data(uint64_t timeout_ms);
    // Pumps until the current image's job has finished; false when the
    // batch stopped or the deadline passed first.
    bool wait_for_job_end(uint64_t timeout_ms);
    // The memory transfer claims the image; the native and file transfers
    // release the engine for it.
    void choose(HandOverMode mode);
    HandOverMode mode() const;
    // Runs body on the block under the hand-over's lock, so the writer
    // cannot withdraw the chunk halfway through a copy.
    void with_block(const std::function<void(TransferBlock&)>& body);
    // The reader took the whole chunk: data-ready off, consumed on.
    void chunk_used_up_locked();
    // An image reached the host: one fewer pending, the next may start.
    void image_delivered();
    int delivered_count() const { return m_delivered.load(); }
    int pending_count() const { return m_pending.load(); }

    platform::Event& consumed_event() { return m_consumed; }
    platform::Event& data_ready_event() { return m_data_ready; }

private:
    void wake_host();
    bool wait_on_host(const std::function<bool()>& done, uint64_t timeout_ms);

    mutable std::mutex m_lock;
    std::condition_variable m_turn;  // begin_image waits here for deliveries
    TransferBlock m_block;
    platform::Event m_consumed{platform::Event::Reset::Manual};
    platform::Event m_data_ready{platform::Event::Reset::Manual};
    platform::StopToken m_stop;
    HandOverMode m_mode = HandOverMode::Undecided;
    // The image the mode was chosen for: a host may choose before the
    // engine has started that image.
    int m_mode_image = -1;
    std::atomic<bool> m_job_finished{false};
    std::atomic<int> m_delivered{0};
    std::atomic<int> m_pending{0};
    std::atomic<DWORD> m_host_thread{0};
};

// The one hand-over of the process; it and its events exist from load on.
TransferHandOver& GetTransferHandOver();

}  // namespace control
