// Descreening: takes a printed original's halftone screen out of a colour or
// grey scan. Each strip is brought to 300 dpi, blurred where the local
// gradient is small (the screen) and kept where it is large (an edge),
// brought to the output resolution and given the descreen sharpening. The
// strip chain (strip_pipeline.cpp) runs it in place of plain resampling.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/resample.h"
#include "imaging/sharpen.h"

namespace imaging {

inline constexpr int kDescreenResolution = 300;
inline constexpr int kDescreenWeights = 512;

// Blur weight by gradient for a screen ruling in lines per inch.
void BuildDescreenWeights(uint8_t* weights, int ruling, int output_x, int output_y, int scan_x);

// Filters rows of 300-dpi lines: row r of the output is line first + r of
// the image. line(i) gives line i of the image for first - 2 <= i <= first
// + rows + 1 where such a line exists (0 <= i < total_lines); lines beyond
// the image's first and last two rows are never asked for.
struct DescreenLines {
    const uint8_t* base;  // line `base_line` of the image
    int base_line;
    size_t stride;
    const uint8_t* line(int i) const { return base + static_cast<ptrdiff_t>(i - base_line) * static_cast<ptrdiff_t>(stride); }
};
void DescreenFilter8(const DescreenLines& lines, int first, int rows, int total_lines, int width,
                     int samples, const uint8_t* weights, uint8_t* output, size_t output_stride);
void DescreenFilter16(const DescreenLines& lines, int first, int rows, int total_lines, int width,
                      int samples, const uint8_t* weights, uint8_t* output, size_t output_stride);

struct DescreenSetup {
    int ruling = 0;
    int scan_x = 0, scan_y = 0;      // resolutions the strips arrive in
    int output_x = 0, output_y = 0;
    int samples = 3;                 // per pixel: 3 colour, 1 grey
    int bits = 8;                    // 8 or 16
    int scan_width = 0;              // pixels per scan line
    int scan_lines = 0;              // scan lines of the image
    int mid_width = 0;               // pixels per 300-dpi line
    int mid_lines = 0;               // 300-dpi lines of the image
    int output_width = 0;
    int output_lines = 0;
    size_t strip_budget = 0;         // bytes of scan data per strip
};

// One image's descreening chain, with the phases, sums and carried lines
// that link its strips. A stage per direction: 1 area average, 0 copy, -1
// linear interpolation.
class Descreen {
public:
    // Sizes every buffer. kNoMemory when a strip would carry 5 scan lines
    // or fewer, a size is not positive, or memory runs out.
    [[nodiscard]] int32_t set_up(const DescreenSetup& setup);
    int lines_per_strip() const { return m_lines_per_strip; }
    // The most output lines one strip can deliver.
    int max_output_lines() const { return m_max_output; }
    const uint8_t* weights() const { return m_weights; }
    // 300-dpi lines the blur has delivered so far.
    int filtered_lines() const { return m_filtered; }

    // Takes lines scan lines at input (scan_width x samples samples each) and
    // writes the output lines they complete to output; *delivered gets
    // their count. input and output may be the same buffer.
    [[nodiscard]] int32_t process(const uint8_t* input, int lines, uint8_t* output, int* delivered);

private:
    int filter(uint8_t* out);

    DescreenSetup m_setup;
    int m_bytes = 1;  // per sample
    int m_first_x = 0, m_first_y = 0, m_second_x = 0, m_second_y = 0;
    int m_lines_per_strip = 0;
    int m_max_mid = 0;
    int m_max_output = 0;
    size_t m_scan_line = 0, m_mid_line = 0, m_out_line = 0;
    uint8_t m_weights[kDescreenWeights] = {};

    // Scan lines consumed, 300-dpi lines made, filtered and resampled,
    // output lines made and delivered.
    int m_consumed = 0;
    int m_mid_made = 0;
    int m_filtered = 0;
    int m_second_made = 0;
    int m_delivered = 0;

    AreaYState m_first_area;
    LinearYState m_first_linear;
    AreaYState m_second_area;
    LinearYState m_second_linear;
    std::vector<int32_t> m_first_sums, m_second_sums;
    std::vector<uint8_t> m_first_last, m_first_pair, m_second_last, m_second_pair;

    std::vector<uint8_t> m_along;     // a strip after a pass along its lines
    std::vector<uint8_t> m_mid;       // 300-dpi lines: up to 4 carried, then the new ones
    int m_mid_base = 0;               // image line of m_mid's first line
    int m_mid_count = 0;
    std::vector<uint8_t> m_blurred;   // the filter's output
    std::vector<uint8_t> m_sharpen_in;  // 2 carried output lines, then the new ones
    SharpenParams m_sharpen;
};

}  // namespace imaging
