// What the bridge transport keeps between exchanges, shared by the
// caller's thread and the reader thread: every field is atomic, and the
// exchanges themselves run one at a time (exchange.h).
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/usbbridge/bridge_driver.h"

namespace bridge {

struct TransportState {
    std::atomic<bool> win98{false};
    std::atomic<uint32_t> max_bulk_length{usbbridge::kDefaultMaxBulkLength};
    // Set when a request completed with status 0 or a bulk piece moved in
    // full; cleared at the start of each attempt.
    std::atomic<bool> last_access{false};
    std::atomic<bool> bridge_ready{false};
    // A READ ran since the last SCAN or opening check.
    std::atomic<bool> read_flag{false};
    std::atomic<uint8_t> last_status{0};
    std::atomic<bool> gamma_downsample{false};
};

}  // namespace bridge
