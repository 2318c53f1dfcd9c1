// Straight access to the pixels under a device context, for renderers that
// would otherwise fill a DIB only for SetDIBitsToDevice to copy it: a
// rectangle's rows when the DC maps unscaled onto a colour target and the
// whole rectangle lies inside one rectangle of its clip. See blit.cpp for
// the copying path these rows stand in for.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/ui/gdi.h"

namespace platform {

struct SurfaceRows {
    uint32_t* top_left = nullptr;  // pixels 0x00RRGGBB, the rectangle's first row
    size_t stride = 0;             // pixels from one row to the next
};

// False (rows untouched) when the rectangle is empty, clipped, mapped or
// on a monochrome target: the caller then draws through a DIB. The rows
// stay valid while the DC lives and its window keeps its size.
bool surface_rows(HDC dc, int x, int y, int width, int height, SurfaceRows* rows);

// The pixels that the DC's selected palette gives indices 0 .. count - 1,
// as a DIB_PAL_COLORS table of those indices shows them (0 past the
// palette's end).
void palette_pixels(HDC dc, uint32_t* pixels, int count);

}  // namespace platform
