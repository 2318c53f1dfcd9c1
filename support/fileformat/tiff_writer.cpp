#include "support/fileformat/tiff_writer.h"

#include <cstdio>
#include <cstring>

#include "platform/win/clock.h"
#include "support/fileformat/byte_writer.h"
#include "support/fileformat/file_io.h"
#include "support/fileformat/space_reserve.h"

namespace fileformat {
namespace {

enum Type : uint16_t { kByte = 1, kAscii = 2, kShort = 3, kLong = 4, kRational = 5 };

constexpr uint16_t kTagBlockTags[kTagSlots] = {37458, 37459, 37460, 37461};
constexpr size_t kTextField = 48;
constexpr size_t kSoftwareField = 15;
constexpr size_t kDateTimeField = 20;

struct Entry {
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    std::vector<uint8_t> value;  // count × type size bytes, little-endian
    uint32_t offset = 0;         // in the value area when value is longer than 4 bytes
};

std::vector<uint8_t> shorts(std::initializer_list<uint32_t> values) {
    ByteWriter w;
    for (uint32_t v : values)
        w.u16le(v);
    return w.vector();
}

std::vector<uint8_t> one_long(uint32_t v) {
    ByteWriter w;
    w.u32le(v);
    return w.vector();
}

std::vector<uint8_t> rational(uint32_t numerator) {
    ByteWriter w;
    w.u32le(numerator);
    w.u32le(1);
    return w.vector();
}

uint16_t photometric(uint16_t color_mode) {
    switch (color_mode) {
    case FILEFORMAT_PALETTE:
        return 3;  // palette colour
    case FILEFORMAT_RGB:
        return 2;
    case FILEFORMAT_CMYK:
        return 5;  // separated
    case FILEFORMAT_LAB:
        return 8;  // CIE L*a*b*
    default:
        return 1;  // black is zero
    }
}

// Lab in: L, a, b with a and b centred on 128 (or 32768). TIFF's CIELab
// wants a and b signed. At 8 bits 128 is neutral, as colour matching makes
// it, so a and b become v - 128 modulo 256 and grey stays grey; the 16-bit
// samples make 65535 into 65534 and subtract 32767.
void lab8_to_signed(uint8_t* data, size_t bytes) {
    for (size_t i = 0; i + 2 < bytes; i += 3)
        for (size_t c = 1; c <= 2; ++c)
            data[i + c] = static_cast<uint8_t>(data[i + c] - 128);
}

void lab16_to_signed(uint8_t* data, size_t bytes) {
    for (size_t i = 0; i + 5 < bytes; i += 6)
        for (size_t c = 1; c <= 2; ++c) {
            uint8_t* p = data + i + 2 * c;
            uint16_t v = static_cast<uint16_t>(p[0] | (p[1] << 8));
            if (v == 65535)
                v = 65534;
            v = static_cast<uint16_t>(v - 32767);
            p[0] = static_cast<uint8_t>(v);
            p[1] = static_cast<uint8_t>(v >> 8);
        }
}

// CMYK arrives as 255 - ink (65535 - ink); TIFF readers take ink values.
// Either way the inversion flips every bit of every byte.
void invert_bytes(uint8_t* data, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i)
        data[i] = static_cast<uint8_t>(~data[i]);
}

TiffWriter::BandKernel band_kernel(PixelType type) {
    switch (type) {
    case PixelType::Lab24:
        return lab8_to_signed;
    case PixelType::Lab48:
        return lab16_to_signed;
    case PixelType::Cmyk32:
    case PixelType::Cmyk64:
        return invert_bytes;
    default:
        return nullptr;
    }
}

void format_date_time(char out[kDateTimeField]) {
    platform::SYSTEMTIME now{};
    platform::GetLocalTime(&now);
    char text[32];
    std::snprintf(text, sizeof text, "%04u:%02u:%02u %02u:%02u:%02u", now.wYear % 10000u,
                  now.wMonth % 100u, now.wDay % 100u, now.wHour % 100u, now.wMinute % 100u,
                  now.wSecond % 100u);
    std::memcpy(out, text, kDateTimeField - 1);
    out[kDateTimeField - 1] = 0;
}

}  // namespace

