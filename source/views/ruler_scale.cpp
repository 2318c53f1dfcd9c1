/*
 * Places ruler ticks, labels and markers in pixels from lengths in inches, the display's dpi and
 * the scroll offset. A unit gives the tick step and label factor; the first tick index then feeds
 * the positions and labels of the ticks after it.
 */
#include "source/views/ruler_scale.h"

namespace views {
namespace {

constexpr float kInchStep = 0.5f;
// Half a centimetre in inches: 0.5 / 2.54.
constexpr float kHalfCentimetre = 0.19685039f;

}  // namespace

// Two steps make one inch or centimetre, and the first value is how many units that holds, such as
// 10 or 72.
UnitScale unit_scale(int unit, int pixel_dpi) {
    switch (unit) {
    case 1: return UnitScale{1, kHalfCentimetre};
    case 2: return UnitScale{10, kHalfCentimetre};
    case 3: return UnitScale{pixel_dpi, kInchStep};
    case 4: return UnitScale{6, kInchStep};
    case 5: return UnitScale{72, kInchStep};
    default: return UnitScale{1, kInchStep};
    }
}

// A horizontal ruler has its zero at mid-length: offset 300 at 100 dpi, length 8 and step 0.5 give
// (3 - 4) / 0.5 = -2, a vertical one 6.
int first_tick_index(const RulerGeometry& g) {
    if (g.display_dpi < 1 || g.tick_step <= 0.0f) return 0;
    const float scrolled = static_cast<float>(g.offset) / static_cast<float>(g.display_dpi);
    if (g.vertical) return static_cast<int>(scrolled / g.tick_step);
    return static_cast<int>((scrolled - g.length / 2.0f) / g.tick_step);
}

// The distance to tick k is truncated once from the first tick, so rounding does not add up along
// the ruler.
int tick_position(const RulerGeometry& g, int first_index, int k) {
    const float dpi = static_cast<float>(g.display_dpi);
    const float start = static_cast<float>(first_index) * g.tick_step + (g.vertical ? 0.0f : g.length / 2.0f);
    const int p0 = static_cast<int>(start * dpi - static_cast<float>(g.offset)) + g.origin;
    return p0 + static_cast<int>(dpi * g.tick_step * static_cast<float>(k));
}

// Rounds up to an even number of ticks, since labels count pairs: width 130 at 50 pixels a tick
// gives 4.
int label_every(int label_width, int display_dpi, float tick_step) {
    const float per_tick = static_cast<float>(display_dpi) * tick_step;
    if (per_tick <= 0.0f) return 0;
    return static_cast<int>((static_cast<float>(label_width) + 2.0f * per_tick - 1.0f) / (2.0f * per_tick)) * 2;
}

int widest_label_value(float length, float tick_step, int label_factor) {
    if (tick_step <= 0.0f) return 0;
    return static_cast<int>(-length / tick_step * static_cast<float>(label_factor));
}

// Halving comes first and drops the remainder: index -7 with factor 10 gives 30.
int tick_label(int tick_index, int label_factor) {
    const int value = tick_index / 2 * label_factor;
    return value < 0 ? -value : value;
}

// Positions are in 1/1200 inch: 600 at 100 dpi is 50 pixels before offset and origin.
int marker_position(int position, int display_dpi, int offset, int origin) {
    return static_cast<int>(static_cast<float>(position) * static_cast<float>(display_dpi) / 1200.0f -
                            static_cast<float>(offset) + static_cast<float>(origin));
}

// Turns negative once the offset passes the ruler's end.
int ruler_extent(int display_dpi, float length, int offset) {
    return static_cast<int>(static_cast<float>(display_dpi) * length - static_cast<float>(offset));
}

}  // namespace views
