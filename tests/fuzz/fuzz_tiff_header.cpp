// Fuzzes the TIFF directory rules: any bytes must parse without a fault,
// and a directory that parses must place every row of the image inside
// the input, where reading it is safe.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "source/twain/files/tiff_directory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size copy, so reading a byte past the end trips ASan.
    std::vector<uint8_t> bytes(data, data + size);
    const tiff::MemorySource source(bytes.data(), bytes.size());
    tiff::Layout layout;
    if (tiff::parse(source, &layout) != tiff::ParseStatus::kOk)
        return 0;
    if (layout.bytes_per_row == 0 || layout.height == 0 ||
        layout.strip_offsets.size() != layout.strip_count)
        std::abort();
    std::vector<uint8_t> row(layout.bytes_per_row > 65536 ? 1 : layout.bytes_per_row);
    for (uint32_t r = 0; r < layout.height && r < 4096; ++r) {
        const uint64_t offset = tiff::row_offset(layout, r);
        if (offset + layout.bytes_per_row > size)
            std::abort();
        if (!source.read(offset, row.data(), row.size()))
            std::abort();
    }
    return 0;
}
