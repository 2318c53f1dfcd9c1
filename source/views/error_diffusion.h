// Error diffusion of RGB pixels onto the 216-colour cube: each pixel takes
// 8/16 of its left neighbour's error and 4/16, 2/16, 2/16 of the errors of
// the pixels above-left, above and above-right. One row of errors is the
// whole state; it is sized once per picture, never per row or pixel.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win/types.h"

// The cube entry of a colour: r / 51 x 36 + g / 51 x 6 + b / 51.
inline int PaletteIndex666(int red, int green, int blue) { return red / 51 * 36 + green / 51 * 6 + blue / 51; }

namespace views {

class ErrorDiffuser {
public:
    // A picture width pixels wide starts: every error is zero.
    void configure(int width);
    // Each row starts with no carried error, at slot 0.
    void start_row() {
        m_carried[0] = m_carried[1] = m_carried[2] = 0;
        m_slot = 0;
    }
    // The cube index of the next pixel of the row.
    uint8_t next(int red, int green, int blue);
    // A position outside the picture: the slot and the carried errors stay.
    void skip() { ++m_slot; }

private:
    std::vector<int32_t> m_errors;  // (width + 3) slots of red, green, blue
    int32_t m_carried[3] = {0, 0, 0};
    int m_slot = 0;
};

}  // namespace views
