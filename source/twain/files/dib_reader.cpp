#include "source/twain/files/dib_reader.h"

#include "platform/win/little_endian.h"

namespace dib {

namespace {

constexpr uint32_t kInfoHeaderBytes = 40;
constexpr size_t kFileHeaderBytes = 14;
constexpr uint16_t kFileMark = 0x4D42;  // "BM"
constexpr uint32_t kCompressionNone = 0;

using platform::le_u16;
using platform::le_u32;

int32_t i32_at(const uint8_t* p) { return static_cast<int32_t>(le_u32(p)); }

bool supported_bit_count(uint16_t bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32;
}

// Reads the info header at start and the colour table after it; *table_end
// gets the offset just past the table. The rows are checked by the caller,
// which knows where they start.
ParseStatus parse_info(const uint8_t* data, size_t size, size_t start, Layout* out,
                       uint64_t* table_end) {
    if (size - start < 4)
        return ParseStatus::kTruncatedHeader;
    const uint8_t* h = data + start;
    const uint32_t header_bytes = le_u32(h);  // biSize
    if (header_bytes < kInfoHeaderBytes)
        return ParseStatus::kUnsupportedHeader;
    if (header_bytes > size - start)
        return ParseStatus::kTruncatedHeader;
    out->width = i32_at(h + 4);               // biWidth
    out->height = i32_at(h + 8);              // biHeight
    const uint16_t planes = le_u16(h + 12);   // biPlanes
    out->bit_count = le_u16(h + 14);          // biBitCount
    const uint32_t compression = le_u32(h + 16);  // biCompression
    out->x_pels_per_meter = le_u32(h + 24);   // biXPelsPerMeter
    out->y_pels_per_meter = le_u32(h + 28);   // biYPelsPerMeter
    const uint32_t colours_used = le_u32(h + 32);  // biClrUsed
    if (out->width <= 0)
        return ParseStatus::kBadWidth;
    if (out->height == 0 || out->height == INT32_MIN)
        return ParseStatus::kBadHeight;
    if (planes != 1)
        return ParseStatus::kBadPlanes;
    if (!supported_bit_count(out->bit_count))
        return ParseStatus::kUnsupportedBitCount;
    if (compression != kCompressionNone)
        return ParseStatus::kCompressed;
    out->rows = static_cast<uint32_t>(out->height < 0 ? -out->height : out->height);
    out->stride = stride_of(out->width, out->bit_count);

    // A palette image holds a table of the colours it uses (all of them when
    // it gives 0); a true-colour image may carry an optional table, which
    // still stands between the header and the rows.
    uint64_t entries = colours_used;
    if (out->bit_count <= 8) {
        const uint32_t indexable = uint32_t{1} << out->bit_count;
        if (colours_used > indexable)
            return ParseStatus::kColourTableTooLarge;
        if (colours_used == 0)
            entries = indexable;
    }
    const uint64_t table_start = start + uint64_t{header_bytes};
    if (entries > (size - table_start) / 4)
        return ParseStatus::kColourTableOutsideFile;
    if (out->bit_count <= 8) {
        out->colours.resize(static_cast<size_t>(entries));
        const uint8_t* q = data + table_start;
        for (auto& c : out->colours) {
            c = Colour{q[0], q[1], q[2], q[3]};  // blue, green, red, reserved
            q += 4;
        }
    }
    *table_end = table_start + 4 * entries;
    return ParseStatus::kOk;
}

ParseStatus check_rows(size_t size, Layout* out, const Bounds& bounds) {
    // bits_offset <= size holds here, so the subtraction cannot wrap, and
    // dividing keeps rows x stride from overflowing.
    const uint64_t remaining = size - out->bits_offset;
    if (out->stride > remaining || out->rows > remaining / out->stride)
        return ParseStatus::kPixelsOutsideFile;
    if (out->width > bounds.max_side || out->rows > static_cast<uint32_t>(bounds.max_side) ||
        uint64_t{static_cast<uint32_t>(out->width)} * out->rows > bounds.max_pixels)
        return ParseStatus::kImageTooLarge;
    return ParseStatus::kOk;
}

}  // namespace

uint64_t stride_of(int32_t width, uint16_t bit_count) {
    const uint64_t bits = uint64_t{static_cast<uint32_t>(width)} * bit_count;
    return ((bits + 7) / 8 + 3) / 4 * 4;
}

ParseStatus parse_packed(const uint8_t* data, size_t size, Layout* layout, const Bounds& bounds) {
    *layout = Layout{};
    if (data == nullptr)
        return ParseStatus::kTruncatedHeader;
    uint64_t table_end = 0;
    const ParseStatus status = parse_info(data, size, 0, layout, &table_end);
    if (status != ParseStatus::kOk)
        return status;
    layout->bits_offset = table_end;
    return check_rows(size, layout, bounds);
}

ParseStatus parse_file(const uint8_t* data, size_t size, Layout* layout, const Bounds& bounds) {
    *layout = Layout{};
    if (data == nullptr || size < kFileHeaderBytes)
        return ParseStatus::kTruncatedHeader;
    if (le_u16(data) != kFileMark)                // bfType
        return ParseStatus::kNotABitmapFile;
    const uint32_t pixel_offset = le_u32(data + 10);  // bfOffBits
    uint64_t table_end = 0;
    const ParseStatus status = parse_info(data, size, kFileHeaderBytes, layout, &table_end);
    if (status != ParseStatus::kOk)
        return status;
    if (pixel_offset < table_end)
        return ParseStatus::kPixelOffsetInsideHeader;
    if (pixel_offset > size)
        return ParseStatus::kPixelsOutsideFile;
    layout->bits_offset = pixel_offset;
    return check_rows(size, layout, bounds);
}

}  // namespace dib
