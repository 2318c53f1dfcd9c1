// The order in which the scanner sends image lines: which chart line each
// channel (and each half line) of raw line r shows, and how lines repeat
// for averaging. The modules' reassembly inverts exactly this.
#pragma once

#include <cstdint>
#include <vector>

#include "simulated/scanner/chart.h"

namespace scanner {

class GammaTables;

struct RawLayout {
    uint32_t average = 1;          // raw lines per rebuilt line (fine mode: A)
    int32_t offset[3] = {0, 0, 0}; // channel c of rebuilt line k shows chart line k - offset[c]
    int32_t even_extra = 0;        // high mode: even pixels lag a further E lines
    bool split_halves = false;     // high mode: even pixels, then odd pixels
};

struct LayoutInputs {
    bool colour = false;
    bool line_art = false;
    uint32_t x_resolution = 0, y_resolution = 0;
    bool fine = false;   // the line-delay scanner's fine mode is on
    uint8_t line_average = 1, stagger = 0, row_gap = 0;
};

// Variant-1 colour delay: D = y / 120, at least 1.
uint32_t colour_line_delay(uint32_t y_resolution);
RawLayout colour_delay_layout(const LayoutInputs& in);
RawLayout line_delay_layout(const LayoutInputs& in);

// Renders raw lines one after the other without holding the page: chart
// lines are kept in a ring sized for the largest offset.
class RawLineRenderer {
public:
    void configure(const ChartWindow& window, const ChartResolution& resolution, ChartMode mode,
                   const RawLayout& layout, const GammaTables* gamma);
    size_t bytes_per_line() const { return m_bytes_per_line; }
    void render(int64_t raw_line, uint8_t* out);

private:
    const uint8_t* chart_line(int64_t line);
    template <size_t SampleBytes>
    void gather(const uint8_t* const odd[3], const uint8_t* const even[3], size_t channels, uint8_t* out) const;

    ChartWindow m_window;
    ChartResolution m_resolution;
    ChartMode m_mode = ChartMode::Grey8;
    RawLayout m_layout;
    const GammaTables* m_gamma = nullptr;
    size_t m_bytes_per_line = 0;
    size_t m_pixel_bytes = 0;
    std::vector<uint8_t> m_ring;
    std::vector<int64_t> m_ring_keys;
    void interleave(const uint8_t* const from[3], uint8_t* out) const;
    uint64_t m_channel_masks[3][3] = {};  // per 24-byte block: which bytes hold channel c
    ChartPainter m_painter;  // one per scan: its tables are worked out once
    bool m_plain = true;
};

}  // namespace scanner
