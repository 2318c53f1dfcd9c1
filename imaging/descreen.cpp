/*
 * Removes the halftone screen from a scan that arrives in strips. set_up fixes the stage modes,
 * buffers and weights for one image and has to succeed before process takes that image's strips in
 * order. A strip goes through m_along into m_mid, is filtered into m_blurred, resampled once more
 * into m_sharpen_in and sharpened from there into the output. Line counters, resampler states and
 * carried lines join one strip to the next, so a strip may deliver nothing while its lines wait
 * for those below.
 */
#include "imaging/descreen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "interfaces/status.h"

namespace imaging {
namespace {

// 1 reduces, -1 enlarges and 0 keeps the size: a target of 300 gives 1 from a source of 600 and -1
// from a source of 200.
int stage_mode(int target, int source) { return target < source ? 1 : (target > source ? -1 : 0); }

// The twelve neighbours within two steps of a sample, without the sample itself: u2 and d2 lie two
// lines away, l2 and r2 two pixels away on the same line, and ul, ur, dl and dr on the diagonals.
struct Taps {
    int32_t u2, ul, u1, ur, l2, l1, r1, r2, dl, d1, dr, d2;
};

// There is no general body, so another sample type needs its own specialisation with arithmetic
// that fits its range.
template <typename Sample>
Sample blend(int32_t centre, const Taps& t, const uint8_t* weights);

template <>
uint8_t blend<uint8_t>(int32_t c, const Taps& t, const uint8_t* weights) {
    // Two differences of at most 255 add up to 510, which stays inside the 512 weights.
    const int32_t g = std::abs(t.u1 - t.d1) + std::abs(t.l1 - t.r1);
    const int32_t w = weights[g];
    const int32_t s = t.u2 + t.ul + t.u1 + t.ur + t.l2 + t.l1 + t.r1 + t.r2 + t.dl + t.d1 + t.dr + t.d2;
    // w is the neighbours' share out of 256 and the centre gets the rest. In a flat area of 100
    // with w at 255, 1200 * 255 / 12 + 100 * 1 is 25600, and the shift gives 100 back. As the
    // shares add up to 256, the result cannot pass 255.
    return static_cast<uint8_t>(((s * w) / 12 + c * (256 - w)) >> 8);
}

template <>
uint16_t blend<uint16_t>(int32_t c, const Taps& t, const uint8_t* weights) {
    // The division lets 16-bit gradients use the same table: 2 * 65535 / 256 is 511, its last
    // entry.
    const int32_t g = (std::abs(t.u1 - t.d1) + std::abs(t.l1 - t.r1)) / 256;
    const int32_t w = weights[g];
    const int64_t s = int64_t{t.u2} + t.ul + t.u1 + t.ur + t.l2 + t.l1 + t.r1 + t.r2 + t.dl + t.d1 + t.dr + t.d2;
    // The factor is w / 256, the same share as for 8 bits. A centre of 1000, a mean of 2000 and w
    // at 128 give 1500.
    const double v = c + (static_cast<double>(s) / 12.0 - c) * (256.0 * w) / 65536.0;
    return static_cast<uint16_t>(v);
}

// The pixels with both side neighbours, one sample at a time.
template <typename Sample>
void interior_samples(const Sample* up2, const Sample* up1, const Sample* c, const Sample* down1,
                      const Sample* down2, int begin, int end, int s, const uint8_t* weights, Sample* out) {
    // i counts samples, not pixels, so a step of s stays within one colour channel. begin and end
    // must leave two whole pixels free on either side.
    for (int i = begin; i < end; ++i) {
        Taps t;
        t.u2 = up2[i];
        t.u1 = up1[i];
        t.d1 = down1[i];
        t.d2 = down2[i];
        t.l1 = c[i - s];
        t.l2 = c[i - 2 * s];
        t.ul = up1[i - s];
        t.dl = down1[i - s];
        t.r1 = c[i + s];
        t.r2 = c[i + 2 * s];
        t.ur = up1[i + s];
        t.dr = down1[i + s];
        out[i] = blend<Sample>(c[i], t, weights);
    }
}

// The same for 8-bit samples, a chunk of a line at a time in three plain
// passes (gradients, their weights, the blend), so that only the weight
// look-up goes one sample at a time; each sample gets the same integer
// arithmetic as blend<uint8_t>.
void interior8(const uint8_t* up2, const uint8_t* up1, const uint8_t* c, const uint8_t* down1,
               const uint8_t* down2, int begin, int end, int s, const uint8_t* weights, uint8_t* out) {
    constexpr int kChunk = 1024;
    // A byte would be too small here, as the sum reaches 510.
    uint16_t gradient[kChunk];
    uint8_t weight[kChunk];
    uint8_t blended[kChunk];  // apart from out, which could overlap any input
    // The side taps reach up to two pixels into the neighbouring chunks, so c must still hold
    // unfiltered samples there: out has to be another line than c.
    for (int at = begin; at < end; at += kChunk) {
        const int n = std::min(kChunk, end - at);
        const uint8_t* u1 = up1 + at;
        const uint8_t* mid = c + at;
        const uint8_t* d1 = down1 + at;
        for (int i = 0; i < n; ++i)
            gradient[i] = static_cast<uint16_t>(std::abs(u1[i] - d1[i]) + std::abs(mid[i - s] - mid[i + s]));
        for (int i = 0; i < n; ++i)
            weight[i] = weights[gradient[i]];
        const uint8_t* u2 = up2 + at;
        const uint8_t* d2 = down2 + at;
        for (int i = 0; i < n; ++i) {
            const uint32_t sum = uint32_t{u2[i]} + u1[i - s] + u1[i] + u1[i + s] + mid[i - 2 * s] + mid[i - s] +
                                 mid[i + s] + mid[i + 2 * s] + d1[i - s] + d1[i] + d1[i + s] + d2[i];
            const uint32_t w = weight[i];
            blended[i] = static_cast<uint8_t>(((sum * w) / 12 + mid[i] * (256 - w)) >> 8);
        }
        std::memcpy(out + at, blended, static_cast<size_t>(n));
    }
}

// One line; up2 .. down2 are the lines two above to two below, already
// replaced by the line itself at the image's top and bottom.
template <typename Sample>
void filter_line(const Sample* up2, const Sample* up1, const Sample* c, const Sample* down1,
                 const Sample* down2, int width, int s, const uint8_t* weights, Sample* out) {
    // A whole side switches at once: pixel 1 has a left neighbour but not a second one, so it uses
    // neither. In a line of three pixels, pixel 1 counts as both edges.
    const auto edge_pixel = [&](int x) {
        const bool left_edge = x < 2;
        const bool right_edge = x >= width - 2;
        for (int k = 0; k < s; ++k) {
            const int i = x * s + k;
            Taps t;
            t.u2 = up2[i];
            t.u1 = up1[i];
            t.d1 = down1[i];
            t.d2 = down2[i];
            // At the first and last two pixels the side taps come from the
            // pixel's own column.
            t.l1 = left_edge ? c[i] : c[i - s];
            t.l2 = left_edge ? c[i] : c[i - 2 * s];
            t.ul = left_edge ? up1[i] : up1[i - s];
            t.dl = left_edge ? down1[i] : down1[i - s];
            t.r1 = right_edge ? c[i] : c[i + s];
            t.r2 = right_edge ? c[i] : c[i + 2 * s];
            t.ur = right_edge ? up1[i] : up1[i + s];
            t.dr = right_edge ? down1[i] : down1[i + s];
            out[i] = blend<Sample>(c[i], t, weights);
        }
    };
    const int interior_end = width - 2;
    for (int x = 0; x < std::min(2, width); ++x)
        edge_pixel(x);
    if constexpr (sizeof(Sample) == 1) {
        if (interior_end > 2)
            interior8(up2, up1, c, down1, down2, 2 * s, interior_end * s, s, weights, out);
    } else {
        interior_samples(up2, up1, c, down1, down2, 2 * s, interior_end * s, s, weights, out);
    }
    // Starting at 2 or later keeps narrow lines from doing a pixel twice: at width 3 the first
    // loop does pixels 0 and 1, and this one only pixel 2.
    for (int x = std::max(2, interior_end); x < width; ++x)
        edge_pixel(x);
}

template <typename Sample>
void filter_rows(const DescreenLines& lines, int first, int rows, int total, int width, int samples,
                 const uint8_t* weights, uint8_t* output, size_t output_stride) {
    for (int r = 0; r < rows; ++r) {
        const int y = first + r;
        const auto at = [&](int i) { return reinterpret_cast<const Sample*>(lines.line(i)); };
        const Sample* c = at(y);
        const bool top = y < 2;
        const bool bottom = y >= total - 2;
        filter_line<Sample>(top ? c : at(y - 2), top ? c : at(y - 1), c, bottom ? c : at(y + 1),
                            bottom ? c : at(y + 2), width, samples, weights,
                            reinterpret_cast<Sample*>(output + static_cast<size_t>(r) * output_stride));
    }
}

// Without the test, a negative count would turn into a huge size in the cast.
size_t checked_bytes(int64_t lines, size_t line_bytes) {
    return lines > 0 ? static_cast<size_t>(lines) * line_bytes : 0;
}

}  // namespace

// Fills the table with a bell curve over the gradient that peaks at m and rises more steeply than
// it falls. Past m it ends in a constant floor, so strong edges keep that small share of blur.
void BuildDescreenWeights(uint8_t* weights, int ruling, int output_x, int output_y, int scan_x) {
    // A ruling of 150 gives 3800 / 100 = 38. Below 65 the divisor would shrink towards zero and
    // turn negative, so m is fixed at 255 there.
    const int m = ruling >= 65 ? 3800 / (ruling - 50) : 255;
    const int r = std::max(output_x, output_y);
    const int low_width = r > 300 ? 2 * m : 2 * m / 3;
    const int high_width = r > 300 ? 4 * m : 3 * m / 2;
    const double product = static_cast<double>(scan_x) * ruling;
    // A scan of 600 dpi with a ruling of 150 has a product of 90000, which gives a peak of 288 and
    // a floor of 57.
    const int peak = product > 0 ? static_cast<int>(5000.0 * std::sqrt(300.0 / product)) : 255;
    const int floor_value = std::min(255, peak / 5);
    bool floored = false;
    for (int i = 0; i < kDescreenWeights; ++i) {
        if (floored) {
            weights[i] = static_cast<uint8_t>(floor_value);
            continue;
        }
        const double s = i <= m ? low_width : high_width;
        const double d = i - m;
        // A width of 0 (a ruling so fine that m is 0) leaves only the peak.
        const double e = s > 0 ? std::exp(-(d * d) / (2.0 * s * s)) : (d == 0 ? 1.0 : 0.0);
        // Adding 1 keeps the weight above zero where e vanishes. The cap is needed before the
        // cast: a value of 288 + 1 would wrap to 33 in a byte.
        const int v = std::min(255, static_cast<int>(peak * e + 1));
        // Weights before the peak may lie under the floor and are left so. Past m the curve can
        // only fall, so the first value under the floor settles all that follow.
        if (i > m && v < floor_value) {
            floored = true;
            weights[i] = static_cast<uint8_t>(floor_value);
            continue;
        }
        weights[i] = static_cast<uint8_t>(v);
    }
}

void DescreenFilter8(const DescreenLines& lines, int first, int rows, int total_lines, int width,
                     int samples, const uint8_t* weights, uint8_t* output, size_t output_stride) {
    filter_rows<uint8_t>(lines, first, rows, total_lines, width, samples, weights, output, output_stride);
}

void DescreenFilter16(const DescreenLines& lines, int first, int rows, int total_lines, int width,
                      int samples, const uint8_t* weights, uint8_t* output, size_t output_stride) {
    filter_rows<uint16_t>(lines, first, rows, total_lines, width, samples, weights, output, output_stride);
}

int32_t Descreen::set_up(const DescreenSetup& setup) {
    const DescreenSetup& s = setup;
    if (s.ruling <= 0 || s.scan_x <= 0 || s.scan_y <= 0 || s.output_x <= 0 || s.output_y <= 0 ||
        (s.samples != 1 && s.samples != 3) || (s.bits != 8 && s.bits != 16) || s.scan_width <= 0 ||
        s.scan_lines <= 0 || s.mid_width <= 0 || s.mid_lines <= 0 || s.output_width <= 0 ||
        s.output_lines <= 0)
        return status::kNoMemory;
    m_setup = s;
    m_bytes = s.bits / 8;
    m_scan_line = static_cast<size_t>(s.scan_width) * s.samples * m_bytes;
    m_mid_line = static_cast<size_t>(s.mid_width) * s.samples * m_bytes;
    m_out_line = static_cast<size_t>(s.output_width) * s.samples * m_bytes;
    // A line of 5100 colour pixels at 8 bits takes 15300 bytes, so a budget of 1000000 carries 65
    // lines. The upper limit keeps the count well inside an int.
    const size_t per_strip = s.strip_budget / m_scan_line;
    if (per_strip <= 5 || per_strip > (1u << 24))
        return status::kNoMemory;
    m_lines_per_strip = static_cast<int>(per_strip);

    // The first stage only reduces where the scan is finer than 300 dpi; a
    // coarser direction is enlarged, so the output keeps the size asked.
    m_first_x = stage_mode(kDescreenResolution, s.scan_x);
    m_first_y = stage_mode(kDescreenResolution, s.scan_y);
    m_second_x = stage_mode(s.output_x, kDescreenResolution);
    m_second_y = stage_mode(s.output_y, kDescreenResolution);

    // A strip's 300-dpi lines, with room for the fill at the image's end;
    // the filter then releases the two lines it held; the output stage and
    // the sharpening's held line add a few more.
    m_max_mid = static_cast<int>(std::ceil(m_lines_per_strip * double(kDescreenResolution) / s.scan_y)) + 8;
    // With 100 lines a strip at 600 dpi, m_max_mid is 50 + 8 = 58 and released is 60; for an
    // output of 200 dpi m_max_output becomes 40 + 10 = 50.
    const int released = m_max_mid + 2;
    m_max_output = static_cast<int>(std::ceil(released * double(s.output_y) / kDescreenResolution)) + 10;

    m_consumed = m_mid_made = m_filtered = m_second_made = m_delivered = 0;
    m_mid_base = 0;
    m_mid_count = 0;
    try {
        // m_along serves both passes along the lines, so it takes the larger need. The first
        // pass's lines are already in m_mid when the second overwrites them.
        const size_t along = std::max(checked_bytes(m_lines_per_strip, m_mid_line), checked_bytes(released, m_out_line));
        m_along.assign(along, 0);
        m_mid.assign(checked_bytes(4 + m_max_mid, m_mid_line), 0);
        m_blurred.assign(checked_bytes(released, m_mid_line), 0);
        m_sharpen_in.assign(checked_bytes(2 + m_max_output, m_out_line), 0);
        m_first_sums.assign(m_mid_line / m_bytes, 0);
        m_first_last.assign(m_mid_line, 0);
        m_first_pair.assign(2 * m_mid_line, 0);
        m_second_sums.assign(m_out_line / m_bytes, 0);
        m_second_last.assign(m_out_line, 0);
        m_second_pair.assign(2 * m_out_line, 0);
    } catch (const std::bad_alloc&) {
        return status::kNoMemory;
    }
    // The states hold pointers into the vectors, so they are set after the last assign, and the
    // vectors must keep their size until the next set_up.
    m_first_area = AreaYState{0, m_first_sums.data(), m_first_last.data(), false};
    m_first_linear = LinearYState{s.scan_y / 2, m_first_pair.data(), m_first_pair.data() + m_mid_line, false};
    m_second_area = AreaYState{0, m_second_sums.data(), m_second_last.data(), false};
    m_second_linear = LinearYState{kDescreenResolution / 2, m_second_pair.data(),
                                   m_second_pair.data() + m_out_line, false};
    BuildDescreenWeights(m_weights, s.ruling, s.output_x, s.output_y, s.scan_x);
    // A fresh value also brings first_strip, which process clears, back to its default for a new
    // image.
    m_sharpen = SharpenParams{};
    m_sharpen.kind = 6;
    m_sharpen.strength = s.ruling;
    return status::kOk;
}

// Blurs the lines of m_mid that have their neighbours, writes them to out and returns their count.
// m_mid then keeps only what the next call needs.
int Descreen::filter(uint8_t* out) {
    const DescreenSetup& s = m_setup;
    // Once the scan is read (or every 300-dpi line made) the held lines go
    // out; before that, a line waits for the two below it.
    const bool complete = m_consumed >= s.scan_lines || m_mid_made >= s.mid_lines;
    // Once complete, the lines really made are the image's end, even if they fall short of
    // mid_lines; otherwise the last rows would ask for lines that never come.
    const int total = complete ? m_mid_made : s.mid_lines;
    const int end = complete ? m_mid_made : std::max(m_filtered, m_mid_made - 2);
    const int rows = end - m_filtered;
    if (rows > 0) {
        const DescreenLines lines{m_mid.data(), m_mid_base, m_mid_line};
        if (s.bits == 16)
            DescreenFilter16(lines, m_filtered, rows, total, s.mid_width, s.samples, m_weights, out, m_mid_line);
        else
            DescreenFilter8(lines, m_filtered, rows, total, s.mid_width, s.samples, m_weights, out, m_mid_line);
    }
    m_filtered = end;
    // The last four lines stay: the two held back and the two above them.
    const int keep = std::min(4, m_mid_count);
    if (keep < m_mid_count)
        std::memmove(m_mid.data(), m_mid.data() + static_cast<size_t>(m_mid_count - keep) * m_mid_line,
                     static_cast<size_t>(keep) * m_mid_line);
    m_mid_base += m_mid_count - keep;
    m_mid_count = keep;
    return std::max(rows, 0);
}

int32_t Descreen::process(const uint8_t* input, int lines, uint8_t* output, int* delivered) {
    *delivered = 0;
    const DescreenSetup& s = m_setup;
    lines = std::max(0, std::min(lines, s.scan_lines - m_consumed));
    const int bits = s.bits;

    // To 300 dpi: along the lines, then across them into the filter's input.
    if (m_first_x == -1)
        LinearResampleX(m_along.data(), kDescreenResolution, s.mid_width, input, s.scan_x, s.scan_width, lines,
                        bits, s.samples);
    else
        AreaResampleX(m_along.data(), kDescreenResolution, s.mid_width, input, s.scan_x, s.scan_width, lines,
                      bits, s.samples);
    // New lines go behind the carried ones, so the filter sees one unbroken run of image lines.
    uint8_t* mid_end = m_mid.data() + static_cast<size_t>(m_mid_count) * m_mid_line;
    const int room = m_max_mid;
    int made = 0;
    int result = 0;
    if (m_first_y == 1) {
        result = AreaResampleY(mid_end, kDescreenResolution, s.mid_lines, m_mid_made, m_along.data(), s.scan_y,
                               s.scan_lines, lines, m_consumed, m_first_area, &made, static_cast<int>(m_mid_line),
                               bits, room);
    } else if (m_first_y == -1) {
        result = LinearResampleY(mid_end, kDescreenResolution, s.mid_lines, m_mid_made, m_along.data(), s.scan_y,
                                 s.scan_lines, lines, m_consumed, m_first_linear, &made,
                                 static_cast<int>(m_mid_line), bits, room);
    } else {
        made = std::max(0, std::min({lines, s.mid_lines - m_mid_made, room}));
        std::memcpy(mid_end, m_along.data(), static_cast<size_t>(made) * m_mid_line);
    }
    if (result != 0)
        return result;
    // The counters move only after the first stage, which needs the positions at which this strip
    // starts.
    m_consumed += lines;
    m_mid_made += made;
    m_mid_count += made;

    // filter moves m_filtered on, so the old value is kept: it is the image line of the first row
    // in m_blurred, which the output stage needs as its source position.
    const int filtered_before = m_filtered;
    const int rows = filter(m_blurred.data());
    const bool filter_done = m_filtered >= m_mid_made &&
                             (m_consumed >= s.scan_lines || m_mid_made >= s.mid_lines);

    // From 300 dpi to the output resolution. An output at 300 dpi both ways
    // takes the filtered lines as they are, straight into the sharpening's
    // input (which holds every line a strip can release).
    uint8_t* second_out = m_sharpen_in.data() + 2 * m_out_line;
    const bool at_300 = m_second_x == 0 && m_second_y == 0;
    uint8_t* along = at_300 ? second_out : m_along.data();
    // If either direction enlarges, a direction that keeps its size is interpolated too, here and
    // across the lines below; a direction that reduces is still averaged.
    if (m_second_x == 1)
        AreaResampleX(along, s.output_x, s.output_width, m_blurred.data(), kDescreenResolution,
                      s.mid_width, rows, bits, s.samples);
    else if (m_second_x == -1 || m_second_y == -1)
        LinearResampleX(along, s.output_x, s.output_width, m_blurred.data(), kDescreenResolution,
                        s.mid_width, rows, bits, s.samples);
    else
        AreaResampleX(along, s.output_x, s.output_width, m_blurred.data(), kDescreenResolution,
                      s.mid_width, rows, bits, s.samples);
    // The whole image's 300-dpi line count as the stage sees it: the lines
    // the filter will have delivered once it is done.
    const int in_total = filter_done ? m_filtered : std::max(s.mid_lines, m_filtered + 1);
    int produced = 0;
    if (m_second_y == 1) {
        result = AreaResampleY(second_out, s.output_y, s.output_lines, m_second_made, m_along.data(),
                               kDescreenResolution, in_total, rows, filtered_before, m_second_area, &produced,
                               static_cast<int>(m_out_line), bits, m_max_output);
    } else if (m_second_y == -1 || m_second_x == -1) {
        result = LinearResampleY(second_out, s.output_y, s.output_lines, m_second_made, m_along.data(),
                                 kDescreenResolution, in_total, rows, filtered_before, m_second_linear, &produced,
                                 static_cast<int>(m_out_line), bits, m_max_output);
    } else {
        produced = std::max(0, std::min({rows, s.output_lines - m_second_made, m_max_output}));
        // At 300 dpi both ways the lines are already in place, and m_along still holds the first
        // stage's lines, which must not be copied over them.
        if (!at_300)
            std::memcpy(second_out, m_along.data(), static_cast<size_t>(produced) * m_out_line);
    }
    if (result != 0)
        return result;
    // A failure above returns after the first stage and the filter have moved on, so the same
    // strip cannot simply be passed in again.
    m_second_made += produced;

    // The descreen sharpening, holding its last line until the next strip.
    int count = produced;
    int held = 0;
    // count goes in as the lines produced and comes back as the lines written to output, which is
    // what m_delivered adds up.
    SharpenStrip(m_sharpen, second_out, output, m_out_line, s.output_width, s.samples, bits, &count,
                 m_delivered, s.output_lines, &held);
    // A strip that produced no line leaves the flag alone, so the first one with output still
    // counts as the first.
    if (produced > 0)
        m_sharpen.first_strip = false;
    // With produced at 0, last is the second carried line and the move below copies the pair onto
    // itself. With 1, source and target overlap by a line, hence memmove.
    const uint8_t* last = second_out + (static_cast<ptrdiff_t>(produced) - 1) * static_cast<ptrdiff_t>(m_out_line);
    std::memmove(m_sharpen_in.data(), last - m_out_line, 2 * m_out_line);
    m_delivered += count;
    *delivered = count;
    return status::kOk;
}

}  // namespace imaging
