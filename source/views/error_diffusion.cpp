#include "source/views/error_diffusion.h"

#include <algorithm>

namespace views {
namespace {

constexpr int kCubeLevel = 51;

int clamp_byte(int value) { return std::max(0, std::min(value, 255)); }

}  // namespace

void ErrorDiffuser::configure(int width) {
    // Three slots beyond the row: pixel x reads x + 1 and x + 2.
    m_errors.assign(static_cast<size_t>(std::max(width, 0) + 3) * 3, 0);
    start_row();
}

uint8_t ErrorDiffuser::next(int red, int green, int blue) {
    int32_t* here = &m_errors[static_cast<size_t>(m_slot) * 3];
    const int source[3] = {red, green, blue};
    int value[3];
    for (int c = 0; c < 3; ++c) {
        const int32_t spread = 4 * here[c] + 8 * m_carried[c] + 2 * here[3 + c] + 2 * here[6 + c];
        value[c] = clamp_byte(source[c] + spread / 16);
    }
    for (int c = 0; c < 3; ++c) here[c] = m_carried[c];
    const int index = PaletteIndex666(value[0], value[1], value[2]);
    m_carried[0] = value[0] - value[0] / kCubeLevel * kCubeLevel;
    m_carried[1] = value[1] - value[1] / kCubeLevel * kCubeLevel;
    m_carried[2] = value[2] - value[2] / kCubeLevel * kCubeLevel;
    ++m_slot;
    return static_cast<uint8_t>(index);
}

}  // namespace views
