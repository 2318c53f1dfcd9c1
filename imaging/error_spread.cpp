/*
 * Hands a quantising error on to the neighbours still to be visited, changing the strip's own
 * samples, so the caller must quantise in walking order and call once for each sample and channel.
 */
#include "imaging/error_spread.h"

namespace imaging {
namespace {

// Shares truncate toward zero, so errors of either sign move their
// neighbours equally far.
void add_share(uint8_t* sample, int error, int weight) {
    // An error of 20 with weight 7 adds 140 / 16 = 8, and -20 takes 8 away; a right shift would
    // round the negative one to -9.
    const int v = *sample + error * weight / 16;
    *sample = static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

}  // namespace

void spread_error(const SampleStrip& strip, int x, int y, int sample, int error) {
    if (x < 0 || y < 0 || x >= strip.width || y >= strip.lines || sample < 0 || sample >= strip.samples)
        return;
    const size_t step = static_cast<size_t>(strip.samples);
    const size_t line = step * static_cast<size_t>(strip.width);
    uint8_t* here = strip.data + static_cast<size_t>(y) * line + static_cast<size_t>(x) * step + sample;
    const bool has_right = x + 1 < strip.width;
    if (has_right)
        add_share(here + step, error, 7);
    if (y + 1 >= strip.lines)
        return;
    uint8_t* below = here + line;
    if (x > 0)
        add_share(below - step, error, 3);
    add_share(below, error, 5);
    if (has_right)
        add_share(below + step, error, 1);
}

}  // namespace imaging
