#include "imaging/raw_preview.h"

#include <cstdio>
#include <memory>
#include <new>

#include "interfaces/status.h"
#include "platform/win/files.h"
#include "platform/win/little_endian.h"

namespace imaging {
namespace {

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using UniqueFile = std::unique_ptr<FILE, FileCloser>;

void put_u32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Larger previews than this are not made by any scan; the bound keeps the
// size arithmetic far from overflow.
constexpr int64_t kMaxPreviewBytes = int64_t{1} << 31;

}  // namespace

RawImageHeader parse_raw_header(const uint8_t* b) {
    RawImageHeader h{};
    h.width = static_cast<int32_t>(platform::le_u32(b + 0));
    h.height = static_cast<int32_t>(platform::le_u32(b + 4));
    h.resolution = static_cast<uint16_t>(b[8] | b[9] << 8);
    h.bits_per_pixel = b[10];
    h.samples = b[11];
    h.bits_per_sample = b[12];
    h.film_flag = b[13];
    h.reserved = static_cast<uint16_t>(b[14] | b[15] << 8);
    return h;
}

void write_raw_header(const RawImageHeader& h, uint8_t* b) {
    put_u32(b + 0, static_cast<uint32_t>(h.width));   // width
    put_u32(b + 4, static_cast<uint32_t>(h.height));  // height
    b[8] = static_cast<uint8_t>(h.resolution);        // resolution
    b[9] = static_cast<uint8_t>(h.resolution >> 8);
    b[10] = h.bits_per_pixel;                          // bits per pixel
    b[11] = h.samples;                                 // samples per pixel
    b[12] = h.bits_per_sample;                         // bits per sample
    b[13] = h.film_flag;                               // film-conversion flag
    b[14] = static_cast<uint8_t>(h.reserved);          // reserved
    b[15] = static_cast<uint8_t>(h.reserved >> 8);
}

int32_t read_raw_preview(const char* path, RawPreview& preview, std::vector<uint8_t>& pixels) {
    if (!path)
        return status::kError;
    UniqueFile file(platform::fopen_path(path, "rb"));
    if (!file)
        return status::kError;
    uint8_t bytes[QV_RAW_HEADER_SIZE];
    if (std::fread(bytes, 1, sizeof bytes, file.get()) != sizeof bytes)
        return status::kError;
    const RawImageHeader header = parse_raw_header(bytes);
    if (header.width <= 0 || header.height <= 0)
        return status::kError;
    if (header.samples != 3 || header.bits_per_pixel != 24)
        return status::kError;
    const int64_t bytes_per_line = (static_cast<int64_t>(header.bits_per_pixel) * header.width + 7) / 8;
    if (bytes_per_line > kMaxPreviewBytes)
        return status::kError;
    // Both factors are below 2^31 here, so the product cannot overflow.
    const int64_t data_size = bytes_per_line * header.height;
    if (data_size > kMaxPreviewBytes)
        return status::kError;
    if (std::fseek(file.get(), 0, SEEK_END) != 0)
        return status::kError;
    const long file_size = std::ftell(file.get());
    if (file_size < 0 || file_size - QV_RAW_HEADER_SIZE != data_size)
        return status::kError;
    if (std::fseek(file.get(), QV_RAW_HEADER_SIZE, SEEK_SET) != 0)
        return status::kError;
    try {
        if (pixels.size() < static_cast<size_t>(data_size))
            pixels.assign(static_cast<size_t>(data_size), 0);
    } catch (const std::bad_alloc&) {
        pixels.clear();
        pixels.shrink_to_fit();
        return status::kNoMemory;
    }
    if (std::fread(pixels.data(), 1, static_cast<size_t>(data_size), file.get()) !=
        static_cast<size_t>(data_size))
        return status::kError;
    preview.header = header;
    preview.bytes_per_line = static_cast<int32_t>(bytes_per_line);
    preview.data_size = data_size;
    return status::kOk;
}

}  // namespace imaging
