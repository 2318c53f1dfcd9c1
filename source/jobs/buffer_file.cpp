#include "source/jobs/buffer_file.h"

#include <cstring>
#include <limits>

#include "platform/win/little_endian.h"

namespace buffer_file {
namespace {

void put_i32(uint8_t* at, int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
    at[2] = static_cast<uint8_t>(v >> 16);
    at[3] = static_cast<uint8_t>(v >> 24);
}

int32_t get_i32(const uint8_t* at) { return static_cast<int32_t>(platform::le_u32(at)); }

}  // namespace

BufferFileHeader empty_header() {
    BufferFileHeader header{};
    std::memcpy(header.signature, kSignature, sizeof kSignature);
    return header;
}

bool has_signature(const BufferFileHeader& header) {
    return std::memcmp(header.signature, kSignature, sizeof kSignature) == 0;
}

void encode(const BufferFileHeader& header, uint8_t out[kHeaderSize]) {
    std::memcpy(out + 0, header.signature, 4);  // signature
    put_i32(out + 4, header.pixel_type);        // pixel type
    put_i32(out + 8, header.reserved);          // reserved
    put_i32(out + 12, header.bits_per_sample);  // bits per sample
    put_i32(out + 16, header.origin_unit);      // unit of the origin
    put_i32(out + 20, header.origin_x);         // origin x
    put_i32(out + 24, header.origin_y);         // origin y
    put_i32(out + 28, header.bytes_per_line);   // bytes per line
    put_i32(out + 32, header.lines);            // lines
    put_i32(out + 36, header.x_dpi);            // x resolution
    put_i32(out + 40, header.y_dpi);            // y resolution
}

BufferFileHeader decode(const uint8_t in[kHeaderSize]) {
    BufferFileHeader header{};
    std::memcpy(header.signature, in + 0, 4);
    header.pixel_type = get_i32(in + 4);
    header.reserved = get_i32(in + 8);
    header.bits_per_sample = get_i32(in + 12);
    header.origin_unit = get_i32(in + 16);
    header.origin_x = get_i32(in + 20);
    header.origin_y = get_i32(in + 24);
    header.bytes_per_line = get_i32(in + 28);
    header.lines = get_i32(in + 32);
    header.x_dpi = get_i32(in + 36);
    header.y_dpi = get_i32(in + 40);
    return header;
}

bool pixel_bytes(const BufferFileHeader& header, uint64_t* bytes) {
    if (header.bytes_per_line < 0 || header.lines < 0)
        return false;
    // Both factors are below 2³¹, so the product cannot wrap 64 bits; it
    // must still fit a size_t and a 32-bit block size as the memory layer
    // and the file calls count them.
    const uint64_t product = static_cast<uint64_t>(header.bytes_per_line) * static_cast<uint64_t>(header.lines);
    if (product > std::numeric_limits<uint32_t>::max() || product > std::numeric_limits<size_t>::max())
        return false;
    *bytes = product;
    return true;
}

bool parse(const uint8_t* data, size_t size, uint64_t file_size, BufferFileHeader* header) {
    if (file_size < kHeaderSize || size < kHeaderSize)
        return false;
    const BufferFileHeader candidate = decode(data);
    if (!has_signature(candidate))
        return false;
    uint64_t bytes = 0;
    if (!pixel_bytes(candidate, &bytes))
        return false;
    if (file_size - kHeaderSize != bytes)
        return false;
    *header = candidate;
    return true;
}

}  // namespace buffer_file
