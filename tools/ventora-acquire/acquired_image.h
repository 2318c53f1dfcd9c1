// One image as the host received it: rows top to bottom, unpadded, samples
// in the order TWAIN delivers them (red, green, blue for colour; 1-bit rows
// most significant bit first).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace acquire {

struct AcquiredImage {
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t bits_per_pixel = 0;  // 1, 8 or 24
    uint32_t x_dpi = 0;
    uint32_t y_dpi = 0;
    int pixel_type = 0;           // TWPT_*
    std::vector<uint8_t> pixels;

    uint32_t row_bytes() const { return (width * bits_per_pixel + 7) / 8; }
};

// Rows of a packed DIB (info header, colour table, rows) or of a BMP file;
// false with error set when the bytes are not a bitmap of 1, 8 or 24 bits
// whose rows all lie inside them.
bool image_from_dib(const uint8_t* dib, size_t size, AcquiredImage& image, std::string& error);
bool image_from_bmp_file(const std::vector<uint8_t>& file, AcquiredImage& image, std::string& error);

}  // namespace acquire
