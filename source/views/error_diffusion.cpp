#include "source/views/error_diffusion.h"

#include <algorithm>
#include <cstring>

namespace views {

void ErrorDiffuser::configure(int width) {
    // Three slots beyond the row: pixel x reads x + 1 and x + 2.
    m_errors.assign(static_cast<size_t>(std::max(width, 0) + 3) * kLanes, 0);
    m_row = m_errors.data();
    start_row();
}

namespace {

// diffuse_row's tables, indexed by 16 x value + the weighted errors: the
// sixteenths of the weights fold into the index, so the shift by 4 and the
// add of the pixel's value leave the chain from one pixel to the next,
// which is only one look-up. The largest index is 16 x 255 + 16 x 50 +
// 15, inside the 320 values kCubeLevels covers.
inline constexpr int kWeightedCount = kCubeLevelCount * 16;
struct WeightedLevels {
    uint16_t carried[kWeightedCount];  // 8 x the error left: the next pixel's share
    uint8_t red[kWeightedCount];       // the level's part of the cube index
    uint8_t green[kWeightedCount];
    uint8_t blue[kWeightedCount];
    constexpr WeightedLevels() : carried(), red(), green(), blue() {
        for (int w = 0; w < kWeightedCount; ++w) {
            const CubeLevel level = kCubeLevels.of[w >> 4];
            carried[w] = static_cast<uint16_t>(8 * level.rest);
            red[w] = static_cast<uint8_t>(36 * level.step);
            green[w] = static_cast<uint8_t>(6 * level.step);
            blue[w] = level.step;
        }
    }
};
constexpr WeightedLevels kWeighted{};

// One pixel: the carried errors times 8 in, the next pixel's out, the
// cube index returned. above holds the weighted errors above in 16-bit
// lanes; no lane exceeds 4 x 50 + 2 x 50 + 2 x 50.
inline uint8_t diffuse_pixel(const uint8_t* p, uint64_t above, uint32_t* carried_r, uint32_t* carried_g,
                             uint32_t* carried_b) {
    // 16 x value, the weighted errors above and 8 x the carried one.
    const uint32_t weighted_r = 16u * p[0] + static_cast<uint32_t>(above & 0xFFFFu) + *carried_r;
    const uint32_t weighted_g = 16u * p[1] + static_cast<uint32_t>((above >> 16) & 0xFFFFu) + *carried_g;
    const uint32_t weighted_b = 16u * p[2] + static_cast<uint32_t>(above >> 32) + *carried_b;
    *carried_r = kWeighted.carried[weighted_r];
    *carried_g = kWeighted.carried[weighted_g];
    *carried_b = kWeighted.carried[weighted_b];
    return static_cast<uint8_t>(kWeighted.red[weighted_r] + kWeighted.green[weighted_g] + kWeighted.blue[weighted_b]);
}

inline uint64_t load_slot(const uint16_t* slot) {
    uint64_t lanes = 0;
    std::memcpy(&lanes, slot, 8);  // little-endian: red in the low lane
    return lanes;
}

inline void store_slot(uint16_t* slot, uint32_t carried_r, uint32_t carried_g, uint32_t carried_b) {
    slot[0] = static_cast<uint16_t>(carried_r >> 3);
    slot[1] = static_cast<uint16_t>(carried_g >> 3);
    slot[2] = static_cast<uint16_t>(carried_b >> 3);
}

inline uint64_t weigh(uint64_t left, uint64_t middle, uint64_t right) { return 4u * left + 2u * (middle + right); }

}  // namespace

template <typename Put>
void ErrorDiffuser::diffuse(const uint8_t* row, const uint32_t* columns, int count, Put put) {
    uint16_t* here = m_row + static_cast<size_t>(m_slot) * kLanes;
    // The carried errors times 8; the above row's slots x, x + 1 and x + 2
    // roll through three words.
    uint32_t carried_r = 8u * static_cast<uint32_t>(m_carried[0]);
    uint32_t carried_g = 8u * static_cast<uint32_t>(m_carried[1]);
    uint32_t carried_b = 8u * static_cast<uint32_t>(m_carried[2]);
    uint64_t left = load_slot(here);
    uint64_t middle = load_slot(here + kLanes);
    for (int x = 0; x < count; ++x, here += kLanes) {
        const uint64_t right = load_slot(here + 2 * kLanes);
        store_slot(here, carried_r, carried_g, carried_b);
        put(x, diffuse_pixel(row + columns[x], weigh(left, middle, right), &carried_r, &carried_g, &carried_b));
        left = middle;
        middle = right;
    }
    m_carried[0] = static_cast<int32_t>(carried_r >> 3);
    m_carried[1] = static_cast<int32_t>(carried_g >> 3);
    m_carried[2] = static_cast<int32_t>(carried_b >> 3);
    m_slot += count;
}

void ErrorDiffuser::diffuse_row(const uint8_t* row, const uint32_t* columns, int count, uint8_t* out) {
    diffuse(row, columns, count, [out](int x, uint8_t index) { out[x] = index; });
}

void ErrorDiffuser::diffuse_row(const uint8_t* row, const uint32_t* columns, int count, const uint32_t* colours,
                                uint32_t* out) {
    diffuse(row, columns, count, [colours, out](int x, uint8_t index) { out[x] = colours[index]; });
}

}  // namespace views
