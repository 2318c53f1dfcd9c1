// The eight orientations the output can take and what the rotation and
// flip dialog does with them: their command ids and places, where each
// moves a pixel of the Normal thumbnail, the square each thumbnail gets,
// the display resolution that fits a frame into it, and the packed 24-bit
// pictures the seven moved thumbnails are made from. Kept apart from the
// window so each rule can be checked on its own; dlg_flip.cpp draws them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/ui/gdi_wrappers.h"
#include "platform/win/types.h"

namespace orientation {

inline constexpr int kCount = 8;
inline constexpr int kNormal = 6871;

struct Orientation {
    int command;  // 6871..6878
    int cell;     // the hidden static that gives the thumbnail's place
    int label;    // the name under it
    int text;     // the name's text id
};

// By index: Normal, a quarter turn clockwise, half a turn, a quarter turn
// counter-clockwise, mirrored left to right, mirrored top to bottom, and
// the two mirror images about a diagonal.
const std::array<Orientation, kCount>& orientations();

// Index 1..7 gives its command; anything else Normal.
int command_of(int index);
// 6872..6878 give 1..7; every other id Normal's 0.
int index_of(int command);

// Where the pixel (x, y) of the Normal square of side `side` goes in the
// thumbnail of index, x to the right and y downwards.
POINT moved_pixel(int index, int x, int y, int side);

// The largest square at the rectangle's top-left corner.
RECT square_at_top_left(const RECT& cell);

// The display resolution at which the whole frame (1/1200 inch) fits the
// cell: the smaller of the two axes' whole resolutions; 0 for an empty
// frame.
int fitting_dpi(int cell_width, int cell_height, const RECT& frame);

// A bottom-up 24-bit picture of width x height as the DIB functions take
// it: the 40-byte header, then rows of stride bytes, blue, green, red.
struct PackedPicture {
    static size_t stride(int width) { return (static_cast<size_t>(width) * 3 + 3) / 4 * 4; }
    static size_t bytes(int width, int height) {
        return sizeof(BITMAPINFOHEADER) + stride(width) * static_cast<size_t>(height);
    }
    // Writes the header for width x height into the block's start.
    static void write_header(uint8_t* block, int width, int height);
    // Reads every pixel of the context's width x height, bottom row first,
    // into the rows after the header.
    static void read_pixels(platform::CDC& dc, uint8_t* block, int width, int height);
};

// Moves every pixel of the square picture from into to by index's rule;
// both hold a header of side x side written by write_header.
void move_pixels(const uint8_t* from, uint8_t* to, int side, int index);

}  // namespace orientation
