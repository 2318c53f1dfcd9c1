// When the lamp has warmed up: two rounds of line sums agree.
#pragma once

#include <cstdint>

namespace engine {

inline constexpr uint64_t kWarmupLimitMs = 80000;
inline constexpr double kWarmupAgreement = 0.012;

// True when every channel's sum differs from the previous round's by at
// most 1.2 % of it.
bool warmup_rounds_agree(const uint64_t* previous, const uint64_t* current, int channels);

}  // namespace engine
