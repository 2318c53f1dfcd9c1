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

// A value's cube level (value / 51) and the error it leaves, for every value
// a diffused pixel can reach, clamped to 0 .. 255 first.
struct CubeLevel {
    uint8_t step;
    uint8_t rest;
};
inline constexpr int kCubeLevelCount = 256 + 64;  // 255 + 50 is the most a pixel reaches
struct CubeLevels {
    CubeLevel of[kCubeLevelCount];
    constexpr CubeLevels() : of() {
        for (int v = 0; v < kCubeLevelCount; ++v) {
            const int clamped = v > 255 ? 255 : v;
            of[v].step = static_cast<uint8_t>(clamped / 51);
            of[v].rest = static_cast<uint8_t>(clamped - clamped / 51 * 51);
        }
    }
};
inline constexpr CubeLevels kCubeLevels{};

class ErrorDiffuser {
public:
    // A picture width pixels wide starts: every error is zero.
    void configure(int width);
    // Each row starts with no carried error, at slot 0.
    void start_row() {
        m_carried[0] = m_carried[1] = m_carried[2] = 0;
        m_slot = 0;
    }
    // The cube index of the next pixel of the row. Errors are remainders
    // of a division by 51, so never negative and at most 50: a value is at
    // most 255 + 50, which the tables cover, clamping it to 255.
    uint8_t next(int red, int green, int blue) {
        uint16_t* here = m_row + static_cast<size_t>(m_slot) * kLanes;
        const int r = red + static_cast<int>(static_cast<uint32_t>(4 * here[0] + 8 * m_carried[0] + 2 * here[4] + 2 * here[8]) >> 4);
        const int g = green + static_cast<int>(static_cast<uint32_t>(4 * here[1] + 8 * m_carried[1] + 2 * here[5] + 2 * here[9]) >> 4);
        const int b = blue + static_cast<int>(static_cast<uint32_t>(4 * here[2] + 8 * m_carried[2] + 2 * here[6] + 2 * here[10]) >> 4);
        here[0] = static_cast<uint16_t>(m_carried[0]);
        here[1] = static_cast<uint16_t>(m_carried[1]);
        here[2] = static_cast<uint16_t>(m_carried[2]);
        const CubeLevel& lr = kCubeLevels.of[r < kCubeLevelCount ? r : kCubeLevelCount - 1];
        const CubeLevel& lg = kCubeLevels.of[g < kCubeLevelCount ? g : kCubeLevelCount - 1];
        const CubeLevel& lb = kCubeLevels.of[b < kCubeLevelCount ? b : kCubeLevelCount - 1];
        m_carried[0] = lr.rest;
        m_carried[1] = lg.rest;
        m_carried[2] = lb.rest;
        ++m_slot;
        return static_cast<uint8_t>(lr.step * 36 + lg.step * 6 + lb.step);
    }
    // A whole row: count pixels at the byte offsets columns into row, their
    // indices to out. State stays in locals, so the output's stores cannot
    // be taken to touch it.
    void diffuse_row(const uint8_t* row, const uint32_t* columns, int count, uint8_t* out);
    // The same row as pixels: each index through colours (256 entries).
    void diffuse_row(const uint8_t* row, const uint32_t* columns, int count, const uint32_t* colours, uint32_t* out);

    // A position outside the picture: the slot and the carried errors stay.
    void skip() { ++m_slot; }

private:
    template <typename Put>
    void diffuse(const uint8_t* row, const uint32_t* columns, int count, Put put);

    // A slot holds red, green, blue and a zero lane, so that diffuse_row
    // reads one slot as one 64-bit word and weighs all three at once.
    static constexpr int kLanes = 4;
    std::vector<uint16_t> m_errors;  // width + 3 slots
    uint16_t* m_row = nullptr;
    int32_t m_carried[3] = {0, 0, 0};
    int m_slot = 0;
};

}  // namespace views
