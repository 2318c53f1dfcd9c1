// The search for one front-end value (a channel's DC offset or gain) whose
// measured level meets the channel's target: halving between the bounds the
// device reported from its start value, or steps of one from a value stored
// by an earlier calibration.
#pragma once

#include <cstdint>

namespace engine {

class LevelSearch {
public:
    // range: upper, start, lower as the device reported them. stored is
    // used when it lies within the range; always_step keeps steps of one
    // also from the device's start value.
    void start(const uint32_t range[3], int32_t stored, bool always_step);

    // One round's measurement. A level above the target lowers the value,
    // one lower by at least 1 raises it, one within 1 below or equal ends
    // the search, as do bounds one apart. On the third round a stored start
    // still 4 or more off the target gives way to halving.
    void feed(double level, double target, int round);

    int32_t value() const { return m_value; }
    bool done() const { return m_done; }
    bool stepping() const { return m_stepping; }

private:
    int64_t m_lower = 0, m_upper = 0;
    int32_t m_value = 0;
    bool m_stepping = false;
    bool m_from_stored = false;
    bool m_always_step = false;
    bool m_done = false;
};

// The number of optical black pixels in a line of x_resolution dpi between
// the capabilities' bounds, at most limit and at least 1. Above 1200 dpi
// the pixel pitch divisor would be 0; it is taken as 1.
uint32_t optical_black_pixels(uint16_t start, uint16_t end, uint16_t x_resolution, uint32_t limit);

}  // namespace engine
