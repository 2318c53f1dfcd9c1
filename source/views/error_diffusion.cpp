#include "source/views/error_diffusion.h"

#include <algorithm>

namespace views {

void ErrorDiffuser::configure(int width) {
    // Three slots beyond the row: pixel x reads x + 1 and x + 2.
    m_errors.assign(static_cast<size_t>(std::max(width, 0) + 3) * 3, 0);
    m_row = m_errors.data();
    start_row();
}

void ErrorDiffuser::diffuse_row(const uint8_t* row, const uint32_t* columns, int count, uint8_t* out) {
    int32_t* here = m_row + static_cast<size_t>(m_slot) * 3;
    uint32_t carried_r = static_cast<uint32_t>(m_carried[0]);
    uint32_t carried_g = static_cast<uint32_t>(m_carried[1]);
    uint32_t carried_b = static_cast<uint32_t>(m_carried[2]);
    const CubeLevel* levels = kCubeLevels.of;
    for (int x = 0; x < count; ++x, here += 3) {
        const uint8_t* p = row + columns[x];
        // Every term is a remainder of 51, never negative, so a shift
        // divides; a value reaches at most 255 + 50, inside the table.
        const uint32_t above_r = 4u * static_cast<uint32_t>(here[0]) + 2u * static_cast<uint32_t>(here[3] + here[6]);
        const uint32_t above_g = 4u * static_cast<uint32_t>(here[1]) + 2u * static_cast<uint32_t>(here[4] + here[7]);
        const uint32_t above_b = 4u * static_cast<uint32_t>(here[2]) + 2u * static_cast<uint32_t>(here[5] + here[8]);
        here[0] = static_cast<int32_t>(carried_r);
        here[1] = static_cast<int32_t>(carried_g);
        here[2] = static_cast<int32_t>(carried_b);
        const CubeLevel lr = levels[p[0] + ((above_r + 8u * carried_r) >> 4)];
        const CubeLevel lg = levels[p[1] + ((above_g + 8u * carried_g) >> 4)];
        const CubeLevel lb = levels[p[2] + ((above_b + 8u * carried_b) >> 4)];
        carried_r = lr.rest;
        carried_g = lg.rest;
        carried_b = lb.rest;
        out[x] = static_cast<uint8_t>(lr.step * 36 + lg.step * 6 + lb.step);
    }
    m_carried[0] = static_cast<int32_t>(carried_r);
    m_carried[1] = static_cast<int32_t>(carried_g);
    m_carried[2] = static_cast<int32_t>(carried_b);
    m_slot += count;
}

}  // namespace views
