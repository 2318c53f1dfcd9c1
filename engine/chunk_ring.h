// What the batch reader and the frame's writer thread share: the chunk the
// writer takes next, the two manual-reset events, and how the writer ended.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "engine/scan_engine.h"
#include "platform/win/event.h"

namespace engine {

class ChunkHandOver {
public:
    ChunkSlot take() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_current;
    }
    void put(ChunkSlot slot) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_current = slot;
    }

    platform::Event data_ready{platform::Event::Reset::Manual, false};
    platform::Event slot_free{platform::Event::Reset::Manual, true};
    // Set by the writer as it leaves, before its last slot-free signal.
    std::atomic<bool> writer_ended{false};
    // The failure that ended the writer (already notified), 0 otherwise.
    std::atomic<int32_t> writer_failure{0};

private:
    std::mutex m_mutex;
    ChunkSlot m_current;
};

enum class HandOverWait { Signalled, Stopped, PeerEnded };

// Waits for event in slices that also end on a stop and when the peer's
// end (peer_ended) has come, so that no wait outlives the frame.
HandOverWait wait_hand_over(platform::Event& event, const ScanThreadControl& control,
                            const std::atomic<bool>& peer_ended);

}  // namespace engine
