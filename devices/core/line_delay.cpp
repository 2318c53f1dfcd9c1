#include "devices/core/line_delay.h"

#include <algorithm>
#include <cstring>

#include "devices/core/inquiry_parse.h"

namespace devcore {
namespace {

uint32_t sample_at(const uint8_t* p, uint32_t sample_bytes) {
    return sample_bytes == 1 ? p[0] : static_cast<uint32_t>((p[0] << 8) | p[1]);
}

void put_sample(uint8_t* p, uint32_t value, uint32_t sample_bytes) {
    if (sample_bytes == 1) {
        p[0] = static_cast<uint8_t>(value);
        return;
    }
    p[0] = static_cast<uint8_t>(value >> 8);
    p[1] = static_cast<uint8_t>(value);
}

}  // namespace

void LineDelayReassembly::setup(ScanFrameParameters& frame, const uint8_t* inquiry) {
    const uint32_t d = line_delay_for(frame.ResolutionY);
    const bool colour = frame.ColorMode == 1;
    frame.Lines += 2 * d;
    if (colour)
        frame.Lines += 2 * d;
    m_total_lines = frame.Lines;
    m_first = true;
    m_channels = colour ? 3 : 1;
    m_sample_bytes = frame.BitsPerSample > 8 ? 2 : 1;
    m_pixels = frame.PixelsPerLine;
    m_bytes_per_line = m_pixels * m_channels * m_sample_bytes;
    m_fine = frame.FineScan == 1 && frame.Preview == 0 && frame.ResolutionX > 300 &&
             frame.ResolutionX <= 1200;
    m_high = frame.ResolutionX > 1200;
    const uint8_t a = inquiry[kInquiryLineDelays] >> 4;
    const uint8_t e = inquiry[kInquiryLineDelays] & 0x0F;
    const uint8_t g = inquiry[kInquiryRowGap];
    m_average = m_fine && a > 0 ? a : 1;
    m_stagger = m_high ? e : 0;
    const uint32_t gap = (m_fine || (m_high && colour)) ? g : 0;
    m_offset[0] = m_offset[1] = m_offset[2] = 0;
    if (colour && m_fine && frame.ResolutionY == 1200) {
        m_offset[0] = 2 * gap;
        m_offset[1] = gap;
    } else if (colour && m_high && frame.ResolutionY >= 2400) {
        m_offset[0] = 4 * gap;
        m_offset[1] = 2 * gap;
    }
    m_carry_lines = m_offset[0] + m_stagger;
    const size_t samples = m_average > 1 ? static_cast<size_t>(m_pixels) * m_channels : 0;
    m_sums.assign(m_sample_bytes == 2 ? samples : 0, 0);
    m_sums8.assign(m_sample_bytes == 1 ? samples : 0, 0);
    if (!m_fine && !m_high)
        return;
    // The lines asked of the scanner follow the y resolution alone; the
    // reassembly's carry comes out of the frame's delay lines.
    uint32_t asked = m_total_lines;
    if (m_fine && frame.ResolutionY == 1200)
        asked += 2 * gap;
    else if (frame.ResolutionY >= 2400)
        asked += m_stagger + 4 * gap;
    frame.Lines = m_average * asked;
}

namespace {

// The mean of A raw lines, a whole line at a time, each sum divided by the
// scan's fixed count as a multiply and a shift: with m = ceil(2^s / A),
// floor(n x m / 2^s) = floor(n / A) while n x (m x A - 2^s) < 2^s. For
// 8-bit samples n <= 15 x 255 and s = 16 (so sums and m fit 16 bits);
// for 16-bit samples n <= 15 x 65535 and s = 32.
template <uint32_t A>
void mean8(const uint8_t* first, size_t stride, uint8_t* out, uint32_t count, uint32_t multiplier) {
    for (uint32_t x = 0; x < count; ++x) {
        uint16_t sum = 0;
        for (uint32_t k = 0; k < A; ++k)
            sum = static_cast<uint16_t>(sum + first[k * stride + x]);
        out[x] = static_cast<uint8_t>((uint32_t{sum} * multiplier) >> 16);
    }
}

void mean8_any(const uint8_t* first, size_t stride, uint32_t average, uint8_t* out, uint32_t count,
               uint32_t multiplier, uint16_t* sums) {
    for (uint32_t x = 0; x < count; ++x)
        sums[x] = first[x];
    for (uint32_t k = 1; k < average; ++k) {
        const uint8_t* line = first + k * stride;
        for (uint32_t x = 0; x < count; ++x)
            sums[x] = static_cast<uint16_t>(sums[x] + line[x]);
    }
    for (uint32_t x = 0; x < count; ++x)
        out[x] = static_cast<uint8_t>((uint32_t{sums[x]} * multiplier) >> 16);
}

void mean16(const uint8_t* first, size_t stride, uint32_t average, uint8_t* out, uint32_t count,
            uint64_t multiplier, uint32_t* sums) {
    for (uint32_t x = 0; x < count; ++x)
        sums[x] = static_cast<uint32_t>(first[2 * x] << 8 | first[2 * x + 1]);
    for (uint32_t k = 1; k < average; ++k) {
        const uint8_t* line = first + k * stride;
        for (uint32_t x = 0; x < count; ++x)
            sums[x] += static_cast<uint32_t>(line[2 * x] << 8 | line[2 * x + 1]);
    }
    for (uint32_t x = 0; x < count; ++x) {
        const auto mean = static_cast<uint32_t>((sums[x] * multiplier) >> 32);
        out[2 * x] = static_cast<uint8_t>(mean >> 8);
        out[2 * x + 1] = static_cast<uint8_t>(mean);
    }
}

}  // namespace

void LineDelayReassembly::average_into(const uint8_t* raw, uint8_t* out, uint32_t lines) {
    const uint32_t b = m_bytes_per_line;
    const uint32_t average = m_average;
    if (average == 1) {
        std::memcpy(out, raw, static_cast<size_t>(lines) * b);
        return;
    }
    const size_t group = static_cast<size_t>(average) * b;
    if (m_sample_bytes == 2) {
        const uint64_t multiplier = ((uint64_t{1} << 32) + average - 1) / average;
        for (uint32_t d = 0; d < lines; ++d)
            mean16(raw + d * group, b, average, out + static_cast<size_t>(d) * b, b / 2, multiplier,
                   m_sums.data());
        return;
    }
    const uint32_t multiplier = ((uint32_t{1} << 16) + average - 1) / average;
    for (uint32_t d = 0; d < lines; ++d) {
        const uint8_t* first = raw + d * group;
        uint8_t* line = out + static_cast<size_t>(d) * b;
        // The counts scanners report most, unrolled; any other through sums.
        if (average == 2)
            mean8<2>(first, b, line, b, multiplier);
        else if (average == 3)
            mean8<3>(first, b, line, b, multiplier);
        else if (average == 4)
            mean8<4>(first, b, line, b, multiplier);
        else
            mean8_any(first, b, average, line, b, multiplier, m_sums8.data());
    }
}

void LineDelayReassembly::rebuild_line(const uint8_t* lines, uint32_t i, uint8_t* out) const {
    const uint32_t b = m_bytes_per_line;
    const uint32_t s = m_sample_bytes;
    const uint32_t pixel = m_channels * s;
    const uint32_t half = (m_pixels + 1) / 2;
    for (uint32_t c = 0; c < m_channels; ++c) {
        const uint32_t colour_ahead = m_channels == 3 ? m_offset[c] : 0;
        const uint8_t* odd_line = lines + static_cast<size_t>(i + colour_ahead) * b;
        const uint8_t* even_line = lines + static_cast<size_t>(i + colour_ahead + m_stagger) * b;
        for (uint32_t x = 0; x < m_pixels; ++x) {
            const uint8_t* from;
            if (!m_high)
                from = odd_line + x * pixel;
            else if (x % 2 == 0)
                from = even_line + (x / 2) * pixel;
            else
                from = odd_line + (half + x / 2) * pixel;
            std::memcpy(out + x * pixel + c * s, from + c * s, s);
        }
    }
}

int32_t LineDelayReassembly::read(uint8_t* out, uint32_t n, const RawReader& read_raw) {
    const uint32_t b = m_bytes_per_line;
    if (!m_fine && !m_high)
        return read_in_pieces(read_raw, out, n) == QVD_OK ? QVD_OK : QVD_REASSEMBLY_FAILED;
    if (b == 0 || n == 0)
        return QVD_OK;
    const uint32_t lines = n / b;
    const uint32_t fresh = m_first ? lines + m_carry_lines : lines;
    const size_t raw_bytes = static_cast<size_t>(fresh) * m_average * b;
    const size_t carry_bytes = static_cast<size_t>(m_carry_lines) * b;
    m_raw.resize(raw_bytes);
    if (m_lines.size() < carry_bytes + static_cast<size_t>(lines) * b)
        m_lines.resize(carry_bytes + static_cast<size_t>(lines) * b);
    if (read_in_pieces(read_raw, m_raw.data(), raw_bytes) != QVD_OK) {
        std::vector<uint8_t>().swap(m_raw);
        std::vector<uint8_t>().swap(m_lines);
        return QVD_REASSEMBLY_FAILED;
    }
    // Without a carry or a rebuild the means are the output.
    uint8_t* averaged = m_carry_lines == 0 && !m_high ? out : m_lines.data() + (m_first ? 0 : carry_bytes);
    average_into(m_raw.data(), averaged, fresh);
    m_first = false;
    if (averaged == out)
        return QVD_OK;
    for (uint32_t i = 0; i < lines; ++i)
        rebuild_line(m_lines.data(), i, out + static_cast<size_t>(i) * b);
    std::memmove(m_lines.data(), m_lines.data() + static_cast<size_t>(lines) * b, carry_bytes);
    if (m_high)
        smooth_lines(out, lines, m_pixels, m_channels, m_sample_bytes);
    return QVD_OK;
}

void smooth_lines(uint8_t* lines, uint32_t count, uint32_t pixels, uint32_t channels,
                  uint32_t sample_bytes) {
    const uint32_t pixel = channels * sample_bytes;
    const size_t b = static_cast<size_t>(pixels) * pixel;
    // Each line is smoothed against the unsmoothed line below it.
    std::vector<uint8_t> below(b);
    for (uint32_t row = 0; row < count; ++row) {
        uint8_t* line = lines + row * b;
        if (row + 1 < count)
            std::memcpy(below.data(), line + b, b);
        else
            std::memcpy(below.data(), line, b);
        for (uint32_t x = 0; x < pixels; ++x) {
            // The last pixel's right neighbour is its own repeat.
            const uint32_t next = x + 1 < pixels ? x + 1 : x;
            for (uint32_t c = 0; c < channels; ++c) {
                uint8_t* at = line + x * pixel + c * sample_bytes;
                const uint32_t xv = sample_at(at, sample_bytes);
                const uint32_t yv = sample_at(line + next * pixel + c * sample_bytes, sample_bytes);
                const uint32_t zv = sample_at(below.data() + x * pixel + c * sample_bytes, sample_bytes);
                uint32_t result = (xv + yv) / 2;
                if (sample_bytes == 2) {
                    const int64_t dy = static_cast<int64_t>(xv) - yv;
                    const int64_t dz = static_cast<int64_t>(xv) - zv;
                    if (!(dy < 3 || dz > 30))
                        result = xv;
                }
                put_sample(at, result, sample_bytes);
            }
        }
    }
}

}  // namespace devcore
