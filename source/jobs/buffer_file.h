// The 44-byte header of an image buffer and of the raw image file that
// keeps one on disk (the header, then every pixel line, top line first),
// with its little-endian codec and the checks that make a header safe to
// allocate and read by. The buffer itself is image_buffer.h.
#pragma once

#include <cstddef>
#include <cstdint>

struct BufferFileHeader {
    char signature[4];      // 0: "NELO", no terminating zero
    int32_t pixel_type;     // 4: 0 line art, 2 grey, 6 RGB
    int32_t reserved;       // 8: 0
    int32_t bits_per_sample;  // 12: 1, 8 or 16
    int32_t origin_unit;    // 16: dots per inch of the origin (1200)
    int32_t origin_x;       // 20: left edge on the scan bed
    int32_t origin_y;       // 24: top edge on the scan bed
    int32_t bytes_per_line; // 28
    int32_t lines;          // 32
    int32_t x_dpi;          // 36
    int32_t y_dpi;          // 40
};
static_assert(sizeof(BufferFileHeader) == 44, "BufferFileHeader is 44 bytes");

namespace buffer_file {

inline constexpr size_t kHeaderSize = 44;
inline constexpr char kSignature[4] = {'N', 'E', 'L', 'O'};
inline constexpr int32_t kLineArt = 0;
inline constexpr int32_t kGrey = 2;
inline constexpr int32_t kRgb = 6;

// A zero header with the signature in place.
BufferFileHeader empty_header();
bool has_signature(const BufferFileHeader& header);

void encode(const BufferFileHeader& header, uint8_t out[kHeaderSize]);
BufferFileHeader decode(const uint8_t in[kHeaderSize]);

// bytes per line × lines, false when either is negative or the product
// does not fit the memory this process can address.
bool pixel_bytes(const BufferFileHeader& header, uint64_t* bytes);

// Whether a file of file_size bytes that starts with these bytes is a raw
// image file that can be loaded: at least a header, the signature, sane
// line sizes, and exactly the header plus every line, nothing more or less.
bool parse(const uint8_t* data, size_t size, uint64_t file_size, BufferFileHeader* header);

}  // namespace buffer_file
