#include "imaging/sharpen.h"

#include <cstring>

namespace imaging {
namespace {

struct Neighbourhood {
    int32_t c, n, w, e, s, nw, ne, sw, se;
};

int32_t clamp_to(int32_t v, int32_t high) { return v < 0 ? 0 : (v > high ? high : v); }

// The kernels on 8-bit values, without the clamp; the 16-bit twin scales.
template <int Kind>
int32_t kernel(const Neighbourhood& p, int32_t k) {
    if constexpr (Kind == 1)
        return (8 * p.c - p.n - p.w - p.e - p.s) >> 2;
    else if constexpr (Kind == 2)
        return (12 * p.c - p.n - p.w - p.e - p.s - p.nw - p.ne - p.sw - p.se) >> 2;
    else if constexpr (Kind == 3)
        return (p.n + p.w + 4 * p.c + p.e + p.s) >> 3;
    else if constexpr (Kind == 4)
        return (p.n + p.w + p.e + p.s) >> 2;
    else if constexpr (Kind == 5)
        return p.c + (((4 * p.c - p.n - p.w - p.e - p.s) * k) >> 7);
    else
        return p.c + ((((4 * p.c - p.n - p.w - p.e - p.s) >> 2) * k) >> 7);
}

template <int Kind, typename Sample>
Sample filter_sample(const Sample* up, const Sample* mid, const Sample* down, int i, int left, int right,
                     int32_t k) {
    if constexpr (sizeof(Sample) == 1) {
        const Neighbourhood p{mid[i],  up[i],    mid[left], mid[right], down[i],
                              up[left], up[right], down[left], down[right]};
        return static_cast<Sample>(clamp_to(kernel<Kind>(p, k), 255));
    } else {
        const Neighbourhood p{mid[i] >> 8,  up[i] >> 8,    mid[left] >> 8,
                              mid[right] >> 8, down[i] >> 8, up[left] >> 8,
                              up[right] >> 8, down[left] >> 8, down[right] >> 8};
        if constexpr (Kind == 6) {
            const int32_t correction = kernel<6>(p, k) - p.c;
            return static_cast<Sample>(clamp_to(mid[i] + correction * 256, 65535));
        } else {
            return static_cast<Sample>(clamp_to(kernel<Kind>(p, k) * 256, 65535));
        }
    }
}

// The first and last pixel of a line stand in for their missing side
// neighbours; they are done apart, so the loop over the rest of the line
// tests nothing and the compiler can run it several samples at a time.
template <int Kind, typename Sample>
void filter_line(Sample* out, const Sample* up, const Sample* mid, const Sample* down, int width,
                 int samples, int32_t k) {
    const int count = width * samples;
    const int head = samples < count ? samples : count;
    for (int i = 0; i < head; ++i)
        out[i] = filter_sample<Kind>(up, mid, down, i, i, i + samples < count ? i + samples : i, k);
    for (int i = samples; i < count - samples; ++i)
        out[i] = filter_sample<Kind>(up, mid, down, i, i - samples, i + samples, k);
    for (int i = count - samples > samples ? count - samples : samples; i < count; ++i)
        out[i] = filter_sample<Kind>(up, mid, down, i, i - samples, i, k);
}

template <int Kind, typename Sample>
void filter_lines(const uint8_t* first_row, uint8_t* output, size_t stride, int width,
                  int samples, int first_line, int rows, int total_lines, int32_t k) {
    for (int r = 0; r < rows; ++r) {
        const int line = first_line + r;
        const uint8_t* mid = first_row + static_cast<ptrdiff_t>(r) * static_cast<ptrdiff_t>(stride);
        const uint8_t* up = line == 0 ? mid : mid - stride;
        const uint8_t* down = line >= total_lines - 1 ? mid : mid + stride;
        filter_line<Kind>(reinterpret_cast<Sample*>(output + r * stride),
                          reinterpret_cast<const Sample*>(up), reinterpret_cast<const Sample*>(mid),
                          reinterpret_cast<const Sample*>(down), width, samples, k);
    }
}

using FilterFn = void (*)(const uint8_t*, uint8_t*, size_t, int, int, int, int, int, int32_t);

template <typename Sample>
FilterFn choose(int kind) {
    switch (kind) {
    case 1: return filter_lines<1, Sample>;
    case 2: return filter_lines<2, Sample>;
    case 3: return filter_lines<3, Sample>;
    case 4: return filter_lines<4, Sample>;
    case 5: return filter_lines<5, Sample>;
    case 6: return filter_lines<6, Sample>;
    default: return nullptr;
    }
}

}  // namespace

int SharpenStrip(const SharpenParams& params, const uint8_t* input, uint8_t* output,
                 size_t stride, int width, int samples, int bits, int* line_count, int lines_done,
                 int total_lines, int* held) {
    *held = 0;
    const int count = *line_count;
    const bool first = params.first_strip;
    const uint8_t* first_row = first ? input : input - stride;
    const int available = count + (first ? 0 : 1);
    const int remaining = total_lines - lines_done;
    const bool completes = lines_done + available >= total_lines;
    int rows = completes ? available : available - 1;
    if (rows > remaining)
        rows = remaining;
    if (rows < 0)
        rows = 0;
    *line_count = rows;
    const FilterFn filter = bits == 16 ? choose<uint16_t>(params.kind) : choose<uint8_t>(params.kind);
    if (!filter) {
        for (int r = 0; r < rows; ++r)
            std::memcpy(output + r * stride, first_row + r * stride, stride);
        return 0;
    }
    filter(first_row, output, stride, width, samples, lines_done, rows, total_lines,
           params.strength);
    return 0;
}

}  // namespace imaging
