// The directory of an uncompressed little-endian single-image TIFF, read
// from any byte source with every count and offset bounded by its size.
// Pure code, so the parser can be driven from memory; tiff_header.h reads
// files with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tiff {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual uint64_t size() const = 0;
    // Exactly n bytes at offset, or false.
    virtual bool read(uint64_t offset, void* out, size_t n) const = 0;
};

class MemorySource final : public ByteSource {
public:
    MemorySource(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint64_t size() const override { return m_size; }
    bool read(uint64_t offset, void* out, size_t n) const override;

private:
    const uint8_t* m_data;
    size_t m_size;
};

enum class ParseStatus {
    kOk,
    kTruncatedHeader,       // fewer than 8 bytes
    kNotLittleEndian,       // no "II" mark
    kNotVersion42,
    kDirectoryOutsideFile,  // the directory or its entries run past the end
    kValueOutsideFile,      // a value stored elsewhere lies past the end
    kCompressed,            // compression other than 1 (none)
    kSecondDirectory,       // more than one image
    kMissingFields,         // no size, strips or offsets
    kRowSizeOverflow,       // samples x width x bits does not fit 32 bits
    kStripCountTooLarge,    // more than 65535 strips
    kZeroRowsPerStrip,      // several strips but no rows in each
    kStripsDoNotCoverImage, // fewer strips than the rows need
    kStripOutsideFile,      // a strip's rows lie past the end
};

struct Layout {
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t samples_per_pixel = 0;
    uint16_t bits_per_sample = 0;
    uint32_t bytes_per_row = 0;
    uint32_t x_resolution = 0;  // dots per inch
    uint32_t y_resolution = 0;
    uint16_t entry_count = 0;
    uint16_t strip_count = 0;
    uint32_t rows_per_strip = 0;
    uint16_t resolution_unit = 0;
    std::vector<uint32_t> strip_offsets;
};

// Fills layout as far as it got; kOk means every row of the image lies
// inside the source, so rows 0..height-1 can be read at row_offset.
ParseStatus parse(const ByteSource& source, Layout* layout);

// The file offset of a row; row < height of a layout that parsed kOk.
uint64_t row_offset(const Layout& layout, uint32_t row);

}  // namespace tiff
