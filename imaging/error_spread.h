// Push-style error diffusion on a strip of 8-bit samples: the error that
// quantising one sample left is handed on, in place, to the samples of the
// same channel not yet visited in a left-to-right, top-down walk. The scan
// path's own ditherer pulls its errors instead (colour_reduction.h).
#pragma once

#include <cstddef>
#include <cstdint>

namespace imaging {

struct SampleStrip {
    uint8_t* data;
    int width;    // pixels a line
    int lines;
    int samples;  // bytes a pixel; lines follow each other unpadded
};

// 7/16 of error to the right neighbour, 3/16 to the lower-left, 5/16 to
// the lower and 1/16 to the lower-right pixel of (x, y), each share
// truncated toward zero and each result held to 0..255. Neighbours outside
// the strip get nothing: the strip's last line hands on only to its right.
void spread_error(const SampleStrip& strip, int x, int y, int sample, int error);

}  // namespace imaging
