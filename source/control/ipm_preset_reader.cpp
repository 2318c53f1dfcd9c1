/*
 * Decodes a preset file from memory into plain values and builds the name such a file goes by. The
 * parser moves from header to curves to tail, with the first 16-bit value choosing between two
 * layouts that differ in header and tail size. Reader does the bounds checks for multi-byte
 * values, while parse itself makes sure that the curve points and the tail fit. The has_levels and
 * has_tail flags tell the caller how far the reading came.
 */
#include "source/control/ipm_preset_reader.h"

#include "source/jobs/job.h"

namespace ipm_preset {

namespace {

constexpr size_t kCurrentTail = 75;
constexpr size_t kOlderTail = 72;

// Reads big-endian values; every read is checked against the end, and a
// failed read leaves the position where it was.
class Reader {
public:
    // Keeps the pointer without owning the bytes, so they have to outlive the reader.
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    // Gives a signed value: the bytes FF 9C read as -100. The offset is compared with the size
    // first, since the subtraction would wrap around for an offset past the end.
    bool at(size_t offset, int* value) const {
        if (offset > m_size || 2 > m_size - offset)
            return false;
        *value = static_cast<int16_t>(m_data[offset] << 8 | m_data[offset + 1]);
        return true;
    }
    // Takes the sign off again for layout and counts: FF FF is 65535 here, so it fails an upper
    // limit instead of passing as -1.
    bool u16(size_t offset, int* value) const {
        int v = 0;
        if (!at(offset, &v))
            return false;
        *value = v & 0xFFFF;
        return true;
    }
    bool u32(size_t offset, uint32_t* value) const {
        if (offset > m_size || 4 > m_size - offset)
            return false;
        *value = static_cast<uint32_t>(m_data[offset]) << 24 | static_cast<uint32_t>(m_data[offset + 1]) << 16 |
                 static_cast<uint32_t>(m_data[offset + 2]) << 8 | m_data[offset + 3];
        return true;
    }
    // The one read without a check; parse compares the curve's length with the bytes left before
    // using it.
    uint8_t byte(size_t offset) const { return m_data[offset]; }
    size_t size() const { return m_size; }

private:
    const uint8_t* m_data;
    size_t m_size;
};

// The last value read ends at byte 57, inside the shorter header of 124, so these reads succeed
// once parse has checked the header.
void read_levels(const Reader& r, Levels& levels) {
    r.at(28, &levels.brightness);
    r.u32(30, &levels.auto_adjust);
    for (int i = 0; i < 4; ++i) {
        r.at(34 + 2 * i, &levels.highlight[i]);
        r.at(42 + 2 * i, &levels.shadow[i]);
        r.at(50 + 2 * i, &levels.gamma[i]);
    }
}

void read_tail(const Reader& r, size_t tail, bool current, Tail& t) {
    for (int i = 0; i < 3; ++i) {
        r.at(tail + 28 + 2 * i, &t.out_highlight[i]);
        r.at(tail + 34 + 2 * i, &t.out_shadow[i]);
    }
    // In the current layout master and grey get the full range, 255 and 0; the older one stores a
    // master pair that grey shares.
    if (current) {
        t.out_highlight[3] = t.out_highlight[4] = 255;
        t.out_shadow[3] = t.out_shadow[4] = 0;
        return;
    }
    r.at(tail + 24, &t.out_highlight[3]);
    t.out_highlight[4] = t.out_highlight[3];
    r.at(tail + 26, &t.out_shadow[3]);
    t.out_shadow[4] = t.out_shadow[3];
}

}  // namespace

Preset parse(const uint8_t* data, size_t size) {
    Preset preset;
    const Reader r(data, size);
    int layout = 0;
    if (!r.u16(0, &layout))
        return preset;
    preset.current_layout = layout == 3;
    const size_t header = preset.current_layout ? kCurrentHeader : kOlderHeader;
    if (size < header)
        return preset;
    preset.has_levels = true;
    read_levels(r, preset.levels);
    int count = 0;
    // The curve count is the header's last two bytes, at 126 in the current layout and 122 in the
    // older.
    r.u16(header - 2, &count);
    if (count > kMaxCurves)
        return preset;
    size_t at = header;
    for (int c = 0; c < count; ++c) {
        int points = 0;
        if (!r.u16(at, &points) || points > kMaxPoints)
            return preset;
        // The successful count read proves that two more bytes were there, so at stays within size
        // and the subtraction below cannot wrap.
        at += 2;
        // Points past the end end the reading: a curve is taken whole or
        // not at all.
        if (static_cast<size_t>(points) * 2 > size - at)
            return preset;
        std::vector<CurvePoint> curve;
        // Each point is two bytes, output first and then input, so a full curve of 25 takes 52
        // bytes with its count.
        for (int p = 0; p < points; ++p, at += 2)
            curve.push_back(CurvePoint{r.byte(at + 1), r.byte(at)});
        preset.curves.push_back(std::move(curve));
    }
    // Bytes beyond the tail are allowed; only too few stop the reading.
    if (size - at < (preset.current_layout ? kCurrentTail : kOlderTail))
        return preset;
    read_tail(r, at, preset.current_layout, preset.tail);
    preset.has_tail = true;
    return preset;
}

std::string file_name(const std::string& model_code, int scan_mode, int original) {
    std::string name = model_code;
    switch (scan_mode) {
    case job_ids::kModeRgb:
    case job_ids::kModeCmyk:
    case job_ids::kModeColorToGrey:
    case job_ids::kModeColorToCmykBw: name += "_C"; break;
    case job_ids::kModeGrey:
    case job_ids::kModeGreyToCmykBw: name += "_G"; break;
    default: name += "_L"; break;
    }
    // Negative is tested before transparency, so an original that counts as both gets "_N". An RGB
    // scan of one ends in "_C_N.DAT".
    name += IsNegativeOriginalId(original) ? "_N" : IsTransparencyOriginalId(original) ? "_T" : "_R";
    return name + ".DAT";
}

}  // namespace ipm_preset
