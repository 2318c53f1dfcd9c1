// The end of a batch as disabling and enabling see it: the engine's report
// is enough, so a host that never lets the control window's queue run can
// still scan, disable, enable and scan again.
#include "source/control/ventora_control.h"

#include <algorithm>

#include "platform/ui/message_queue.h"
#include "platform/win/clock.h"

namespace {

// The engine's end is posted to the control window's thread, which need not
// be the caller's: the wait looks again at this interval.
constexpr uint64_t kBatchEndSliceMs = 10;

}  // namespace

bool QVgVentoraControl::FinishBatchIfEnded() {
    if (m_batch == nullptr || !m_batch->ended.load())
        return false;
    CatchUpDoneJobs();
    OnBatchEnded(m_batch->end_code.load());
    return true;
}

BOOL QVgVentoraControl::FinishEndedBatch(uint64_t timeout_ms) {
    auto finished = [this] {
        FinishBatchIfEnded();
        return m_batch == nullptr;
    };
    const uint64_t deadline = platform::Clock::now_ms() + timeout_ms;
    while (!finished()) {
        const uint64_t now = platform::Clock::now_ms();
        if (now >= deadline)
            return FALSE;
        platform::run_until(finished, std::min(deadline, now + kBatchEndSliceMs));
    }
    return TRUE;
}
