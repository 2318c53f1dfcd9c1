// The test chart: bands of patches, ramps, fine lines and marks on the
// flatbed, film strips on the transparency unit and a strip holder below
// them. Positions are taken at pixel centres in 1/9600 inch, so every
// resolution samples the same picture and overlapping windows agree.
#include "simulated/scanner/chart.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "simulated/scanner/gamma_tables.h"

namespace scanner {
namespace {

constexpr int64_t kUnitsPerInch = 9600;
constexpr int64_t kBand = kUnitsPerInch / 2;    // each flatbed band is half an inch high
constexpr int kBandCount = 8;

int64_t floor_div(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

int64_t floor_mod(int64_t a, int64_t b) {
    return a - floor_div(a, b) * b;
}

uint64_t mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

uint64_t cell_hash(int64_t a, int64_t b, uint64_t salt) {
    return mix(static_cast<uint64_t>(a) * 0x100000001B3ull ^ mix(static_cast<uint64_t>(b) ^ salt));
}

// Twelve patches, each channel different, none grey.
constexpr uint16_t kPatches[12][3] = {
    {0xE000, 0x2000, 0x1800}, {0x1C00, 0xD800, 0x3000}, {0x2400, 0x3400, 0xE800},
    {0xF000, 0xE400, 0x2800}, {0x2C00, 0xE000, 0xDC00}, {0xD400, 0x3800, 0xD000},
    {0x8000, 0x4000, 0x2000}, {0x4800, 0x8800, 0x5800}, {0x6000, 0x5000, 0xA000},
    {0xB000, 0x9000, 0x7000}, {0x3000, 0x7000, 0x6400}, {0x9C00, 0x5C00, 0x8C00},
};

void flatbed_rgb(int64_t u, int64_t v, uint16_t rgb[3]) {
    const int band = static_cast<int>(floor_mod(floor_div(v, kBand), kBandCount));
    const int64_t in_band = floor_mod(v, kBand);
    switch (band) {
    case 0: {  // grey steps, sixteen half-inch cells, with a small tint per channel
        const auto step = static_cast<uint16_t>(floor_mod(floor_div(u, kBand), 16) * 4369);
        rgb[0] = step;
        rgb[1] = static_cast<uint16_t>(step ^ 0x0100);
        rgb[2] = static_cast<uint16_t>(step ^ 0x0200);
        return;
    }
    case 1: {  // colour patches
        const auto* p = kPatches[floor_mod(floor_div(u, kBand), 12)];
        rgb[0] = p[0];
        rgb[1] = p[1];
        rgb[2] = p[2];
        return;
    }
    case 2: {  // red rises and green falls across four inches; blue rises down the band
        const int64_t period = 4 * kUnitsPerInch;
        const int64_t x = floor_mod(u, period);
        rgb[0] = static_cast<uint16_t>(x * 65535 / (period - 1));
        rgb[1] = static_cast<uint16_t>(65535 - rgb[0]);
        rgb[2] = static_cast<uint16_t>(in_band * 65535 / (kBand - 1));
        return;
    }
    case 3: {  // fine lines: vertical ones of 1/128 inch, horizontal ones in the lower half
        const bool vertical = floor_mod(floor_div(u, 75), 2) == 0;
        const bool horizontal = in_band >= kBand / 2 && floor_mod(floor_div(v, 50), 2) == 0;
        const bool dark = vertical != horizontal;
        rgb[0] = dark ? 0x1000 : 0xF000;
        rgb[1] = dark ? 0x1800 : 0xE800;
        rgb[2] = dark ? 0x2000 : 0xE000;
        return;
    }
    case 4: {  // text-like marks: a 5 x 7 dot grid per character cell
        const int64_t cell_w = 600, cell_h = 840;
        const int64_t cx = floor_div(u, cell_w), cy = floor_div(v, cell_h);
        const int64_t gx = floor_mod(u, cell_w) / 100, gy = floor_mod(v, cell_h) / 100;
        const bool ink = gx >= 1 && gx <= 5 && gy >= 1 && gy <= 7 &&
                         (cell_hash(cx, cy * 64 + gy * 8 + gx, 4) & 3) == 0;
        rgb[0] = ink ? 0x0800 : 0xF800;
        rgb[1] = ink ? 0x0A00 : 0xF400;
        rgb[2] = ink ? 0x0C00 : 0xF000;
        return;
    }
    case 5: {  // diagonal ramps, a different slope per channel
        rgb[0] = static_cast<uint16_t>(floor_mod(u + v, 65536));
        rgb[1] = static_cast<uint16_t>(floor_mod(2 * u - v, 65536));
        rgb[2] = static_cast<uint16_t>(floor_mod(u * 3 + 7 * v, 65536));
        return;
    }
    default: {  // noise in 1/300-inch cells: any shift of a line or a pixel shows
        const uint64_t h = cell_hash(floor_div(u, 32), floor_div(v, 32), static_cast<uint64_t>(band));
        rgb[0] = static_cast<uint16_t>(h);
        rgb[1] = static_cast<uint16_t>(h >> 16);
        rgb[2] = static_cast<uint16_t>(h >> 32);
        return;
    }
    }
}

// A 35 mm strip across the holder: frames 1.42 x 0.94 inch every 1.5 inch,
// sprocket holes above and below, and a bright holder mark left of every
// frame. Frames show the flatbed picture at twice its scale.
constexpr int64_t kFilmPitch = 14400;                    // 1.5 inch
constexpr int64_t kFrameW = 13632, kFrameH = 9024;        // about 36 x 24 mm
constexpr int64_t kStripH = 13440;                        // 1.4 inch
constexpr int64_t kFrameLeft = 384;
constexpr int64_t kFrameTop = (kStripH - kFrameH) / 2;

uint16_t film_level(int64_t fx, int64_t fy) {
    const bool sprocket_row = fy < kStripH && ((fy >= 480 && fy < 1200) || (fy >= kStripH - 1200 && fy < kStripH - 480));
    const bool hole = sprocket_row && floor_mod(fx, 1795) < 900;
    const bool mark = fy < kStripH && fx < 192 && fy >= kFrameTop && fy < kFrameTop + 960;
    return hole ? 0xFC00 : mark ? 0xE000 : fy < kStripH ? 0x1400 : 0x0400;
}

// From 7 inches down the bed the transparency unit holds a strip holder on
// the open light: a dark plate with two columns of six frame windows either
// side of a rail, and bright round rail marks 1.5 inch apart, each level
// with the gap below a frame. The frames are 0.94 x 1.36 inch, their centres
// 0.79 inch left and 0.83 inch right of the rail and 0.72 inch above the
// mark that follows them. The left strip fills all six windows, the right
// one only the first four: the last two windows are empty and show the lamp.
constexpr int64_t kHolderTop = 7 * kUnitsPerInch;
constexpr int64_t kRailU = 3 * kUnitsPerInch;
constexpr int64_t kFirstMarkV = 82560;  // 8.6 inch
constexpr int64_t kHolderPitch = 14400;
constexpr int64_t kHolderMarks = 5;
constexpr int64_t kMarkRadius = 1008;
constexpr int64_t kPlateLeft = kRailU - 14400, kPlateRight = kRailU + 14400;
constexpr int64_t kPlateTop = kFirstMarkV - 14400, kPlateBottom = kFirstMarkV + 6 * kHolderPitch + 14400;
constexpr int64_t kHolderFrameW = 9024, kHolderFrameH = 13056;
constexpr int64_t kLeftFrameCentreU = kRailU - 7584, kRightFrameCentreU = kRailU + 7968;
constexpr int64_t kFrameAboveMark = 6912;
constexpr int kHolderFrames = 6;
constexpr int kRightStripFrames = 4;

void holder_rgb(int64_t u, int64_t v, uint16_t rgb[3]) {
    uint16_t level = 0xFF00;  // open light around the plate and through empty windows
    if (u >= kPlateLeft && u < kPlateRight && v >= kPlateTop && v < kPlateBottom) {
        level = 0x0400;
        const int64_t k = std::min<int64_t>(
            floor_div(v - kFirstMarkV + kFrameAboveMark + kHolderFrameH / 2, kHolderPitch), kHolderFrames - 1);
        const int64_t k_mark = floor_div(v - kFirstMarkV + kHolderPitch / 2, kHolderPitch);
        const int64_t du = u - kRailU, dv = v - (kFirstMarkV + k_mark * kHolderPitch);
        const int64_t frame_top = kFirstMarkV + k * kHolderPitch - kFrameAboveMark - kHolderFrameH / 2;
        const bool frame_row = k >= 0 && v >= frame_top && v < frame_top + kHolderFrameH;
        const int side = u < kRailU ? 0 : 1;
        const int64_t frame_left = (side == 0 ? kLeftFrameCentreU : kRightFrameCentreU) - kHolderFrameW / 2;
        if (k_mark >= 0 && k_mark < kHolderMarks && du * du + dv * dv <= kMarkRadius * kMarkRadius) {
            level = 0xFC00;
        } else if (frame_row && u >= frame_left && u < frame_left + kHolderFrameW) {
            if (side == 0 || k < kRightStripFrames) {
                flatbed_rgb((u - frame_left) * 2 + (k + side * kHolderFrames) * 977,
                            (v - frame_top) * 2 + 3 * kUnitsPerInch, rgb);
                return;
            }
            level = 0xFF00;
        }
    }
    rgb[0] = level;
    rgb[1] = static_cast<uint16_t>(level - 0x100);
    rgb[2] = static_cast<uint16_t>(level - 0x200);
}

void film_rgb(int64_t u, int64_t v, uint16_t rgb[3]) {
    if (v >= kHolderTop) {
        holder_rgb(u, v, rgb);
        return;
    }
    const int64_t pitch = kFilmPitch;
    const int64_t frame_w = kFrameW, frame_h = kFrameH;
    const int64_t strip_h = kStripH;
    const int64_t fx = floor_mod(u, pitch), fy = floor_mod(v, pitch);
    const int64_t top = (strip_h - frame_h) / 2;
    if (fy < strip_h && fx >= 384 && fx < 384 + frame_w && fy >= top && fy < top + frame_h) {
        flatbed_rgb((fx - 384) * 2 + floor_div(u, pitch) * 977, (fy - top) * 2 + 3 * kUnitsPerInch, rgb);
        return;
    }
    const uint16_t level = film_level(fx, fy);
    rgb[0] = level;
    rgb[1] = static_cast<uint16_t>(level + 0x100);
    rgb[2] = static_cast<uint16_t>(level + 0x200);
}

int64_t centre(int64_t origin_1200, int64_t index, uint32_t resolution) {
    const int64_t dpi = resolution == 0 ? 1 : resolution;
    return origin_1200 * 8 + floor_div(index * kUnitsPerInch + kUnitsPerInch / 2, dpi);
}

uint16_t grey_of(const uint16_t rgb[3]) {
    return static_cast<uint16_t>((rgb[0] * 19595u + rgb[1] * 38470u + rgb[2] * 7471u) >> 16);
}

void put16(uint8_t* out, uint16_t value) {
    out[0] = static_cast<uint8_t>(value >> 8);
    out[1] = static_cast<uint8_t>(value);
}

void set_rgb(uint16_t* rgb, uint16_t r, uint16_t g, uint16_t b) {
    rgb[0] = r;
    rgb[1] = g;
    rgb[2] = b;
}

}  // namespace

// The two bands that change from one line to the next, worked out per
// column once: the horizontal ramp's red and each centre modulo 2^16
// (the diagonal ramps wrap there, so 16-bit arithmetic gives them).
void FlatbedColumns::configure(const int64_t* u, size_t n) {
    ramp_red.resize(n);
    low16.resize(n);
    for (size_t i = 0; i < n; ++i) {
        ramp_red[i] = static_cast<uint16_t>(floor_mod(u[i], 4 * kUnitsPerInch) * 65535 / (4 * kUnitsPerInch - 1));
        low16[i] = static_cast<uint16_t>(floor_mod(u[i], 65536));
    }
}

namespace {

// One flatbed line at v for n pixel centres u (not necessarily in order),
// the band chosen once for the line rather than per pixel, hashes kept for
// as long as neighbouring pixels share a cell; columns, when given, hold
// the per-column parts of the same n centres.
void paint_flatbed(const int64_t* u, size_t n, int64_t v, uint16_t* rgb, const FlatbedColumns* columns) {
    const int band = static_cast<int>(floor_mod(floor_div(v, kBand), kBandCount));
    const int64_t in_band = floor_mod(v, kBand);
    if (columns != nullptr && band == 2) {
        const auto blue = static_cast<uint16_t>(in_band * 65535 / (kBand - 1));
        const uint16_t* red = columns->ramp_red.data();
        for (size_t i = 0; i < n; ++i, rgb += 3)
            set_rgb(rgb, red[i], static_cast<uint16_t>(65535 - red[i]), blue);
        return;
    }
    if (columns != nullptr && band == 5) {
        const auto v16 = static_cast<uint16_t>(floor_mod(v, 65536));
        const uint16_t* low = columns->low16.data();
        for (size_t i = 0; i < n; ++i, rgb += 3)
            set_rgb(rgb, static_cast<uint16_t>(low[i] + v16), static_cast<uint16_t>(2 * low[i] - v16),
                    static_cast<uint16_t>(3 * low[i] + 7 * v16));
        return;
    }
    switch (band) {
    case 0:
        for (size_t i = 0; i < n; ++i, rgb += 3) {
            const auto step = static_cast<uint16_t>(floor_mod(floor_div(u[i], kBand), 16) * 4369);
            set_rgb(rgb, step, static_cast<uint16_t>(step ^ 0x0100), static_cast<uint16_t>(step ^ 0x0200));
        }
        return;
    case 1:
        for (size_t i = 0; i < n; ++i, rgb += 3) {
            const auto* p = kPatches[floor_mod(floor_div(u[i], kBand), 12)];
            set_rgb(rgb, p[0], p[1], p[2]);
        }
        return;
    case 2: {
        constexpr int64_t period = 4 * kUnitsPerInch;
        const auto blue = static_cast<uint16_t>(in_band * 65535 / (kBand - 1));
        for (size_t i = 0; i < n; ++i, rgb += 3) {
            const auto red = static_cast<uint16_t>(floor_mod(u[i], period) * 65535 / (period - 1));
            set_rgb(rgb, red, static_cast<uint16_t>(65535 - red), blue);
        }
        return;
    }
    case 3: {
        const bool horizontal = in_band >= kBand / 2 && floor_mod(floor_div(v, 50), 2) == 0;
        for (size_t i = 0; i < n; ++i, rgb += 3) {
            const bool vertical = floor_mod(floor_div(u[i], 75), 2) == 0;
            if (vertical != horizontal)
                set_rgb(rgb, 0x1000, 0x1800, 0x2000);
            else
                set_rgb(rgb, 0xF000, 0xE800, 0xE000);
        }
        return;
    }
    case 4: {
        const int64_t cy = floor_div(v, 840), gy = floor_mod(v, 840) / 100;
        const bool row = gy >= 1 && gy <= 7;
        int64_t last_k = INT64_MIN;
        bool ink = false;
        for (size_t i = 0; i < n; ++i, rgb += 3) {
            const int64_t k = floor_div(u[i], 100);  // the dot column; six per character cell
            if (row && k != last_k) {
                last_k = k;
                const int64_t cx = floor_div(k, 6), gx = floor_mod(k, 6);
                ink = gx >= 1 && gx <= 5 && (cell_hash(cx, cy * 64 + gy * 8 + gx, 4) & 3) == 0;
            }
            if (row && ink)
                set_rgb(rgb, 0x0800, 0x0A00, 0x0C00);
            else
                set_rgb(rgb, 0xF800, 0xF400, 0xF000);
        }
        return;
    }
    case 5:
        for (size_t i = 0; i < n; ++i, rgb += 3)
            set_rgb(rgb, static_cast<uint16_t>(floor_mod(u[i] + v, 65536)),
                    static_cast<uint16_t>(floor_mod(2 * u[i] - v, 65536)),
                    static_cast<uint16_t>(floor_mod(u[i] * 3 + 7 * v, 65536)));
        return;
    default: {
        const int64_t cv = floor_div(v, 32);
        int64_t last_cu = INT64_MIN;
        uint64_t h = 0;
        for (size_t i = 0; i < n; ++i, rgb += 3) {
            const int64_t cu = floor_div(u[i], 32);
            if (cu != last_cu) {
                last_cu = cu;
                h = cell_hash(cu, cv, static_cast<uint64_t>(band));
            }
            set_rgb(rgb, static_cast<uint16_t>(h), static_cast<uint16_t>(h >> 16), static_cast<uint16_t>(h >> 32));
        }
        return;
    }
    }
}

}  // namespace

StripHolderLayout strip_holder_layout() {
    StripHolderLayout layout;
    layout.plate = {kPlateLeft, kPlateTop, kPlateRight, kPlateBottom, false};
    layout.rail_u = kRailU;
    for (int64_t k = 0; k < kHolderMarks; ++k)
        layout.mark_v.push_back(kFirstMarkV + k * kHolderPitch);
    for (int side = 0; side < 2; ++side)
        for (int k = 0; k < kHolderFrames; ++k) {
            const int64_t left = (side == 0 ? kLeftFrameCentreU : kRightFrameCentreU) - kHolderFrameW / 2;
            const int64_t top = kFirstMarkV + k * kHolderPitch - kFrameAboveMark - kHolderFrameH / 2;
            layout.frames.push_back(
                {left, top, left + kHolderFrameW, top + kHolderFrameH, side == 0 || k < kRightStripFrames});
        }
    return layout;
}

size_t chart_bytes_per_pixel(ChartMode mode) {
    switch (mode) {
    case ChartMode::LineArt: return 0;
    case ChartMode::Grey8: return 1;
    case ChartMode::Grey16: return 2;
    case ChartMode::Colour24: return 3;
    case ChartMode::Colour48: return 6;
    }
    return 0;
}

size_t chart_bytes_per_line(uint32_t pixels, ChartMode mode) {
    if (mode == ChartMode::LineArt)
        return (static_cast<size_t>(pixels) + 7) / 8;
    return static_cast<size_t>(pixels) * chart_bytes_per_pixel(mode);
}

void chart_rgb16(const ChartWindow& window, const ChartResolution& resolution, int64_t line,
                 uint32_t x, uint16_t rgb[3]) {
    const int64_t u = centre(window.left, x, resolution.x);
    const int64_t v = centre(window.top, line, resolution.y);
    if (window.source == ChartSource::Transparency)
        film_rgb(u, v, rgb);
    else
        flatbed_rgb(u, v, rgb);
}

void ChartPainter::configure(const ChartWindow& window, const ChartResolution& resolution,
                             ChartMode mode, const GammaTables* gamma) {
    m_window = window;
    m_resolution = resolution;
    m_mode = mode;
    m_gamma = gamma;
    m_bytes_per_line = chart_bytes_per_line(window.pixels, mode);
    m_columns.resize(window.pixels);
    for (uint32_t x = 0; x < window.pixels; ++x)
        m_columns[x] = centre(window.left, x, resolution.x);
    const bool film = window.source == ChartSource::Transparency;
    if (!film)
        m_flatbed.configure(m_columns.data(), m_columns.size());
    m_film_u.resize(film ? window.pixels : 0);
    m_film_fx.resize(film ? window.pixels : 0);
    for (size_t x = 0; film && x < window.pixels; ++x) {
        const int64_t u = m_columns[x];
        m_film_fx[x] = floor_mod(u, kFilmPitch);
        m_film_u[x] = (m_film_fx[x] - kFrameLeft) * 2 + floor_div(u, kFilmPitch) * 977;
    }
    m_rgb.resize(static_cast<size_t>(window.pixels) * 3);
    m_converted.resize(m_bytes_per_line);
    m_converted_valid = false;
    m_key = LineKey{};
}

// Two lines with the same key have the same picture.
ChartPainter::LineKey ChartPainter::key_of(int64_t v) const {
    if (m_window.source == ChartSource::Transparency && v >= kHolderTop)
        return {101, v, 0};
    if (m_window.source == ChartSource::Transparency)
        return {100, floor_mod(v, kFilmPitch), 0};
    const int band = static_cast<int>(floor_mod(floor_div(v, kBand), kBandCount));
    const int64_t in_band = floor_mod(v, kBand);
    switch (band) {
    case 0:
    case 1: return {band, 0, 0};
    case 2: return {band, in_band, 0};
    case 3: return {band, in_band >= kBand / 2 && floor_mod(floor_div(v, 50), 2) == 0, 0};
    case 4: {
        const int64_t gy = floor_mod(v, 840) / 100;
        if (gy < 1 || gy > 7)
            return {band, INT64_MIN, 0};
        return {band, floor_div(v, 840), gy};
    }
    case 5: return {band, v, 0};
    default: return {band, floor_div(v, 32), 0};
    }
}

void ChartPainter::paint(int64_t v) {
    const size_t n = m_window.pixels;
    uint16_t* rgb = m_rgb.data();
    if (m_window.source != ChartSource::Transparency) {
        paint_flatbed(m_columns.data(), n, v, rgb, &m_flatbed);
        return;
    }
    if (v >= kHolderTop) {
        for (size_t x = 0; x < n; ++x)
            holder_rgb(m_columns[x], v, rgb + x * 3);
        return;
    }
    const int64_t fy = floor_mod(v, kFilmPitch);
    const bool frame_row = fy < kStripH && fy >= kFrameTop && fy < kFrameTop + kFrameH;
    const int64_t frame_v = (fy - kFrameTop) * 2 + 3 * kUnitsPerInch;
    size_t x = 0;
    while (x < n) {
        const int64_t fx = m_film_fx[x];
        if (frame_row && fx >= kFrameLeft && fx < kFrameLeft + kFrameW) {
            size_t end = x + 1;
            while (end < n && m_film_fx[end] >= kFrameLeft && m_film_fx[end] < kFrameLeft + kFrameW)
                ++end;
            paint_flatbed(m_film_u.data() + x, end - x, frame_v, rgb + x * 3, nullptr);
            x = end;
            continue;
        }
        const uint16_t level = film_level(fx, fy);
        set_rgb(rgb + x * 3, level, static_cast<uint16_t>(level + 0x100), static_cast<uint16_t>(level + 0x200));
        ++x;
    }
}

// The kernel is chosen once per line by mode and tables; the loops index
// the tables directly, so no sample pays for a test or a call.
void ChartPainter::convert(uint8_t* out) const {
    const size_t n = m_window.pixels;
    const uint16_t* rgb = m_rgb.data();
    const GammaTables* tables =
        m_gamma != nullptr && m_gamma->loaded() && m_mode != ChartMode::LineArt ? m_gamma : nullptr;
    const int shift = tables != nullptr ? tables->index_shift() : 0;
    switch (m_mode) {
    case ChartMode::Colour24: {
        if (tables == nullptr) {
            for (size_t i = 0; i < n * 3; ++i)
                out[i] = static_cast<uint8_t>(rgb[i] >> 8);
            return;
        }
        const uint8_t* red = tables->table8(0);
        const uint8_t* green = tables->table8(1);
        const uint8_t* blue = tables->table8(2);
        for (size_t x = 0; x < n; ++x, rgb += 3, out += 3) {
            out[0] = red[rgb[0] >> shift];
            out[1] = green[rgb[1] >> shift];
            out[2] = blue[rgb[2] >> shift];
        }
        return;
    }
    case ChartMode::Colour48: {
        if (tables == nullptr) {
            for (size_t i = 0; i < n * 3; ++i)
                put16(out + i * 2, rgb[i]);
            return;
        }
        const uint16_t* red = tables->table(0);
        const uint16_t* green = tables->table(1);
        const uint16_t* blue = tables->table(2);
        for (size_t x = 0; x < n; ++x, rgb += 3, out += 6) {
            put16(out, red[rgb[0] >> shift]);
            put16(out + 2, green[rgb[1] >> shift]);
            put16(out + 4, blue[rgb[2] >> shift]);
        }
        return;
    }
    case ChartMode::Grey8: {
        if (tables == nullptr) {
            for (size_t x = 0; x < n; ++x)
                out[x] = static_cast<uint8_t>(grey_of(rgb + x * 3) >> 8);
            return;
        }
        const uint8_t* grey = tables->table8(0);
        for (size_t x = 0; x < n; ++x)
            out[x] = grey[grey_of(rgb + x * 3) >> shift];
        return;
    }
    case ChartMode::Grey16: {
        if (tables == nullptr) {
            for (size_t x = 0; x < n; ++x)
                put16(out + x * 2, grey_of(rgb + x * 3));
            return;
        }
        const uint16_t* grey = tables->table(0);
        for (size_t x = 0; x < n; ++x)
            put16(out + x * 2, grey[grey_of(rgb + x * 3) >> shift]);
        return;
    }
    case ChartMode::LineArt: {
        const unsigned threshold = m_window.threshold == 0 ? 128u : m_window.threshold;
        for (size_t byte = 0; byte < m_bytes_per_line; ++byte) {
            unsigned bits = 0;
            const size_t first = byte * 8, last = std::min(n, first + 8);
            for (size_t x = first; x < last; ++x)
                if ((grey_of(rgb + x * 3) >> 8) >= threshold)
                    bits |= 0x80u >> (x - first);
            out[byte] = static_cast<uint8_t>(bits);
        }
        return;
    }
    }
}

// Most bands repeat their picture for many lines: such a line is copied
// from the last one converted while the tables stay the same.
void ChartPainter::draw(int64_t line, uint8_t* out) {
    const int64_t v = centre(m_window.top, line, m_resolution.y);
    const LineKey key = key_of(v);
    const uint64_t generation = m_gamma != nullptr ? m_gamma->generation() : 0;
    if (!(key == m_key)) {
        paint(v);
        m_key = key;
    } else if (m_converted_valid && generation == m_converted_generation) {
        std::memcpy(out, m_converted.data(), m_bytes_per_line);
        return;
    }
    convert(out);
    std::memcpy(m_converted.data(), out, m_bytes_per_line);
    m_converted_generation = generation;
    m_converted_valid = true;
}

void render_chart_line(const ChartWindow& window, const ChartResolution& resolution,
                       ChartMode mode, int64_t line, uint8_t* out, const GammaTables* gamma) {
    ChartPainter painter;
    painter.configure(window, resolution, mode, gamma);
    painter.draw(line, out);
}

ChartImage render_chart(const ChartWindow& window, const ChartResolution& resolution,
                        ChartMode mode, const GammaTables* gamma) {
    ChartImage image;
    image.width = window.pixels;
    image.height = window.lines;
    image.mode = mode;
    image.bytes_per_line = chart_bytes_per_line(window.pixels, mode);
    image.data.resize(image.bytes_per_line * window.lines);
    ChartPainter painter;
    painter.configure(window, resolution, mode, gamma);
    for (uint32_t y = 0; y < window.lines; ++y)
        painter.draw(y, image.data.data() + y * image.bytes_per_line);
    return image;
}

}  // namespace scanner
