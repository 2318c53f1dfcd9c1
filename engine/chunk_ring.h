// What the batch reader and the frame's writer thread share: the ring's
// filled slots not yet processed, the chunk the writer holds, and how the
// writer ended. Every decision is taken under one lock, so a writer that
// finishes a chunk while the reader is inside a device read takes the next
// filled slot itself instead of idling until the read returns.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/scan_engine.h"

namespace engine {

enum class HandOverWait { Signalled, Stopped, PeerEnded };

class ChunkHandOver {
public:
    // ring and read_index (the slot last handed to the writer) are the
    // engine's; read_index is written only under this hand-over's lock
    // while the writer runs.
    ChunkHandOver(const std::vector<ChunkSlot>& ring, int32_t& read_index);

    // Reader side.
    // Waits until the slot the reader fills next is neither pending nor
    // held by the writer (the ring is not full).
    HandOverWait wait_for_free_slot(const ScanThreadControl& control);
    // The slot after the last filled one is full; the writer gets it at
    // once when idle, else as soon as it is done with what it holds.
    void slot_filled();
    // Waits until the writer has processed every filled slot.
    HandOverWait wait_drained(const ScanThreadControl& control);
    // No more chunks: the writer leaves once it is done with its chunk.
    void finish();
    bool writer_ended() const { return m_writer_ended.load(); }
    // The failure that ended the writer (already notified), 0 otherwise.
    int32_t writer_failure() const { return m_writer_failure.load(); }

    // Writer side.
    // Waits for the next chunk; false at the end or on a stop.
    bool next_chunk(ChunkSlot& chunk, const ScanThreadControl& control);
    // The writer is done with the chunk it took.
    void chunk_done();
    // The writer leaves, with the failure it has notified or 0.
    void writer_leaves(int32_t failure);

private:
    template <typename Ready>
    HandOverWait wait(const ScanThreadControl& control, Ready ready);
    void hand_next_locked();

    const std::vector<ChunkSlot>& m_ring;
    int32_t& m_read_index;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    uint32_t m_pending = 0;      // filled slots after m_read_index
    bool m_writer_busy = false;  // the writer holds slot m_read_index
    bool m_chunk_ready = false;  // m_current is handed over, not yet taken
    bool m_finishing = false;
    ChunkSlot m_current;
    std::atomic<bool> m_writer_ended{false};
    std::atomic<int32_t> m_writer_failure{0};
};

}  // namespace engine
