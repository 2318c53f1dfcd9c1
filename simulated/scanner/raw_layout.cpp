// Raw line order of the scanner's image reads: colour delay, line averaging,
// row gaps and half-line stagger, rendered a line at a time.
#include "simulated/scanner/raw_layout.h"

#include <algorithm>
#include <iterator>
#include <cstring>

namespace scanner {
namespace {

int64_t floor_div(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

}  // namespace

uint32_t colour_line_delay(uint32_t y_resolution) {
    return y_resolution < 120 ? 1u : y_resolution / 120u;
}

RawLayout colour_delay_layout(const LayoutInputs& in) {
    RawLayout layout;
    if (!in.colour || in.line_art)
        return layout;
    const auto d = static_cast<int32_t>(colour_line_delay(in.y_resolution));
    layout.offset[0] = 2 * d;
    layout.offset[1] = d;
    return layout;
}

RawLayout line_delay_layout(const LayoutInputs& in) {
    RawLayout layout;
    if (in.line_art)
        return layout;
    const int32_t g = in.row_gap;
    if (in.x_resolution > 1200) {
        layout.split_halves = true;
        layout.even_extra = in.stagger;
        if (in.colour && in.y_resolution >= 2400) {
            layout.offset[0] = 4 * g;
            layout.offset[1] = 2 * g;
        }
        return layout;
    }
    if (in.fine) {
        layout.average = std::max<uint32_t>(1, in.line_average);
        if (in.colour && in.y_resolution == 1200) {
            layout.offset[0] = 2 * g;
            layout.offset[1] = g;
        }
    }
    return layout;
}

void RawLineRenderer::configure(const ChartWindow& window, const ChartResolution& resolution,
                                ChartMode mode, const RawLayout& layout, const GammaTables* gamma) {
    m_window = window;
    m_resolution = resolution;
    m_mode = mode;
    m_layout = layout;
    m_gamma = gamma;
    m_bytes_per_line = chart_bytes_per_line(window.pixels, mode);
    m_pixel_bytes = chart_bytes_per_pixel(mode);
    m_plain = mode == ChartMode::LineArt ||
              (layout.average == 1 && !layout.split_halves && layout.offset[0] == 0 &&
               layout.offset[1] == 0 && layout.offset[2] == 0);
    // The ring holds every chart line one raw line can need, and the
    // neighbours the next raw lines reuse.
    const int32_t span = std::max({layout.offset[0], layout.offset[1], layout.offset[2]}) +
                         layout.even_extra + 2;
    const size_t slots = m_plain ? 0 : static_cast<size_t>(span);
    m_ring.assign(slots * m_bytes_per_line, 0);
    m_ring_keys.assign(slots, INT64_MIN);
    m_painter.configure(window, resolution, mode, gamma);
    const size_t sample_bytes = std::max<size_t>(1, m_pixel_bytes / 3);
    for (auto& masks : m_channel_masks)
        std::fill(std::begin(masks), std::end(masks), uint64_t{0});
    for (size_t i = 0; i < 24; ++i)
        m_channel_masks[(i / sample_bytes) % 3][i / 8] |= uint64_t{0xFF} << (8 * (i % 8));
}

// Colour without split halves: each channel from its own chart line at the
// same place, merged eight bytes at a time (24 bytes hold whole pixels of
// both depths).
void RawLineRenderer::interleave(const uint8_t* const from[3], uint8_t* out) const {
    const size_t blocks = m_bytes_per_line / 24;
    for (size_t b = 0; b < blocks; ++b) {
        for (size_t w = 0; w < 3; ++w) {
            const size_t at = b * 24 + w * 8;
            uint64_t merged = 0;
            for (size_t c = 0; c < 3; ++c) {
                uint64_t word;
                std::memcpy(&word, from[c] + at, 8);
                merged |= word & m_channel_masks[c][w];
            }
            std::memcpy(out + at, &merged, 8);
        }
    }
    const size_t sample_bytes = m_pixel_bytes / 3;
    for (size_t i = blocks * 24; i < m_bytes_per_line; ++i)
        out[i] = from[(i / sample_bytes) % 3][i];
}

const uint8_t* RawLineRenderer::chart_line(int64_t line) {
    const size_t slots = m_ring_keys.size();
    const auto slot = static_cast<size_t>(((line % static_cast<int64_t>(slots)) + slots) % slots);
    uint8_t* data = m_ring.data() + slot * m_bytes_per_line;
    if (m_ring_keys[slot] != line) {
        m_painter.draw(line, data);
        m_ring_keys[slot] = line;
    }
    return data;
}

// Channel c of pixel x comes from odd[c] or even[c] by the pixel's parity;
// split lines put the even pixels first.
template <size_t SampleBytes>
void RawLineRenderer::gather(const uint8_t* const odd[3], const uint8_t* const even[3], size_t channels,
                             uint8_t* out) const {
    const size_t pixel = m_pixel_bytes;
    const uint32_t pixels = m_window.pixels;
    const uint32_t even_count = (pixels + 1) / 2;
    if (!m_layout.split_halves && channels == 3) {
        for (uint32_t x = 0; x < pixels; ++x) {
            const size_t at = x * pixel;
            const uint8_t* const* src = x % 2 == 0 ? even : odd;
            std::memcpy(out + at, src[0] + at, SampleBytes);
            std::memcpy(out + at + SampleBytes, src[1] + at + SampleBytes, SampleBytes);
            std::memcpy(out + at + 2 * SampleBytes, src[2] + at + 2 * SampleBytes, SampleBytes);
        }
        return;
    }
    for (size_t c = 0; c < channels; ++c) {
        const size_t sample = c * SampleBytes;
        for (uint32_t x = 0; x < pixels; ++x) {
            const uint32_t slot = !m_layout.split_halves ? x : x % 2 == 0 ? x / 2 : even_count + x / 2;
            std::memcpy(out + slot * pixel + sample, (x % 2 == 0 ? even[c] : odd[c]) + x * pixel + sample,
                        SampleBytes);
        }
    }
}

void RawLineRenderer::render(int64_t raw_line, uint8_t* out) {
    if (m_plain) {
        m_painter.draw(raw_line, out);
        return;
    }
    const auto average = static_cast<int64_t>(m_layout.average);
    const int64_t rebuilt = floor_div(raw_line, average);
    const int64_t copy = raw_line - rebuilt * average;
    const size_t channels = (m_mode == ChartMode::Colour24 || m_mode == ChartMode::Colour48) ? 3 : 1;
    const size_t sample_bytes = m_pixel_bytes / channels;
    const uint8_t* odd[3] = {nullptr, nullptr, nullptr};
    const uint8_t* even[3] = {nullptr, nullptr, nullptr};
    bool one_line = true;
    for (size_t c = 0; c < channels; ++c) {
        const int64_t odd_line = rebuilt - m_layout.offset[c];
        const int64_t even_line = odd_line - (m_layout.split_halves ? m_layout.even_extra : 0);
        odd[c] = chart_line(odd_line);
        even[c] = chart_line(even_line);
        one_line = one_line && odd_line == rebuilt - m_layout.offset[0] && even_line == odd_line;
    }
    if (one_line && !m_layout.split_halves)
        std::memcpy(out, odd[0], m_bytes_per_line);  // every sample from the same chart line
    else if (channels == 3 && !m_layout.split_halves)
        interleave(odd, out);
    else if (sample_bytes == 2)
        gather<2>(odd, even, channels, out);
    else
        gather<1>(odd, even, channels, out);
    // Averaged copies differ by +1 / -1 in pairs, so only a true mean of the
    // A lines gives the chart back.
    if (average < 2 || (average % 2 == 1 && copy == average - 1))
        return;
    // Samples at 0, 1, 0xFE and 0xFF stay, so no copy wraps around; the
    // test is a select the compiler can run a vector at a time.
    // The line's length is read once: out may alias any member.
    const int delta = (copy % 2 == 0) ? 1 : -1;
    const size_t bytes = m_bytes_per_line;
    if (sample_bytes == 1) {
        const auto step = static_cast<uint8_t>(delta);
        for (size_t i = 0; i < bytes; ++i) {
            const uint8_t v = out[i];
            out[i] = static_cast<uint8_t>(v + (static_cast<uint8_t>(v + 2) > 3 ? step : 0));
        }
        return;
    }
    for (size_t i = 0; i + 1 < bytes; i += 2) {
        const int v = out[i] << 8 | out[i + 1];
        if (v <= 1 || v >= 0xFFFE)
            continue;
        const int w = v + delta;
        out[i] = static_cast<uint8_t>(w >> 8);
        out[i + 1] = static_cast<uint8_t>(w);
    }
}

}  // namespace scanner