std::vector<uint8_t> build_tiff_header(const ImageSpec& spec, const TiffExtras& extras,
                                       const char date_time[20]) {
    const PixelType type = spec.pixel_type();
    // The separation program reads its hand-off file exactly as it always
    // came; every other CMYK file is a standard ink-value separation.
    const bool handoff = type == PixelType::CmykHandoff;
    const uint32_t samples = spec.samples();
    const uint32_t sample_max = (1u << spec.bits_per_sample) - 1;

    std::vector<Entry> entries;
    auto add = [&entries](uint16_t tag, uint16_t type_code, uint32_t count,
                          std::vector<uint8_t> value) {
        entries.push_back(Entry{tag, type_code, count, std::move(value), 0});
    };

    ByteWriter bits;
    for (uint32_t s = 0; s < samples; ++s)
        bits.u16le(spec.bits_per_sample);

    std::vector<uint8_t> text(extras.description.begin(),
                              extras.description.begin() + kTextField);
    if (!handoff)
        text[kTextField - 1] = 0;  // a long text is cut so the field stays terminated

    std::vector<uint8_t> software(kSoftwareField, 0);
    std::memcpy(software.data(), "NELO Ventora", 12);

    add(254, kLong, 1, one_long(0));                          // NewSubfileType
    add(256, kLong, 1, one_long(spec.width));                 // ImageWidth
    add(257, kLong, 1, one_long(spec.height));                // ImageLength
    add(258, kShort, samples, bits.vector());                 // BitsPerSample
    add(259, kShort, 1, shorts({1}));                         // Compression: none
    add(262, kShort, 1, shorts({photometric(spec.color_mode)}));  // PhotometricInterpretation
    add(270, kAscii, kTextField, text);                       // ImageDescription
    add(272, kAscii, kTextField, text);                       // Model
    add(273, kLong, 1, one_long(0));                          // StripOffsets, set below
    add(277, kShort, 1, shorts({samples}));                   // SamplesPerPixel
    add(278, kLong, 1, one_long(spec.height));                // RowsPerStrip
    add(279, kLong, 1, one_long(static_cast<uint32_t>(spec.image_bytes())));  // StripByteCounts
    add(282, kRational, 1, rational(spec.x_dpi));             // XResolution
    add(283, kRational, 1, rational(spec.y_dpi));             // YResolution
    add(284, kShort, 1, shorts({1}));                         // PlanarConfiguration: chunky
    add(296, kShort, 1, shorts({2}));                         // ResolutionUnit: inch
    add(305, kAscii, kSoftwareField, software);               // Software
    add(306, kAscii, kDateTimeField,
        std::vector<uint8_t>(date_time, date_time + kDateTimeField));  // DateTime
    add(317, kShort, 1, shorts({1}));                         // Predictor: none
    if (type == PixelType::Palette8) {
        // Readers index a table of 2^bits entries, so it is always full.
        const size_t count = size_t{1} << spec.bits_per_sample;
        const std::vector<PaletteEntry> palette = spec.palette_of_size(count);
        ByteWriter map;
        for (const PaletteEntry& e : palette)
            map.u16le(e.red * 256u);
        for (const PaletteEntry& e : palette)
            map.u16le(e.green * 256u);
        for (const PaletteEntry& e : palette)
            map.u16le(e.blue * 256u);
        add(320, kShort, static_cast<uint32_t>(3 * count), map.vector());  // ColorMap
    }
    if (spec.color_mode == FILEFORMAT_CMYK) {
        ByteWriter range;
        if (handoff) {
            for (uint32_t s = 0; s < samples; ++s) {
                range.u16le(sample_max);
                range.u16le(0);
            }
        } else {
            range.u16le(0);           // no dot
            range.u16le(sample_max);  // full dot
        }
        add(336, kShort, static_cast<uint32_t>(range.size() / 2), range.vector());  // DotRange
    }
    for (int slot = 0; slot < kTagSlots; ++slot) {
        const std::vector<uint8_t>& block = extras.tag_blocks[slot];
        if (block.empty())
            add(kTagBlockTags[slot], kByte, 2, {0, 0});
        else
            add(kTagBlockTags[slot], kByte, static_cast<uint32_t>(block.size()), block);
    }

    // Values longer than four bytes, in this order, one after another.
    const uint16_t value_order[] = {258, 282, 283, 305, 306, 320, 336, 270, 272,
                                    37458, 37459, 37460, 37461};
    uint32_t offset = static_cast<uint32_t>(14 + 12 * entries.size());
    std::vector<Entry*> area;
    for (uint16_t tag : value_order)
        for (Entry& e : entries)
            if (e.tag == tag && e.value.size() > 4) {
                e.offset = offset;
                offset += static_cast<uint32_t>(e.value.size());
                area.push_back(&e);
            }
    for (Entry& e : entries)
        if (e.tag == 273)
            e.value = one_long(offset);

    ByteWriter w;
    w.u8('I');
    w.u8('I');
    w.u16le(42);
    w.u32le(8);  // first directory
    w.u16le(static_cast<uint32_t>(entries.size()));
    for (const Entry& e : entries) {
        w.u16le(e.tag);
        w.u16le(e.type);
        w.u32le(e.count);
        if (e.value.size() > 4) {
            w.u32le(e.offset);
            continue;
        }
        w.bytes(e.value.data(), e.value.size());  // left-aligned
        w.zeros(4 - e.value.size());
    }
    w.u32le(0);  // no further directory
    for (const Entry* e : area)
        w.bytes(e->value.data(), e->value.size());
    return w.vector();
}

int32_t TiffWriter::begin(int fd, const ImageSpec& spec) {
    m_kernel = band_kernel(spec.pixel_type());
    char date_time[kDateTimeField];
    format_date_time(date_time);
    const std::vector<uint8_t> header = build_tiff_header(spec, tiff_extras::snapshot(), date_time);
    if (header.size() + spec.image_bytes() > 0xFFFFFFFFu)
        return status::kUnsupported;
    if (write_with_progress(fd, header.data(), header.size()) != header.size())
        return status::kCreateFailed;
    // A file short of space still begins; its bands then report the failure.
    static_cast<void>(reserve_image_space(fd, spec.image_bytes()));
    return status::kOk;
}

int32_t TiffWriter::write(int fd, Band& band) {
    if (m_kernel)
        m_kernel(band.data, band.bytes);
    return write_with_progress(fd, band.data, band.bytes) == band.bytes ? status::kOk
                                                                      : status::kWriteFailed;
}

}  // namespace fileformat
