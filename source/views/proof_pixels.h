// The proof's pixels as the image-file writer takes them for the job's
// colour mode. The processed proof is RGB (or grey from the separation
// kit), but the writer reads grey and palette images at 8 bits a pixel and
// line art at 1: an RGB proof saved as such is reduced here, grey and line
// art from its green channel as the screen shows them, 256 colours to the
// 3-3-2 palette the record carries.
#pragma once

#include <cstdint>
#include <vector>

class CImageBuffer;

namespace proof_save {

struct RecordPixels {
    std::vector<uint8_t> bytes;  // lines top first, bytes_per_line each
    uint32_t width = 0;
    uint32_t lines = 0;
    uint32_t bytes_per_line = 0;
    uint16_t bits_per_pixel = 24;
    uint16_t bits_per_sample = 8;
};

// False when the image's lines cannot be read or a block cannot be had.
bool pixels_for_mode(const CImageBuffer& image, int color_mode, RecordPixels* out);

// The 3-3-2 palette's entry nearest an RGB colour.
uint8_t index_332(uint8_t red, uint8_t green, uint8_t blue);

}  // namespace proof_save
