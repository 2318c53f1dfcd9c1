/*
 * Sleeps in slices, looking for a stop before each one and once more at the end: 25 ms goes as 10,
 * 10 and 5.
 */
#include "devices/usbbridge/pause.h"

#include <algorithm>

#include "platform/win/clock.h"

namespace bridge {

bool pause(const platform::StopToken& stop, uint64_t ms) {
    constexpr uint64_t kSliceMs = 10;
    for (uint64_t left = ms; left > 0;) {
        if (stop.stop_requested())
            return false;
        const uint64_t slice = std::min(left, kSliceMs);
        platform::Clock::sleep_ms(slice);
        left -= slice;
    }
    return !stop.stop_requested();
}

}  // namespace bridge
