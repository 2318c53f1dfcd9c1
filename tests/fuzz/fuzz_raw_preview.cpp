// Fuzzes the raw preview file reader: any file must be read or refused
// without a fault, and a file it reads must be exactly its header and the
// 24-bit rows that header names, with the header read back byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/raw_preview.h"
#include "interfaces/status.h"
#include "fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::run_folder().path() + "preview.raw";
    if (!fuzz::write_input(path, data, size))
        return 0;

    imaging::RawPreview preview;
    std::vector<uint8_t> pixels;
    if (imaging::read_raw_preview(path.c_str(), preview, pixels) != status::kOk)
        return 0;
    const RawImageHeader& h = preview.header;
    if (h.width <= 0 || h.height <= 0 || h.samples != 3 || h.bits_per_pixel != 24)
        std::abort();
    if (preview.bytes_per_line != int64_t{h.width} * 3 ||
        preview.data_size != static_cast<int64_t>(preview.bytes_per_line) * h.height ||
        size != QV_RAW_HEADER_SIZE + static_cast<size_t>(preview.data_size) ||
        pixels.size() < static_cast<size_t>(preview.data_size))
        std::abort();
    if (std::memcmp(pixels.data(), data + QV_RAW_HEADER_SIZE, static_cast<size_t>(preview.data_size)) != 0)
        std::abort();
    uint8_t again[QV_RAW_HEADER_SIZE];
    imaging::write_raw_header(h, again);
    if (std::memcmp(again, data, QV_RAW_HEADER_SIZE) != 0)
        std::abort();
    return 0;
}
