/*
 * One index, 0 to 7, ties the table, the command ids and the pixel rules together. A thumbnail's
 * pixels pass from a device context through read_pixels into a packed picture, and move_pixels
 * then builds a turned or mirrored copy, asking moved_pixel where each pixel goes. Both find the
 * rows from the sizes they are passed and never read the header, so those sizes must match the
 * ones given to write_header. square_at_top_left and fitting_dpi work out the room and the scale.
 */
#include "source/dialogs/orientation_cells.h"

#include <algorithm>
#include <cstring>

#include "source/twain/text/text_ids.h"

namespace orientation {

// Row i must carry command kNormal + i, because command_of and index_of calculate the id without
// looking here. The cell and label ids follow no such order.
const std::array<Orientation, kCount>& orientations() {
    static const std::array<Orientation, kCount> table{{
        {6871, 20364, 22295, text::kTextDlgNormalImage},
        {6872, 20365, 22296, text::kTextDlgRotate90CW},
        {6873, 20367, 22298, text::kTextDlgRotate180},
        {6874, 20363, 22294, text::kTextDlgRotate90CCW},
        {6875, 20361, 22292, text::kTextDlgFlipHorzontal},
        {6876, 20366, 22297, text::kTextDlgFlipVertical},
        {6877, 20362, 22293, text::kTextDlgFlipHorzRotate90CW},
        {6878, 20360, 22291, text::kTextDlgFlipHorzRotate90CCW},
    }};
    return table;
}

int command_of(int index) { return index >= 1 && index < kCount ? kNormal + index : kNormal; }

// 6874 gives 3, while 6880 gives 9, which is out of range and falls back to 0.
int index_of(int command) {
    const int index = command - kNormal;
    return index >= 1 && index < kCount ? index : 0;
}

// With side 4 and index 1, the top-left pixel (0, 0) goes to (3, 0), the top right, and (3, 0)
// goes on to (3, 3). Index 3 undoes index 1; each other rule undoes itself.
POINT moved_pixel(int index, int x, int y, int side) {
    const int last = side - 1;
    switch (index) {
    case 1: return POINT{last - y, x};
    case 2: return POINT{last - x, last - y};
    case 3: return POINT{y, last - x};
    case 4: return POINT{last - x, y};
    case 5: return POINT{x, last - y};
    case 6: return POINT{y, x};
    case 7: return POINT{last - y, last - x};
    default: return POINT{x, y};
    }
}

RECT square_at_top_left(const RECT& cell) {
    RECT square = cell;
    const LONG width = cell.right - cell.left;
    const LONG height = cell.bottom - cell.top;
    if (height < width)
        square.right = cell.left + height;
    else
        square.bottom = cell.top + width;
    return square;
}

int fitting_dpi(int cell_width, int cell_height, const RECT& frame) {
    // The products with 1200 are taken in 64 bits so that a large cell cannot overflow them. A
    // frame of 10200 by 13200 in a cell of 100 by 100 gives 11 across and 9 down, so 9 is
    // returned. A cell that is tiny beside its frame can also give 0.
    const int64_t frame_width = frame.right - frame.left;
    const int64_t frame_height = frame.bottom - frame.top;
    if (frame_width <= 0 || frame_height <= 0)
        return 0;
    // Whole dots per inch on each axis: cell / (frame / 1200), truncated.
    const int64_t across = static_cast<int64_t>(cell_width) * 1200 / frame_width;
    const int64_t down = static_cast<int64_t>(cell_height) * 1200 / frame_height;
    return static_cast<int>(std::min(across, down));
}

void PackedPicture::write_header(uint8_t* block, int width, int height) {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = width;
    header.biHeight = height;  // bottom-up
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    // Rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes 16.
    header.biSizeImage = static_cast<DWORD>(stride(width) * static_cast<size_t>(height));
    std::memcpy(block, &header, sizeof header);
}

void PackedPicture::read_pixels(platform::CDC& dc, uint8_t* block, int width, int height) {
    uint8_t* bits = block + sizeof(BITMAPINFOHEADER);
    const size_t row_bytes = stride(width);
    for (int row = 0; row < height; ++row) {
        // Row 0 of the picture is the bottom line of the context.
        uint8_t* out = bits + static_cast<size_t>(row) * row_bytes;
        const int y = height - 1 - row;
        for (int x = 0; x < width; ++x) {
            // A COLORREF has red in its low byte, the reverse of the order in the picture. The
            // padding after each row is left as it was.
            const COLORREF c = dc.GetPixel(x, y);
            out[x * 3] = static_cast<uint8_t>((c >> 16) & 0xFF);  // blue
            out[x * 3 + 1] = static_cast<uint8_t>((c >> 8) & 0xFF);
            out[x * 3 + 2] = static_cast<uint8_t>(c & 0xFF);  // red
        }
    }
}

// The two blocks must not be the same one, since a write could land on a pixel that has yet to be
// read. Each rule is one-to-one on the square, so every target pixel is written exactly once.
void move_pixels(const uint8_t* from, uint8_t* to, int side, int index) {
    const uint8_t* source = from + sizeof(BITMAPINFOHEADER);
    uint8_t* target = to + sizeof(BITMAPINFOHEADER);
    const size_t row_bytes = PackedPicture::stride(side);
    const int last = side - 1;
    // The rules count rows from the top, as the thumbnails are seen; the
    // pictures store them from the bottom.
    for (int y = 0; y < side; ++y) {
        const uint8_t* in = source + static_cast<size_t>(last - y) * row_bytes;
        for (int x = 0; x < side; ++x) {
            const POINT p = moved_pixel(index, x, y, side);
            // With side 4 and index 1, the top-left pixel is read from stored row 3 and lands in
            // stored row 3 at byte 9.
            uint8_t* out = target + static_cast<size_t>(last - p.y) * row_bytes + static_cast<size_t>(p.x) * 3;
            std::memcpy(out, in + static_cast<size_t>(x) * 3, 3);
        }
    }
}

}  // namespace orientation
