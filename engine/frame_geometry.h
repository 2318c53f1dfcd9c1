// The arithmetic of frame set-up that needs no engine state: resolution
// snapping, the kept-line count of a scanner that reads at a base
// resolution and drops lines, and the rotation of a frame rectangle.
#pragma once

#include <cstdint>

namespace engine {

enum class Axis { Horizontal, Vertical };

// requested, limited to optical (hundreds of dpi) and moved up to the next
// listed resolution (the list largest first); one above the largest listed
// and not above the optical maximum stays.
uint16_t snap_resolution(uint16_t requested, uint8_t optical, uint16_t count, const uint16_t* list);

// Positions 1 to length of flags (base + 2 bytes) get 1 (kept) or 0.
void BuildLineSkipPattern(uint8_t* flags, uint32_t length, uint32_t resolution, uint32_t base);

// Lines (or pixels) of span (1/1200 inch) delivered at resolution.
uint32_t CountKeptLines(int32_t span, uint32_t resolution, uint32_t base, uint32_t optical, Axis axis);

struct FramePoint {
    int32_t x;
    int32_t y;
};
FramePoint RotatePoint(FramePoint p, FramePoint centre, int angle);
// in and out: left, top, right, bottom.
void RotateFrameRect(const int32_t in[4], int angle, int32_t out[4]);

}  // namespace engine
