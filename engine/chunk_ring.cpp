// The ring's storage and the hand-over between a frame's reader and writer.
#include "engine/chunk_ring.h"

#include "engine/engine_state.h"
#include "interfaces/status.h"
#include "platform/win/memory.h"

namespace engine {

ChunkHandOver::ChunkHandOver(const std::vector<ChunkSlot>& ring, int32_t& read_index)
    : m_ring(ring), m_read_index(read_index) {}

// Ends when ready() holds, on a stop, or when the writer has left; the
// writer's end and every change of state notify, so no wait outlives the
// frame and none needs a time limit of its own.
template <typename Ready>
HandOverWait ChunkHandOver::wait(const ScanThreadControl& control, Ready ready) {
    // Registered before the lock is taken, as the stop token asks.
    platform::StopToken::Registration registration(&control.stop_token, m_mutex, m_changed);
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [&] { return control.stopped() || ready() || m_writer_ended.load(); });
    if (control.stopped())
        return HandOverWait::Stopped;
    if (ready())
        return HandOverWait::Signalled;
    return HandOverWait::PeerEnded;
}

void ChunkHandOver::hand_next_locked() {
    m_read_index = (m_read_index + 1) % static_cast<int32_t>(m_ring.size());
    m_current = m_ring[static_cast<size_t>(m_read_index)];
    --m_pending;
    m_writer_busy = true;
    m_chunk_ready = true;
    m_changed.notify_all();
}

HandOverWait ChunkHandOver::wait_for_free_slot(const ScanThreadControl& control) {
    return wait(control, [this] { return m_pending + (m_writer_busy ? 1u : 0u) < m_ring.size(); });
}

void ChunkHandOver::slot_filled() {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_pending;
    if (!m_writer_busy && !m_finishing)
        hand_next_locked();
}

HandOverWait ChunkHandOver::wait_drained(const ScanThreadControl& control) {
    return wait(control, [this] { return m_pending == 0 && !m_writer_busy; });
}

void ChunkHandOver::finish() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_finishing = true;
    m_pending = 0;
    m_current = ChunkSlot{};
    m_chunk_ready = true;
    m_changed.notify_all();
}

bool ChunkHandOver::next_chunk(ChunkSlot& chunk, const ScanThreadControl& control) {
    platform::StopToken::Registration registration(&control.stop_token, m_mutex, m_changed);
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [&] { return control.stopped() || m_chunk_ready; });
    m_chunk_ready = false;
    chunk = m_current;
    return chunk.buffer != nullptr && !control.stopped();
}

void ChunkHandOver::chunk_done() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_writer_busy = false;
    if (m_pending > 0 && !m_finishing)
        hand_next_locked();
    m_changed.notify_all();
}

void ChunkHandOver::writer_leaves(int32_t failure) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (failure != 0)
        m_writer_failure.store(failure);
    m_writer_busy = false;
    m_writer_ended.store(true);
    m_changed.notify_all();
}

int32_t ScanEngine::FreeChunkRing() {
    for (ChunkSlot& slot : ring)
        if (m_chunk_heap != nullptr && slot.buffer != nullptr)
            platform::HeapFree(m_chunk_heap, 0, slot.buffer);
    ring.clear();
    return status::kOk;
}

}  // namespace engine
