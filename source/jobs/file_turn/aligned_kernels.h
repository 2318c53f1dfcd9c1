// The kernels of a turn by whole quarters: runs of target pixels that copy
// one source pixel each, or blend two or four at the midpoints between them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "source/jobs/file_turn/samples.h"

namespace file_turn {

// Source points of a turn by whole quarters fall on pixel centres or
// midway between two or four of them, where bilinear weights are 0, 1/2
// or 1/4 and the rounded blend is an exact integer mean. Pixel x of the
// run reads at base + offsets[x]; its neighbour along the row's source
// axis lies row_step further on, along the column's column_step.
template <int Bytes, int Samples, bool RowHalf, bool ColumnHalf>
void blend_run(const uint8_t* base, const size_t* offsets, int count, size_t row_step, size_t column_step,
               int samples, uint8_t* out) {
    constexpr int kShift = int{RowHalf} + int{ColumnHalf};
    constexpr uint32_t kRound = kShift == 0 ? 0 : 1u << (kShift - 1);
    const int n = Samples != 0 ? Samples : samples;
    const size_t pixel = static_cast<size_t>(n) * Bytes;
    for (int i = 0; i < count; ++i, out += pixel) {
        const uint8_t* p = base + offsets[i];
        for (int k = 0; k < n; ++k) {
            const uint8_t* q = p + static_cast<size_t>(k) * Bytes;
            uint32_t v = load_sample<Bytes>(q);
            if constexpr (RowHalf)
                v += load_sample<Bytes>(q + row_step);
            if constexpr (ColumnHalf)
                v += load_sample<Bytes>(q + column_step);
            if constexpr (RowHalf && ColumnHalf)
                v += load_sample<Bytes>(q + row_step + column_step);
            store_sample<Bytes>(out + static_cast<size_t>(k) * Bytes, (v + kRound) >> kShift);
        }
    }
}

template <int Pixel>
void copy_run(const uint8_t* base, const size_t* offsets, int count, size_t bytes_per_pixel, uint8_t* out) {
    const size_t pixel = Pixel != 0 ? static_cast<size_t>(Pixel) : bytes_per_pixel;
    for (int i = 0; i < count; ++i, out += pixel)
        std::memcpy(out, base + offsets[i], pixel);
}

template <int Bytes, int Samples>
void blend_any(bool row_half, bool column_half, const uint8_t* base, const size_t* offsets, int count,
               size_t row_step, size_t column_step, int samples, uint8_t* out) {
    if (row_half && column_half)
        blend_run<Bytes, Samples, true, true>(base, offsets, count, row_step, column_step, samples, out);
    else if (row_half)
        blend_run<Bytes, Samples, true, false>(base, offsets, count, row_step, column_step, samples, out);
    else if (column_half)
        blend_run<Bytes, Samples, false, true>(base, offsets, count, row_step, column_step, samples, out);
    else
        blend_run<Bytes, Samples, false, false>(base, offsets, count, row_step, column_step, samples, out);
}

}  // namespace file_turn
