// The marker and knob pictures of the tone pages: three 10 x 10 upward
// triangles on the transparent grey (white, grey and black, for highlight,
// midtone and shadow) and the 10 x 15 knob, a light triangle on black that
// the colour-balance page draws by exclusive-or.
#pragma once

#include <cstdint>

namespace rcgen {

uint32_t white_marker(int x, int y, int w, int h);
uint32_t grey_marker(int x, int y, int w, int h);
uint32_t black_marker(int x, int y, int w, int h);
uint32_t balance_knob(int x, int y, int w, int h);

}  // namespace rcgen
