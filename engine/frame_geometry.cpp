// Frame arithmetic: snapping, kept lines, rotation.
#include "engine/frame_geometry.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace engine {

uint16_t snap_resolution(uint16_t requested, uint8_t optical, uint16_t count, const uint16_t* list) {
    const uint32_t maximum = uint32_t{optical} * 100;
    // An optical value of 12 gives a ceiling of 1200, so a request for 2400 returns 1200 without
    // looking at the list.
    if (requested > maximum)
        return static_cast<uint16_t>(maximum);
    if (count == 0)
        return requested < 25 ? 25 : requested;
    // The list runs downwards, so its last entry is the smallest and acts as the floor.
    if (requested < list[count - 1])
        return list[count - 1];
    // Looks for the gap the request falls in and returns its upper end: with 1200, 600, 300 a
    // request for 400 gives 600. A request equal to the last entry matches nothing here and is
    // returned unchanged below.
    for (uint16_t i = 0; i + 1 < count; ++i) {
        if (requested == list[i])
            return requested;
        if (requested < list[i] && requested > list[i + 1])
            return list[i];
    }
    return requested;
}

void BuildLineSkipPattern(uint8_t* flags, uint32_t length, uint32_t resolution, uint32_t base) {
    for (uint32_t i = 1; i <= length; ++i)
        flags[i] = 1;
    if (base <= resolution)
        return;
    const uint32_t dropped = base - resolution;
    for (uint32_t c = 1; c <= dropped; ++c) {
        // Spreads the dropped lines evenly. Base 600 and resolution 400 drop 200 lines, at
        // positions 3, 6, 9 and so on up to 600. The 64-bit product keeps base * c from
        // overflowing.
        const uint32_t position = static_cast<uint32_t>(uint64_t{base} * c / dropped);
        // Written before the length test, so one flag beyond length may be cleared; the highest
        // index is base, which the buffer must hold.
        flags[position] = 0;
        if (position >= length)
            break;
    }
}

uint32_t CountKeptLines(int32_t span, uint32_t resolution, uint32_t base, uint32_t optical, Axis) {
    if (span <= 0)
        return 0;
    const uint32_t b = static_cast<uint16_t>(base) >= static_cast<uint16_t>(resolution) ? base : optical;
    // Each full 1200 units yields exactly resolution lines, so only the remainder needs a pattern.
    // Span 3000 at resolution 400 and base 600: two whole inches give 800, the remaining 600 units
    // are 300 base lines of which 200 are kept, 1000 in all.
    const uint32_t whole = static_cast<uint32_t>(span) / 1200;
    const uint32_t length = static_cast<uint32_t>(uint64_t{static_cast<uint32_t>(span) % 1200} * b / 1200);
    std::vector<uint8_t> flags;
    try {
        flags.assign(size_t{b} + 2, 0);
    } catch (const std::bad_alloc&) {
        // ComputeLineGeometry reads a zero count as kNoMemory.
        return 0;
    }
    BuildLineSkipPattern(flags.data(), length, resolution, b);
    const uint32_t kept = static_cast<uint32_t>(std::count(flags.begin() + 1, flags.begin() + 1 + length, 1));
    return whole * resolution + kept;
}

FramePoint RotatePoint(FramePoint p, FramePoint c, int angle) {
    // pi taken as 22/7, as the scanner's frame geometry always has.
    const double a = angle * 0.01746031746031746;
    const double dx = static_cast<double>(p.x) - c.x;
    const double dy = static_cast<double>(p.y) - c.y;
    return {static_cast<int32_t>(dx * std::cos(a) - dy * std::sin(a) + c.x),
            static_cast<int32_t>(dx * std::sin(a) + dy * std::cos(a) + c.y)};
}

// Any corner can become the outermost one after turning, so all four are rotated and their
// extremes taken. The corners are copied before out is written, so in and out may be the same
// array.
void RotateFrameRect(const int32_t in[4], int angle, int32_t out[4]) {
    const FramePoint centre{in[0] + (in[2] - in[0]) / 2, in[1] + (in[3] - in[1]) / 2};
    const FramePoint corners[4] = {{in[0], in[1]}, {in[2], in[1]}, {in[0], in[3]}, {in[2], in[3]}};
    FramePoint p = RotatePoint(corners[0], centre, angle);
    out[0] = out[2] = p.x;
    out[1] = out[3] = p.y;
    for (int i = 1; i < 4; ++i) {
        p = RotatePoint(corners[i], centre, angle);
        out[0] = std::min(out[0], p.x);
        out[1] = std::min(out[1], p.y);
        out[2] = std::max(out[2], p.x);
        out[3] = std::max(out[3], p.y);
    }
}

}  // namespace engine
