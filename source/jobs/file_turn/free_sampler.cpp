#include "source/jobs/file_turn/free_sampler.h"

#include <algorithm>
#include <cstring>

#include "source/jobs/file_turn/samples.h"

namespace file_turn {
namespace {

// Where a target pixel samples the source, through the transform.
struct NearestCell {
    int sx;
    int sy;
};
struct BilinearCell {
    int ix;
    int iy;
    float fx;
    float fy;
};

// Inlined into every kernel: the call would cost as much as the mapping.
[[gnu::always_inline]] inline NearestCell nearest_cell(const TurnGeometry& g, int x, int y) {
    NearestCell cell{};
    g.transform.MapNearest(g.sample_x[static_cast<size_t>(x)], g.sample_y[static_cast<size_t>(y)], &cell.sx,
                           &cell.sy);
    return cell;
}

[[gnu::always_inline]] inline BilinearCell bilinear_cell(const TurnGeometry& g, int x, int y) {
    BilinearCell cell{};
    g.transform.MapBilinear(g.sample_x[static_cast<size_t>(x)], g.sample_y[static_cast<size_t>(y)], &cell.ix,
                            &cell.iy, &cell.fx, &cell.fy);
    return cell;
}

}  // namespace

RowSource::RowSource(HANDLE file, int row_bytes, int row_count)
    : m_file(file), m_row_bytes(row_bytes), m_row_count(row_count), m_spare(static_cast<size_t>(row_bytes), 0) {}

bool RowSource::load(int first, int last) {
    if (!LoadRowWindow(m_file, m_slots, m_slot_count, first, last, m_row_bytes, m_row_count))
        return false;
    m_window_first = m_slots[0].row;
    m_window_count = 0;
    while (m_window_count < m_slot_count && m_slots[m_window_count].row == m_window_first + m_window_count)
        ++m_window_count;
    return true;
}

const uint8_t* RowSource::read_spare(int row) {
    if (!ReadRawFileRow(m_file, row, m_spare.data(), m_row_bytes))
        std::memset(m_spare.data(), 255, m_spare.size());
    return m_spare.data();
}

FreeSampler::FreeSampler(const TurnGeometry& g) : m_geometry(g) {
    if (!g.bilinear) {
        switch (g.bytes_per_pixel) {
        case 1: choose_nearest<1>(); break;
        case 2: choose_nearest<2>(); break;
        case 3: choose_nearest<3>(); break;
        case 6: choose_nearest<6>(); break;
        default: choose_nearest<0>(); break;
        }
        return;
    }
    const int samples = g.bytes_per_pixel / g.sample_bytes;
    if (g.sample_bytes == 1 && samples == 3)
        choose_bilinear<1, 3>();
    else if (g.sample_bytes == 1 && samples == 1)
        choose_bilinear<1, 1>();
    else if (g.sample_bytes == 2 && samples == 3)
        choose_bilinear<2, 3>();
    else if (g.sample_bytes == 2)
        choose_bilinear<2, 0>();
    else
        choose_bilinear<1, 0>();
}

template <int Pixel>
void FreeSampler::choose_nearest() {
    m_edge = &FreeSampler::nearest<Pixel>;
    m_inside = &FreeSampler::nearest_inside<Pixel>;
}

template <int Bytes, int Samples>
void FreeSampler::choose_bilinear() {
    m_edge = &FreeSampler::bilinear<Bytes, Samples>;
    // A turn by whole quarters comes here only when its axis plans fail, and
    // then its inside rows sample whole pixels, where the blend is a copy.
    const bool whole_quarters = m_geometry.transform.cos_angle() == 0.0f || m_geometry.transform.sin_angle() == 0.0f;
    m_inside = whole_quarters ? &FreeSampler::bilinear_inside<Bytes, Samples, true>
                              : &FreeSampler::bilinear_inside<Bytes, Samples, false>;
}

// The transform is affine and the sample positions grow with x, so along
// the row the mapped cells lie between those of its two ends; rounding
// moves a pixel's cell at most one from there, which the margin of one
// allows for.
bool FreeSampler::inside(int x0, int x1, int y, const RowSource& rows) const {
    const TurnGeometry& g = m_geometry;
    int low_x = 0;
    int high_x = 0;
    int low_y = 0;
    int high_y = 0;
    if (g.bilinear) {
        const BilinearCell a = bilinear_cell(g, x0, y);
        const BilinearCell b = bilinear_cell(g, x1 - 1, y);
        // A cell reads its right and lower neighbours too.
        low_x = std::min(a.ix, b.ix);
        high_x = std::max(a.ix, b.ix) + 1;
        low_y = std::min(a.iy, b.iy);
        high_y = std::max(a.iy, b.iy) + 1;
    } else {
        const NearestCell a = nearest_cell(g, x0, y);
        const NearestCell b = nearest_cell(g, x1 - 1, y);
        low_x = std::min(a.sx, b.sx);
        high_x = std::max(a.sx, b.sx);
        low_y = std::min(a.sy, b.sy);
        high_y = std::max(a.sy, b.sy);
    }
    return low_x >= 1 && high_x + 1 < g.source_width && low_y >= 1 && high_y + 1 < g.source_height &&
           rows.holds(low_y - 1, high_y + 1);
}

template <int Pixel>
void FreeSampler::nearest(int x0, int x1, int y, uint8_t* out, RowSource& rows) const {
    const TurnGeometry& g = m_geometry;
    const size_t bpp = Pixel != 0 ? static_cast<size_t>(Pixel) : static_cast<size_t>(g.bytes_per_pixel);
    for (int x = x0; x < x1; ++x, out += bpp) {
        NearestCell c = nearest_cell(g, x, y);
        if (c.sx < -1 || c.sx > g.source_width || c.sy < -1 || c.sy > g.source_height) {
            std::memset(out, 255, bpp);
            continue;
        }
        // One pixel beyond an edge repeats the edge.
        c.sx = std::clamp(c.sx, 0, g.source_width - 1);
        c.sy = std::clamp(c.sy, 0, g.source_height - 1);
        std::memcpy(out, rows.row(c.sy) + static_cast<size_t>(c.sx) * bpp, bpp);
    }
}

template <int Pixel>
void FreeSampler::nearest_inside(int x0, int x1, int y, uint8_t* out, RowSource& rows) const {
    const TurnGeometry& g = m_geometry;
    const size_t bpp = Pixel != 0 ? static_cast<size_t>(Pixel) : static_cast<size_t>(g.bytes_per_pixel);
    for (int x = x0; x < x1; ++x, out += bpp) {
        const NearestCell c = nearest_cell(g, x, y);
        std::memcpy(out, rows.held(c.sy) + static_cast<size_t>(c.sx) * bpp, bpp);
    }
}

// Each sample interpolates whole: a 16-bit sample is one value, not two
// bytes blended apart.
template <int Bytes, int Samples>
void FreeSampler::bilinear(int x0, int x1, int y, uint8_t* out, RowSource& rows) const {
    const TurnGeometry& g = m_geometry;
    constexpr int kMaxSamples = 8;
    const size_t bpp = static_cast<size_t>(g.bytes_per_pixel);
    const int samples = Samples != 0 ? Samples : g.bytes_per_pixel / Bytes;
    for (int x = x0; x < x1; ++x, out += bpp) {
        const BilinearCell c = bilinear_cell(g, x, y);
        const int ix = c.ix;
        const int iy = c.iy;
        const float fx = c.fx;
        const float fy = c.fy;
        if (ix < 0 || ix + 1 >= g.source_width || iy < 0 || iy + 1 >= g.source_height) {
            if (ix < -1 || ix >= g.source_width || iy < -1 || iy >= g.source_height) {
                std::memset(out, 255, bpp);
                continue;
            }
            const int cx = std::max(ix, 0);
            const int cy = std::max(iy, 0);
            std::memcpy(out, rows.row(cy) + static_cast<size_t>(cx) * bpp, bpp);
            continue;
        }
        // The upper row may be the spare row, which the lower one reuses:
        // its samples are taken first.
        const uint8_t* upper = rows.row(iy) + static_cast<size_t>(ix) * bpp;
        uint32_t top_left[kMaxSamples];
        uint32_t top_right[kMaxSamples];
        for (int k = 0; k < samples; ++k) {
            top_left[k] = load_sample<Bytes>(upper + k * Bytes);
            top_right[k] = load_sample<Bytes>(upper + bpp + k * Bytes);
        }
        const uint8_t* lower = rows.row(iy + 1) + static_cast<size_t>(ix) * bpp;
        // On whole or half pixels the formula below is exact in floating
        // point and equals these integer means, which cost a fraction of it.
        if ((fx == 0.0f || fx == 0.5f) && (fy == 0.0f || fy == 0.5f)) {
            for (int k = 0; k < samples; ++k) {
                uint32_t v = top_left[k];
                if (fx != 0.0f && fy != 0.0f)
                    v = (v + top_right[k] + load_sample<Bytes>(lower + k * Bytes) +
                         load_sample<Bytes>(lower + bpp + k * Bytes) + 2) >> 2;
                else if (fx != 0.0f)
                    v = (v + top_right[k] + 1) >> 1;
                else if (fy != 0.0f)
                    v = (v + load_sample<Bytes>(lower + k * Bytes) + 1) >> 1;
                store_sample<Bytes>(out + k * Bytes, v);
            }
            continue;
        }
        const float left_weight = 1.0f - fx;
        const float top_weight = 1.0f - fy;
        for (int k = 0; k < samples; ++k) {
            const auto bottom_left = static_cast<float>(load_sample<Bytes>(lower + k * Bytes));
            const auto bottom_right = static_cast<float>(load_sample<Bytes>(lower + bpp + k * Bytes));
            const float value = top_weight * (static_cast<float>(top_left[k]) * left_weight +
                                              static_cast<float>(top_right[k]) * fx) +
                                fy * (bottom_left * left_weight + bottom_right * fx) + 0.5f;
            store_sample<Bytes>(out + k * Bytes, static_cast<uint32_t>(value));
        }
    }
}

// On whole and half pixels the blend below gives the integer means the
// edge kernel takes there, as it is exact in floating point; only a turn by
// whole quarters (Copies) samples whole pixels often enough to test each
// pixel for the copy that costs a fraction of the blend.
template <int Bytes, int Samples, bool Copies>
void FreeSampler::bilinear_inside(int x0, int x1, int y, uint8_t* out, RowSource& rows) const {
    const TurnGeometry& g = m_geometry;
    const size_t bpp = static_cast<size_t>(g.bytes_per_pixel);
    const int samples = Samples != 0 ? Samples : g.bytes_per_pixel / Bytes;
    for (int x = x0; x < x1; ++x, out += bpp) {
        const BilinearCell c = bilinear_cell(g, x, y);
        const uint8_t* upper = rows.held(c.iy) + static_cast<size_t>(c.ix) * bpp;
        const uint8_t* lower = rows.held(c.iy + 1) + static_cast<size_t>(c.ix) * bpp;
        if constexpr (Copies) {
            if (c.fx == 0.0f && c.fy == 0.0f) {
                std::memcpy(out, upper, bpp);
                continue;
            }
        }
        const float left_weight = 1.0f - c.fx;
        const float top_weight = 1.0f - c.fy;
        for (int k = 0; k < samples; ++k) {
            const auto top_left = static_cast<float>(load_sample<Bytes>(upper + k * Bytes));
            const auto top_right = static_cast<float>(load_sample<Bytes>(upper + bpp + k * Bytes));
            const auto bottom_left = static_cast<float>(load_sample<Bytes>(lower + k * Bytes));
            const auto bottom_right = static_cast<float>(load_sample<Bytes>(lower + bpp + k * Bytes));
            const float value = top_weight * (top_left * left_weight + top_right * c.fx) +
                                c.fy * (bottom_left * left_weight + bottom_right * c.fx) + 0.5f;
            store_sample<Bytes>(out + k * Bytes, static_cast<uint32_t>(value));
        }
    }
}

}  // namespace file_turn
