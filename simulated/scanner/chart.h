// The simulator's test chart: a deterministic picture defined at every point
// of the scan bed, sampled at any window, resolution and mode, so that two
// renderings of overlapping windows agree pixel for pixel. Flatbed: grey
// steps, colour patches, ramps, fine lines and text-like marks. Transparency:
// a film strip with frames and holder marks, and from 7 inches down a strip
// holder: two columns of frames either side of a rail of bright marks.
// Tests use render_chart as the oracle for every image that leaves the
// scanner.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace scanner {

class GammaTables;

enum class ChartMode { LineArt, Grey8, Grey16, Colour24, Colour48 };
enum class ChartSource { Flatbed, Transparency };

struct ChartWindow {
    uint32_t left = 0;     // 1/1200 inch from the bed's origin
    uint32_t top = 0;      // 1/1200 inch
    uint32_t pixels = 0;   // per line
    uint32_t lines = 0;
    ChartSource source = ChartSource::Flatbed;
    uint8_t threshold = 0;  // line art: white at or above it; 0 means 128
};

struct ChartResolution {
    uint32_t x = 300;  // dpi
    uint32_t y = 300;
};

struct ChartImage {
    uint32_t width = 0;
    uint32_t height = 0;
    size_t bytes_per_line = 0;
    ChartMode mode = ChartMode::Grey8;
    std::vector<uint8_t> data;  // lines top to bottom, no padding between them
};

// Line art: 1 bit per pixel, most significant bit first, 1 = white, each
// line starting on a byte. Grey and colour: 8 bits, or 16 bits big-endian
// per sample; colour pixel-interleaved R, G, B.
size_t chart_bytes_per_line(uint32_t pixels, ChartMode mode);
size_t chart_bytes_per_pixel(ChartMode mode);  // 0 for line art

// The chart's 16-bit R, G, B at pixel column x (0-based in the window) of
// window line `line`; line may lie outside 0..lines-1 (the chart goes on).
void chart_rgb16(const ChartWindow& window, const ChartResolution& resolution, int64_t line,
                 uint32_t x, uint16_t rgb[3]);

// One line in the mode's byte form, gamma tables applied when given.
void render_chart_line(const ChartWindow& window, const ChartResolution& resolution,
                       ChartMode mode, int64_t line, uint8_t* out,
                       const GammaTables* gamma = nullptr);

// Per-column parts of the flatbed bands that change at every line.
struct FlatbedColumns {
    void configure(const int64_t* u, size_t n);
    std::vector<uint16_t> ramp_red;  // the horizontal ramp's red
    std::vector<uint16_t> low16;     // the centre modulo 2^16
};

// Draws the lines of one window in one mode: what is the same for every
// line (pixel centres across the line, the tables) is worked out once in
// configure, and a line whose picture repeats the previous one (most bands
// do not change from line to line) is copied rather than redrawn, or
// converted again when the tables changed in between. Tables loaded
// mid-scan apply from the next line on. No allocation after configure.
class ChartPainter {
public:
    void configure(const ChartWindow& window, const ChartResolution& resolution, ChartMode mode,
                   const GammaTables* gamma);
    size_t bytes_per_line() const { return m_bytes_per_line; }
    // Window line `line` (any value, the chart goes on) into out.
    void draw(int64_t line, uint8_t* out);

private:
    struct LineKey {
        int64_t kind = -1;
        int64_t a = 0;
        int64_t b = 0;
        bool operator==(const LineKey& o) const { return kind == o.kind && a == o.a && b == o.b; }
    };
    LineKey key_of(int64_t v) const;
    void paint(int64_t v);
    void convert(uint8_t* out) const;

    ChartWindow m_window;
    ChartResolution m_resolution;
    ChartMode m_mode = ChartMode::Grey8;
    const GammaTables* m_gamma = nullptr;
    size_t m_bytes_per_line = 0;
    std::vector<int64_t> m_columns;   // u of every pixel centre, 1/9600 inch
    FlatbedColumns m_flatbed;         // flatbed: per-column parts of m_columns' bands
    std::vector<int64_t> m_film_u;    // film: the flatbed u a frame shows there
    std::vector<int64_t> m_film_fx;   // film: the position across the frame pitch
    std::vector<uint16_t> m_rgb;      // the current line, 16-bit R, G, B per pixel
    std::vector<uint8_t> m_converted; // the current line in the mode's byte form
    uint64_t m_converted_generation = 0;  // of the tables it went through
    bool m_converted_valid = false;
    LineKey m_key;
};

// The transparency unit's strip holder, in 1/9600 inch from the bed's
// origin (right and bottom exclusive): its plate, its rail marks' centres
// and its twelve frame windows, the left column top to bottom and then the
// right one; film says whether a strip fills the window.
struct ChartRect {
    int64_t left, top, right, bottom;
    bool film;
};
struct StripHolderLayout {
    ChartRect plate;
    int64_t rail_u;
    std::vector<int64_t> mark_v;
    std::vector<ChartRect> frames;
};
StripHolderLayout strip_holder_layout();

ChartImage render_chart(const ChartWindow& window, const ChartResolution& resolution,
                        ChartMode mode, const GammaTables* gamma = nullptr);

}  // namespace scanner
