// Bitmaps the source hands over (native DIBs and the file transfer's BMP)
// turned into top-down rows in TWAIN's sample order.
#include "tools/ventora-acquire/acquired_image.h"

#include <cstring>

#include "platform/twain/twain.h"
#include "platform/win/little_endian.h"

namespace acquire {
namespace {

using platform::le_u16;
using platform::le_u32;

constexpr uint32_t kInfoHeader = 40;
// Limits both sides in pixels, which also keeps the negation of a top-down height and the row
// sizes below from overflowing.
constexpr int32_t kMaxSide = 100000;

// pixels_at: where the rows start, counted from dib; 0 means right after
// the colour table.
bool rows_from(const uint8_t* dib, size_t size, size_t pixels_at, AcquiredImage& image, std::string& error) {
    // All fields read below lie within the first 40 bytes, so this check must come before them.
    // The image is not touched until every check has passed.
    if (size < kInfoHeader || le_u32(dib) < kInfoHeader) {
        error = "the bitmap header is missing or too short";
        return false;
    }
    const int32_t width = static_cast<int32_t>(le_u32(dib + 4));
    const int32_t height = static_cast<int32_t>(le_u32(dib + 8));
    const uint16_t bits = le_u16(dib + 14);
    const uint32_t compression = le_u32(dib + 16);
    uint32_t colours = le_u32(dib + 32);
    if (width <= 0 || width > kMaxSide || height == 0 || height > kMaxSide || height < -kMaxSide) {
        error = "the bitmap has an impossible size";
        return false;
    }
    if ((bits != 1 && bits != 8 && bits != 24) || compression != 0) {
        error = "the bitmap is not an uncompressed 1, 8 or 24-bit image";
        return false;
    }
    // A count of zero means a full table: 2 entries for 1 bit, 256 for 8 bits.
    if (colours == 0 && bits <= 8)
        colours = 1u << bits;
    if (colours > 256) {
        error = "the bitmap's colour table is too large";
        return false;
    }
    // The header may be longer than 40 bytes, so the colour table is found from the size it
    // states.
    const size_t header = le_u32(dib);
    const size_t table_end = header + static_cast<size_t>(colours) * 4;
    const size_t start = pixels_at != 0 ? pixels_at : table_end;
    const uint32_t rows = static_cast<uint32_t>(height < 0 ? -height : height);
    // Stored rows are padded to four bytes: 5 pixels of 24 bits take 15 bytes and are stored in
    // 16.
    const size_t stride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
    // start is compared with size before the subtraction, which would otherwise wrap round to a
    // huge unsigned value.
    if (table_end > size || start > size || stride * rows > size - start) {
        error = "the bitmap's rows run past its end";
        return false;
    }
    image.width = static_cast<uint32_t>(width);
    image.height = rows;
    image.bits_per_pixel = bits;
    // Turns pixels per metre into dots per inch, rounded to the nearest: 11811 * 254 + 5000 =
    // 3004994, which gives 300.
    image.x_dpi = (le_u32(dib + 24) * 254 + 5000) / 10000;
    image.y_dpi = (le_u32(dib + 28) * 254 + 5000) / 10000;
    image.pixel_type = bits == 24 ? TWPT_RGB : bits == 8 ? TWPT_GRAY : TWPT_BW;
    const uint32_t row_bytes = image.row_bytes();
    image.pixels.assign(static_cast<size_t>(row_bytes) * rows, 0);
    for (uint32_t y = 0; y < rows; ++y) {
        // A positive height means the bottom row is stored first, so with 3 rows output row 0
        // comes from stored row 2. A negative height means the rows are already top-down.
        const uint32_t stored = height < 0 ? y : rows - 1 - y;
        const uint8_t* in = dib + start + stride * stored;
        uint8_t* out = image.pixels.data() + static_cast<size_t>(row_bytes) * y;
        if (bits != 24) {
            std::memcpy(out, in, row_bytes);
            continue;
        }
        for (uint32_t x = 0; x < image.width; ++x) {
            // The bitmap stores blue, green, red; the output wants red first, so the outer two
            // bytes change places.
            out[3 * x] = in[3 * x + 2];
            out[3 * x + 1] = in[3 * x + 1];
            out[3 * x + 2] = in[3 * x];
        }
    }
    return true;
}

}  // namespace

bool image_from_dib(const uint8_t* dib, size_t size, AcquiredImage& image, std::string& error) {
    return rows_from(dib, size, 0, image, error);
}

bool image_from_bmp_file(const std::vector<uint8_t>& file, AcquiredImage& image, std::string& error) {
    if (file.size() < 14 + kInfoHeader || file[0] != 'B' || file[1] != 'M') {
        error = "the transferred file is not a BMP file";
        return false;
    }
    const size_t offset = le_u32(file.data() + 10);
    if (offset < 14 + kInfoHeader || offset > file.size()) {
        error = "the BMP file's pixel offset is outside it";
        return false;
    }
    // The file counts its offset from its own start, the rows from the DIB 14 bytes later. An
    // 8-bit file with a full table has 1078, which becomes 1064 = 40 + 256 * 4. The check above
    // keeps the result at 40 or more, so it cannot be taken for the 0 that means no offset.
    return rows_from(file.data() + 14, file.size() - 14, offset - 14, image, error);
}

}  // namespace acquire
