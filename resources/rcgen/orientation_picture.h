// The rotation and flip dialog's sample picture (bitmap 310, 69 x 69),
// shown in its eight orientations when there is no preview: a red letter
// R on a grey ground, a shape no turn or mirror leaves as it was.
#pragma once

#include <cstdint>

namespace rcgen {

inline constexpr int kOrientationSampleSize = 69;

uint32_t orientation_sample(int x, int y, int w, int h);

}  // namespace rcgen
