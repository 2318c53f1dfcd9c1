// A plain, pixel-by-pixel free rotation for the tests to hold the library
// against: the angle, centre, placement and bilinear blend written out as
// formulas, with 16-bit samples blended as values and the blend's weights
// in the library's fixed point (the floating blend is held within 1 of it
// in rotation_core_test.cpp). memory picks the memory
// rotation's edge rule: a neighbour beyond the last row or column is taken
// one pixel further in, where the file rotation takes the nearest pixel.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace imaging_test {

// FixedPoint is the library's blend; Floating is the blend in doubles,
// rounded half up, which the fixed point stays within 1 of.
enum class Blend { FixedPoint, Floating };

inline std::vector<uint8_t> reference_rotation(const std::vector<uint8_t>& source, int ws, int hs,
                                               int w, int h, double angle, int bytes_per_pixel,
                                               int bits, bool memory = false,
                                               Blend blend = Blend::FixedPoint) {
    while (angle < 0)
        angle += 360;
    while (angle >= 360)
        angle -= 360;
    double c = 0, s = 0;
    if (angle == 90) {
        s = 1;
    } else if (angle == 180) {
        c = -1;
    } else if (angle == 270) {
        s = -1;
    } else {
        c = std::cos(angle * 3.14159 / 180);
        s = std::sin(angle * 3.14159 / 180);
    }
    const double cx = (ws - 1) / 2.0, cy = (hs - 1) / 2.0;
    const int off_x = static_cast<int>((ws - w + 0.5) / 2), off_y = static_cast<int>((hs - h + 0.5) / 2);
    const int sample_bytes = bits / 8;
    const int samples = bytes_per_pixel / sample_bytes;
    auto sample = [&](int x, int y, int k) -> double {
        const uint8_t* p = &source[(static_cast<size_t>(y) * ws + x) * bytes_per_pixel + k * sample_bytes];
        if (sample_bytes == 1)
            return p[0];
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    };
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * bytes_per_pixel);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* o = &out[(static_cast<size_t>(y) * w + x) * bytes_per_pixel];
            const int X = static_cast<int>(x + off_x + 0.5), Y = static_cast<int>(y + off_y + 0.5);
            const double fx = cx + (X - cx) * c - (Y - cy) * s;
            const double fy = cy + (X - cx) * s + (Y - cy) * c;
            int sx = fx >= 0 ? static_cast<int>(fx) : static_cast<int>(fx) - 1;
            int sy = fy >= 0 ? static_cast<int>(fy) : static_cast<int>(fy) - 1;
            const double wx = fx - sx, wy = fy - sy;
            if (sx < -1 || sx >= ws || sy < -1 || sy >= hs) {
                std::memset(o, 255, bytes_per_pixel);
                continue;
            }
            int nx = sx + 1, ny = sy + 1;
            if (memory) {
                sx = sx < 0 ? 0 : (sx > ws - 2 ? ws - 2 : sx);
                sy = sy < 0 ? 0 : (sy > hs - 2 ? hs - 2 : sy);
                nx = sx + 1 < ws ? sx + 1 : ws - 1;
                ny = sy + 1 < hs ? sy + 1 : hs - 1;
            } else if (sx < 0 || sx + 1 >= ws || sy < 0 || sy + 1 >= hs) {
                const int nx = sx < 0 ? 0 : sx, ny = sy < 0 ? 0 : sy;
                std::memcpy(o, &source[(static_cast<size_t>(ny) * ws + nx) * bytes_per_pixel], bytes_per_pixel);
                continue;
            }
            // The blend in the library's fixed point: the fractions in steps
            // of 1/4096 (1/65536 for 16-bit samples), rounded to the nearest
            // step, and the blend rounded half up.
            const int bits_of_weight = sample_bytes == 1 ? 12 : 16;
            const uint64_t one = uint64_t{1} << bits_of_weight;
            const uint64_t ux = static_cast<uint64_t>(wx * static_cast<double>(one) + 0.5);
            const uint64_t uy = static_cast<uint64_t>(wy * static_cast<double>(one) + 0.5);
            for (int k = 0; k < samples; ++k) {
                if (blend == Blend::Floating) {
                    const double v = (1 - wy) * (sample(sx, sy, k) * (1 - wx) + sample(nx, sy, k) * wx) +
                                     wy * (sample(sx, ny, k) * (1 - wx) + sample(nx, ny, k) * wx) + 0.5;
                    const uint16_t u = static_cast<uint16_t>(v);
                    if (sample_bytes == 1)
                        o[k] = static_cast<uint8_t>(u);
                    else
                        std::memcpy(o + 2 * k, &u, 2);
                    continue;
                }
                const auto at = [&](int px, int py) { return static_cast<uint64_t>(sample(px, py, k)); };
                const uint64_t top = at(sx, sy) * (one - ux) + at(nx, sy) * ux;
                const uint64_t bottom = at(sx, ny) * (one - ux) + at(nx, ny) * ux;
                const uint64_t v = (top * (one - uy) + bottom * uy + one * one / 2) / (one * one);
                if (sample_bytes == 1) {
                    o[k] = static_cast<uint8_t>(v);
                } else {
                    const uint16_t u = static_cast<uint16_t>(v);
                    std::memcpy(o + 2 * k, &u, 2);
                }
            }
        }
    return out;
}

}  // namespace imaging_test
