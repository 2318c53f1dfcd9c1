// Fuzzes the bitmap reader in both its forms, a bitmap file and a packed
// DIB: any bytes must parse without a fault, and a layout that parses must
// place its colour table and every row inside the input, where the bitmap
// maker reads them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "source/twain/files/dib_reader.h"

namespace {

void check(const std::vector<uint8_t>& bytes, const dib::Layout& layout) {
    if (layout.width <= 0 || layout.rows == 0 || layout.stride == 0 ||
        layout.stride != dib::stride_of(layout.width, layout.bit_count) ||
        layout.colours.size() > 256)
        std::abort();
    if (layout.bits_offset > bytes.size() ||
        layout.rows > (bytes.size() - layout.bits_offset) / layout.stride)
        std::abort();
    // Touch the first and last byte of every row: a bound that was wrong
    // reads past the exact-size copy, which the address sanitizer reports.
    unsigned sum = 0;
    for (uint64_t r = 0; r < layout.rows; ++r) {
        const uint64_t start = layout.bits_offset + r * layout.stride;
        sum += bytes[start] + bytes[start + layout.stride - 1];
    }
    if (sum == 0xFFFFFFFFu)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size copy, so reading a byte past the end trips ASan.
    const std::vector<uint8_t> bytes(data, data + size);
    dib::Layout layout;
    if (dib::parse_file(bytes.data(), bytes.size(), &layout) == dib::ParseStatus::kOk)
        check(bytes, layout);
    if (dib::parse_packed(bytes.data(), bytes.size(), &layout) == dib::ParseStatus::kOk)
        check(bytes, layout);
    return 0;
}
