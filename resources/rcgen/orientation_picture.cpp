/*
 * Finds the grid square under a pixel and colours it by that square's mark, ignoring the passed
 * size.
 */
#include "orientation_picture.h"

namespace rcgen {

namespace {

// The letter on a 5 x 7 grid, drawn 9 pixels a square.
constexpr const char* kLetter[] = {
    "####.",
    "#...#",
    "#...#",
    "####.",
    "#.#..",
    "#..#.",
    "#...#",
};
constexpr int kScale = 9;
constexpr int kLeft = (kOrientationSampleSize - 5 * kScale) / 2;
constexpr int kTop = (kOrientationSampleSize - 7 * kScale) / 2;

}  // namespace

uint32_t orientation_sample(int x, int y, int, int) {
    const int column = (x - kLeft) / kScale;
    const int row = (y - kTop) / kScale;
    // Division truncates toward zero, so x from 4 to 11 also gives column 0; only the kLeft test
    // rejects it.
    const bool inside = x >= kLeft && y >= kTop && column < 5 && row < 7;
    if (inside && kLetter[row][column] == '#')
        return 0xD01818u;
    return 0x989898u;
}

}  // namespace rcgen
