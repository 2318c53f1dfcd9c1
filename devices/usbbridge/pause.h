// A pause on the clock that a stop cuts short: slices of at most 10 ms, so
// a stop is seen within one slice and an automatic test clock moves on at
// once.
#pragma once

#include <cstdint>

#include "platform/win/stop_token.h"

namespace bridge {

// False when the stop came before or during the pause.
bool pause(const platform::StopToken& stop, uint64_t ms);

}  // namespace bridge
