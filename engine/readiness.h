// The readiness check before a preview, a frame and every chunk.
#pragma once

#include <cstdint>

namespace engine {

inline constexpr uint32_t kQueryWaitReady = 3;

// The module's failure, 5 when the scanner reports not ready, else 0.
int32_t readiness_check();

}  // namespace engine
