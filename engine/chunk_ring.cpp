// The ring's storage and the hand-over waits.
#include "engine/chunk_ring.h"

#include "engine/engine_state.h"
#include "interfaces/status.h"
#include "platform/win/memory.h"

namespace engine {

namespace {
// A slice of a hand-over wait: short enough that a peer's end is seen
// soon, long enough not to spin.
constexpr uint64_t kWaitSliceMs = 200;
}  // namespace

HandOverWait wait_hand_over(platform::Event& event, const ScanThreadControl& control,
                            const std::atomic<bool>& peer_ended) {
    for (;;) {
        if (control.stopped())
            return HandOverWait::Stopped;
        switch (event.wait(kWaitSliceMs, &control.stop_token)) {
        case platform::WaitResult::Signalled:
            return HandOverWait::Signalled;
        case platform::WaitResult::Stopped:
            return HandOverWait::Stopped;
        case platform::WaitResult::TimedOut:
            if (peer_ended.load())
                return event.is_set() ? HandOverWait::Signalled : HandOverWait::PeerEnded;
            break;
        }
    }
}

int32_t ScanEngine::FreeChunkRing() {
    for (ChunkSlot& slot : ring)
        if (m_chunk_heap != nullptr && slot.buffer != nullptr)
            platform::HeapFree(m_chunk_heap, 0, slot.buffer);
    ring.clear();
    return status::kOk;
}

}  // namespace engine
