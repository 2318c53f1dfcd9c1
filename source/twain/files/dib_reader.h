// The layout of a device-independent bitmap, read from bytes that came from
// outside (a bitmap resource or a .bmp file), with every size and offset
// bounded by the bytes at hand. Pure code, so it can be driven from memory;
// tdib.h turns a layout into a bitmap of the window layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dib {

enum class ParseStatus {
    kOk,
    kTruncatedHeader,         // fewer bytes than the headers need
    kNotABitmapFile,          // a file without the "BM" mark
    kUnsupportedHeader,       // an info header shorter than 40 bytes
    kBadWidth,                // width 0 or negative
    kBadHeight,               // height 0, or the most negative value
    kBadPlanes,               // planes other than 1
    kUnsupportedBitCount,     // not 1, 4, 8, 24 or 32 bits per pixel
    kCompressed,              // compression other than none
    kColourTableTooLarge,     // more colours than the bit count can index
    kColourTableOutsideFile,  // the colour table runs past the end
    kPixelOffsetInsideHeader, // the file's pixel offset points into the headers
    kPixelsOutsideFile,       // the rows run past the end
    kImageTooLarge,           // more pixels than a bitmap may hold
};

// Bitmaps are held as 32-bit pixels, so a small file of 1-bit rows could
// otherwise ask for gigabytes; these bound what a DIB may open into.
inline constexpr int32_t kMaxSide = 0x8000;
inline constexpr uint64_t kMaxPixels = uint64_t{1} << 26;

// What a layout may describe. A window's bitmap is held as 32-bit pixels;
// a transfer's image is handed over as it lies. The batch starts no image
// with a side beyond 30000 pixels, and even 32-bit rows of that size keep
// the image's byte count within the header's 32-bit field.
struct Bounds {
    int32_t max_side;
    uint64_t max_pixels;
};
inline constexpr int32_t kMaxTransferSide = 30000;
inline constexpr Bounds kWindowBounds{kMaxSide, kMaxPixels};
inline constexpr Bounds kTransferBounds{kMaxTransferSide, uint64_t{kMaxTransferSide} * kMaxTransferSide};

struct Colour {
    uint8_t blue, green, red, reserved;
};

struct Layout {
    int32_t width = 0;
    int32_t height = 0;       // negative for rows stored top row first
    uint16_t bit_count = 0;
    uint32_t x_pels_per_meter = 0;
    uint32_t y_pels_per_meter = 0;
    std::vector<Colour> colours;  // the colour table, as many entries as it holds
    uint64_t bits_offset = 0;     // where the first stored row starts
    uint64_t stride = 0;          // bytes per stored row, padded to 4
    uint32_t rows = 0;            // |height|
};

// A packed DIB, as a bitmap resource holds it: the info header, the colour
// table, then the rows. kOk means every row lies inside the bytes.
ParseStatus parse_packed(const uint8_t* data, size_t size, Layout* layout, const Bounds& bounds = kWindowBounds);

// A bitmap file: the 14-byte file header, then a packed DIB whose rows
// start where the file header says.
ParseStatus parse_file(const uint8_t* data, size_t size, Layout* layout, const Bounds& bounds = kWindowBounds);

// Row bytes of a DIB: ((width * bits + 7) / 8 + 3) / 4 * 4, without overflow.
uint64_t stride_of(int32_t width, uint16_t bit_count);

}  // namespace dib
