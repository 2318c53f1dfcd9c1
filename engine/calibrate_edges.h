// The two edges the calibrating device looks for: the reference edge at the
// end of the calibration strip, which gives the carriage position, and the
// shield's edge in a line, which gives the frame's x offset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

inline constexpr uint32_t kLerPixels = 1200;
inline constexpr uint32_t kLerLines = 180;

// The line after which the strip's mean drops most: first the group of ten
// lines after which the group sum drops most, then the line within the 30
// lines from ten before that group. image holds kLerLines grey lines of
// kLerPixels; each line's mean takes every 20th pixel.
int32_t reference_edge_line(const uint8_t* image);
// 180 minus that line.
int32_t reference_position(const uint8_t* image);

// The first index c (among the first count - 1) of the largest rise from
// pixel c to pixel c + 1.
uint32_t largest_rise(const uint8_t* line, size_t count);
// The frame's x offset from the rise found in a line that started at pixel
// 2a + 1 (a: the capabilities' shield start).
int32_t shield_x_offset(uint32_t a, uint32_t rise, uint32_t base_resolution, bool film);

}  // namespace engine
