#include "source/twain/files/tiff_directory.h"

#include <algorithm>
#include <cstring>

#include "platform/win/little_endian.h"

namespace tiff {

namespace {

constexpr uint16_t kTagImageWidth = 256;
constexpr uint16_t kTagImageLength = 257;
constexpr uint16_t kTagBitsPerSample = 258;
constexpr uint16_t kTagCompression = 259;
constexpr uint16_t kTagStripOffsets = 273;
constexpr uint16_t kTagSamplesPerPixel = 277;
constexpr uint16_t kTagRowsPerStrip = 278;
constexpr uint16_t kTagXResolution = 282;
constexpr uint16_t kTagYResolution = 283;
constexpr uint16_t kTagResolutionUnit = 296;

constexpr uint16_t kTypeShort = 3;
constexpr uint16_t kResolutionCentimetre = 3;
constexpr size_t kEntryBytes = 12;

using platform::le_u16;
using platform::le_u32;

struct Entry {
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    uint8_t value[4];

    // The first value held in the entry itself: a SHORT fills the low half
    // of the field, whatever the padding after it holds.
    uint32_t inline_value() const { return type == kTypeShort ? le_u16(value) : le_u32(value); }
    uint32_t offset() const { return le_u32(value); }
};

bool read_u16(const ByteSource& source, uint64_t offset, uint16_t* out) {
    uint8_t b[2];
    if (!source.read(offset, b, sizeof b))
        return false;
    *out = le_u16(b);
    return true;
}

bool read_u32(const ByteSource& source, uint64_t offset, uint32_t* out) {
    uint8_t b[4];
    if (!source.read(offset, b, sizeof b))
        return false;
    *out = le_u32(b);
    return true;
}

// A rational in dots per unit: the numerator when the denominator is 1,
// else the truncated quotient; 0 (unknown) for a zero denominator.
bool read_resolution(const ByteSource& source, const Entry& entry, uint32_t* out) {
    uint32_t numerator = 0;
    uint32_t denominator = 0;
    if (!read_u32(source, entry.offset(), &numerator) ||
        !read_u32(source, static_cast<uint64_t>(entry.offset()) + 4, &denominator))
        return false;
    *out = denominator == 0 ? 0 : (denominator == 1 ? numerator : numerator / denominator);
    return true;
}

ParseStatus read_strip_offsets(const ByteSource& source, const Entry& entry, Layout* layout) {
    if (entry.count > 0xFFFF)
        return ParseStatus::kStripCountTooLarge;
    layout->strip_count = static_cast<uint16_t>(entry.count);
    layout->strip_offsets.clear();
    if (entry.count == 0)
        return ParseStatus::kOk;
    const size_t width = entry.type == kTypeShort ? 2 : 4;
    const uint64_t bytes = static_cast<uint64_t>(entry.count) * width;
    // Values that fit the entry's four bytes are stored there.
    std::vector<uint8_t> raw(static_cast<size_t>(bytes));
    if (bytes <= 4) {
        std::memcpy(raw.data(), entry.value, static_cast<size_t>(bytes));
    } else if (bytes > source.size() || !source.read(entry.offset(), raw.data(), raw.size())) {
        return ParseStatus::kValueOutsideFile;
    }
    layout->strip_offsets.resize(entry.count);
    for (uint32_t i = 0; i < entry.count; ++i)
        layout->strip_offsets[i] = width == 2 ? le_u16(&raw[i * 2]) : le_u32(&raw[i * 4]);
    return ParseStatus::kOk;
}

ParseStatus read_entry(const ByteSource& source, const Entry& entry, Layout* layout) {
    switch (entry.tag) {
    case kTagImageWidth:
        layout->width = entry.inline_value();
        return ParseStatus::kOk;
    case kTagImageLength:
        layout->height = entry.inline_value();
        return ParseStatus::kOk;
    case kTagBitsPerSample:
        if (static_cast<uint64_t>(entry.count) * 2 > 4) {
            if (!read_u16(source, entry.offset(), &layout->bits_per_sample))
                return ParseStatus::kValueOutsideFile;
        } else {
            layout->bits_per_sample = le_u16(entry.value);
        }
        return ParseStatus::kOk;
    case kTagCompression:
        // Only plain samples can be read row by row.
        return entry.inline_value() == 1 ? ParseStatus::kOk : ParseStatus::kCompressed;
    case kTagStripOffsets:
        return read_strip_offsets(source, entry, layout);
    case kTagSamplesPerPixel:
        layout->samples_per_pixel = le_u16(entry.value);
        return ParseStatus::kOk;
    case kTagRowsPerStrip:
        layout->rows_per_strip = entry.inline_value();
        return ParseStatus::kOk;
    case kTagXResolution:
        return read_resolution(source, entry, &layout->x_resolution) ? ParseStatus::kOk
                                                                     : ParseStatus::kValueOutsideFile;
    case kTagYResolution:
        return read_resolution(source, entry, &layout->y_resolution) ? ParseStatus::kOk
                                                                     : ParseStatus::kValueOutsideFile;
    case kTagResolutionUnit:
        layout->resolution_unit = le_u16(entry.value);
        return ParseStatus::kOk;
    default:
        return ParseStatus::kOk;
    }
}

// Every row must lie inside the source, and every row index must find its
// strip: the row reads index the offsets by row / rows_per_strip.
ParseStatus check_strips(const ByteSource& source, const Layout& layout) {
    const uint64_t row_bytes = layout.bytes_per_row;
    if (layout.strip_count == 1) {
        const uint64_t end = layout.strip_offsets[0] + row_bytes * layout.height;
        return end <= source.size() ? ParseStatus::kOk : ParseStatus::kStripOutsideFile;
    }
    if (layout.rows_per_strip == 0)
        return ParseStatus::kZeroRowsPerStrip;
    const uint64_t strips_needed =
        (static_cast<uint64_t>(layout.height) + layout.rows_per_strip - 1) / layout.rows_per_strip;
    if (strips_needed > layout.strip_count)
        return ParseStatus::kStripsDoNotCoverImage;
    for (uint64_t s = 0; s < strips_needed; ++s) {
        const uint64_t first_row = s * layout.rows_per_strip;
        const uint64_t rows = std::min<uint64_t>(layout.rows_per_strip, layout.height - first_row);
        if (layout.strip_offsets[s] + rows * row_bytes > source.size())
            return ParseStatus::kStripOutsideFile;
    }
    return ParseStatus::kOk;
}

}  // namespace

bool MemorySource::read(uint64_t offset, void* out, size_t n) const {
    if (offset > m_size || n > m_size - offset)
        return false;
    std::memcpy(out, m_data + offset, n);
    return true;
}

ParseStatus parse(const ByteSource& source, Layout* layout) {
    *layout = Layout{};
    uint8_t header[8];
    if (!source.read(0, header, sizeof header))
        return ParseStatus::kTruncatedHeader;
    if (le_u16(header) != 0x4949)
        return ParseStatus::kNotLittleEndian;
    if (le_u16(header + 2) != 42)
        return ParseStatus::kNotVersion42;
    const uint64_t directory = le_u32(header + 4);
    if (!read_u16(source, directory, &layout->entry_count))
        return ParseStatus::kDirectoryOutsideFile;
    const uint64_t entries_end = directory + 2 + kEntryBytes * layout->entry_count;
    if (entries_end + 4 > source.size())
        return ParseStatus::kDirectoryOutsideFile;

    for (uint16_t i = 0; i < layout->entry_count; ++i) {
        uint8_t raw[kEntryBytes];
        if (!source.read(directory + 2 + kEntryBytes * i, raw, sizeof raw))
            return ParseStatus::kDirectoryOutsideFile;
        Entry entry{le_u16(raw), le_u16(raw + 2), le_u32(raw + 4), {raw[8], raw[9], raw[10], raw[11]}};
        const ParseStatus status = read_entry(source, entry, layout);
        if (status != ParseStatus::kOk)
            return status;
    }
    uint32_t next_directory = 0;
    if (!read_u32(source, entries_end, &next_directory))
        return ParseStatus::kDirectoryOutsideFile;
    if (next_directory != 0)
        return ParseStatus::kSecondDirectory;

    if (layout->resolution_unit == kResolutionCentimetre) {
        layout->x_resolution = static_cast<uint32_t>(layout->x_resolution * 2.54);
        layout->y_resolution = static_cast<uint32_t>(layout->y_resolution * 2.54);
    }
    const uint64_t row_bits = static_cast<uint64_t>(layout->samples_per_pixel) * layout->width *
                              layout->bits_per_sample;
    // Rows are handed out as int-sized byte counts.
    if ((row_bits + 7) / 8 > 0x7FFFFFFFu)
        return ParseStatus::kRowSizeOverflow;
    layout->bytes_per_row = static_cast<uint32_t>((row_bits + 7) >> 3);
    if (layout->bytes_per_row == 0 || layout->height == 0 || layout->strip_count == 0 ||
        layout->strip_offsets.empty())
        return ParseStatus::kMissingFields;
    return check_strips(source, *layout);
}

uint64_t row_offset(const Layout& layout, uint32_t row) {
    const uint64_t row_bytes = layout.bytes_per_row;
    if (layout.strip_count == 1)
        return layout.strip_offsets[0] + row * row_bytes;
    return layout.strip_offsets[row / layout.rows_per_strip] +
           static_cast<uint64_t>(row % layout.rows_per_strip) * row_bytes;
}

}  // namespace tiff
