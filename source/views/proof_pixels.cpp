/*
 * Reads an image buffer's lines into one block and, where the colour mode takes fewer bits than
 * RGB gives, recomputes each pixel into a smaller block. Other combinations pass the lines on as
 * read, so the record's depth and line length describe the bytes really handed over.
 */
#include "source/views/proof_pixels.h"

#include <new>

#include "interfaces/file_format.h"
#include "source/jobs/buffer_file.h"
#include "source/jobs/image_buffer.h"

namespace proof_save {

namespace {

// Rounds to the nearest of steps + 1 levels: 128 with 7 steps gives (896 + 127) / 255 = 4. 255
// gives exactly steps, so a level stays inside its bit field.
uint8_t level(uint8_t value, int steps) { return static_cast<uint8_t>((value * steps + 127) / 255); }

bool read_lines(const CImageBuffer& image, std::vector<uint8_t>* bytes) {
    const size_t per_line = static_cast<size_t>(image.GetBytesPerLine());
    bytes->resize(per_line * static_cast<size_t>(image.GetLines()));
    for (int y = 0; y < image.GetLines(); ++y) {
        if (!image.ReadLine(y, bytes->data() + per_line * static_cast<size_t>(y), static_cast<int>(per_line)))
            return false;
    }
    return true;
}

}  // namespace

// Red takes the top three bits, green the next three, blue the low two: 255, 128, 0 gives 224 + 16
// + 0 = 240.
uint8_t index_332(uint8_t red, uint8_t green, uint8_t blue) {
    return static_cast<uint8_t>((level(red, 7) << 5) | (level(green, 7) << 2) | level(blue, 3));
}

// The handler covers the whole body, so a failed allocation in any of the vectors returns false
// instead of throwing.
bool pixels_for_mode(const CImageBuffer& image, int color_mode, RecordPixels* out) try {
    *out = RecordPixels{};
    out->width = static_cast<uint32_t>(image.GetPixelWidth());
    out->lines = static_cast<uint32_t>(image.GetLines());
    std::vector<uint8_t> source;
    if (!read_lines(image, &source))
        return false;
    const bool rgb = image.GetPixelType() == buffer_file::kRgb;
    const bool reduce = rgb && (color_mode == FILEFORMAT_GREY || color_mode == FILEFORMAT_PALETTE ||
                                color_mode == FILEFORMAT_LINE_ART);
    if (!reduce) {
        out->bytes_per_line = static_cast<uint32_t>(image.GetBytesPerLine());
        if (image.GetPixelType() == buffer_file::kGrey)
            out->bits_per_pixel = 8;
        out->bytes = std::move(source);
        return true;
    }
    const size_t in_line = static_cast<size_t>(image.GetBytesPerLine());
    const bool line_art = color_mode == FILEFORMAT_LINE_ART;
    out->bits_per_pixel = line_art ? 1 : 8;
    out->bits_per_sample = line_art ? 1 : 8;
    // Whole bytes a line, as the writer counts them.
    out->bytes_per_line = line_art ? (out->width + 7) / 8 : out->width;
    // Line art only sets bits, so the block must start at zero; a width of 10 takes 2 bytes, the
    // last 6 bits staying 0.
    out->bytes.assign(static_cast<size_t>(out->bytes_per_line) * out->lines, 0);
    for (uint32_t y = 0; y < out->lines; ++y) {
        const uint8_t* in = source.data() + in_line * y;
        uint8_t* line = out->bytes.data() + static_cast<size_t>(out->bytes_per_line) * y;
        for (uint32_t x = 0; x < out->width; ++x) {
            const uint8_t r = in[x * 3], g = in[x * 3 + 1], b = in[x * 3 + 2];
            if (color_mode == FILEFORMAT_PALETTE)
                line[x] = index_332(r, g, b);
            else if (!line_art)
                line[x] = g;
            else if (g >= 128)  // entry 1 of the black-and-white palette is white
                line[x / 8] = static_cast<uint8_t>(line[x / 8] | (0x80 >> (x % 8)));
        }
    }
    return true;
} catch (const std::bad_alloc&) {
    return false;
}

}  // namespace proof_save
