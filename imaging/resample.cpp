#include "imaging/resample.h"

#include <cstring>
#include <numeric>
#include <utility>

namespace imaging {
namespace {

// Exact unsigned division by a divisor fixed for a whole pass, as a multiply
// and a shift: for d > 0, l = ceil(log2 d) and m = floor(2^(32+l) / d) + 1,
// floor(n x m / 2^(32+l)) = floor(n / d) for every 32-bit n. The sums here
// are never negative, so the truncating division of the design is the same.
// Every sum is an int32, so n < 2^31 and, with m <= 2^33, the product fits
// 64 bits.
class Divider {
public:
    explicit Divider(uint32_t d) {
        int l = 0;
        while ((uint64_t{1} << l) < d)
            ++l;
        m_shift = 32 + l;
        m_multiplier = static_cast<uint64_t>((static_cast<unsigned __int128>(1) << m_shift) / d) + 1;
    }
    uint32_t operator()(uint32_t n) const { return static_cast<uint32_t>((n * m_multiplier) >> m_shift); }

private:
    uint64_t m_multiplier;
    int m_shift;
};

// A divisor that is a power of two is a shift; any other a multiply.
struct ShiftDivide {
    int shift;
    uint32_t operator()(uint32_t n) const { return n >> shift; }
};
struct MultiplyDivide {
    Divider divider;
    uint32_t operator()(uint32_t n) const { return divider(n); }
};

// A reduction by a whole factor k averages each run of k input pixels:
// with source = k x target the phase returns to 0 after every k pixels, so
// (sum + v x target) / source is the sum of the k values divided by k.
template <typename Sample>
bool area_line_whole_factor(Sample* out, int target, int out_width, const Sample* in, int source,
                            int in_width, int samples) {
    if (source % target != 0 || static_cast<int64_t>(out_width) * (source / target) > in_width)
        return false;
    const int k = source / target;
    if (k == 1) {  // the same resolution: each pixel is its own mean
        std::memcpy(out, in, static_cast<size_t>(out_width) * samples * sizeof(Sample));
        return true;
    }
    const Divider by_k(static_cast<uint32_t>(k));
    if (k == 2 && samples == 3) {
        for (int o = 0; o < out_width; ++o, in += 6, out += 3) {
            out[0] = static_cast<Sample>((in[0] + in[3]) >> 1);
            out[1] = static_cast<Sample>((in[1] + in[4]) >> 1);
            out[2] = static_cast<Sample>((in[2] + in[5]) >> 1);
        }
        return true;
    }
    for (int o = 0; o < out_width; ++o) {
        for (int c = 0; c < samples; ++c) {
            uint32_t sum = 0;
            for (int j = 0; j < k; ++j)
                sum += in[j * samples + c];
            out[c] = static_cast<Sample>(by_k(sum));
        }
        in += k * samples;
        out += samples;
    }
    return true;
}

// The walk along the input is the same for every sample of a pixel, so it
// runs once per pixel and moves its Samples samples together; pixels lie
// step samples apart (step > Samples walks one channel of wider pixels).
template <typename Sample, int Samples, typename Divide>
void area_line_pixels(Sample* out, int target, int out_width, const Sample* in, int source,
                      int in_width, int step, const Divide& by_source) {
    int32_t sum[Samples] = {};
    int32_t p = 0;
    int index = 0;
    for (int o = 0; o < out_width; ++o, out += step) {
        for (;;) {
            p += target;
            const Sample* v = in + static_cast<ptrdiff_t>(index < in_width ? index : in_width - 1) * step;
            ++index;
            if (p < source) {
                for (int c = 0; c < Samples; ++c)
                    sum[c] += v[c] * target;
                continue;
            }
            p -= source;
            for (int c = 0; c < Samples; ++c) {
                out[c] = static_cast<Sample>(by_source(static_cast<uint32_t>(sum[c] + v[c] * (target - p))));
                sum[c] = v[c] * p;
            }
            break;
        }
    }
}

template <typename Sample, typename Divide>
void area_line_divided(Sample* out, int target, int out_width, const Sample* in, int source, int in_width,
                       int samples, const Divide& by_source) {
    if (samples == 3) {
        area_line_pixels<Sample, 3>(out, target, out_width, in, source, in_width, 3, by_source);
        return;
    }
    for (int c = 0; c < samples; ++c)
        area_line_pixels<Sample, 1>(out + c, target, out_width, in + c, source, in_width, samples, by_source);
}

template <typename Sample>
void area_line(Sample* out, int target, int out_width, const Sample* in, int source, int in_width,
               int samples) {
    if (area_line_whole_factor(out, target, out_width, in, source, in_width, samples))
        return;
    // The walk's phase, weights and sums are all multiples of the two
    // resolutions' greatest common divisor: dividing both by it leaves
    // every mean as it was, and a source that becomes a power of two (240
    // dpi to 150 is 8 to 5, 480 to 300 the same) divides by a shift.
    const int common = std::gcd(target, source);
    const int t = target / common;
    const int s = source / common;
    if ((s & (s - 1)) == 0) {
        int shift = 0;
        while ((1 << shift) < s)
            ++shift;
        area_line_divided(out, t, out_width, in, s, in_width, samples, ShiftDivide{shift});
        return;
    }
    area_line_divided(out, t, out_width, in, s, in_width, samples,
                      MultiplyDivide{Divider(static_cast<uint32_t>(s))});
}

template <typename Sample>
void linear_line(Sample* out, int target, int out_width, const Sample* in, int source,
                 int in_width, int samples) {
    for (int c = 0; c < samples; ++c) {
        int32_t previous = in[c];
        int32_t current = previous;
        int32_t t = source / 2;
        int index = 0;
        for (int o = 0; o < out_width; ++o) {
            if (t >= target) {
                t -= target;
                previous = current;
                if (index + 1 < in_width)
                    current = in[++index * samples + c];
            }
            out[o * samples + c] =
                static_cast<Sample>((current * t + previous * (target - t)) / target);
            t += source;
        }
    }
}

using Line8 = void (*)(uint8_t*, int, int, const uint8_t*, int, int, int);
using Line16 = void (*)(uint16_t*, int, int, const uint16_t*, int, int, int);

int resample_x(Line8 line, Line16 line16, uint8_t* out, int target, int out_width, const uint8_t* in, int source,
               int in_width, int lines, int bits, int samples, uint8_t* scratch) {
    // A zero resolution or an empty line has nothing to average over.
    if (target <= 0 || source <= 0 || in_width <= 0 || out_width <= 0 || lines <= 0)
        return 0;
    if (bits == 16) {
        const size_t in_line = static_cast<size_t>(in_width) * samples;
        const size_t out_line = static_cast<size_t>(out_width) * samples;
        for (int y = 0; y < lines; ++y)
            line16(reinterpret_cast<uint16_t*>(out) + y * out_line, target, out_width,
                 reinterpret_cast<const uint16_t*>(in) + y * in_line, source, in_width, samples);
        return 0;
    }
    if (bits == 1) {
        if (!scratch)
            return 0;
        uint8_t* expanded = scratch;
        uint8_t* resampled = scratch + in_width;
        for (int y = 0; y < lines; ++y) {
            ExpandBits(expanded, in + static_cast<size_t>(y) * (in_width / 8), in_width);
            line(resampled, target, out_width, expanded, source, in_width, 1);
            PackBits(out + static_cast<size_t>(y) * (out_width / 8), resampled, out_width);
        }
        return 0;
    }
    const size_t in_line = static_cast<size_t>(in_width) * samples;
    const size_t out_line = static_cast<size_t>(out_width) * samples;
    for (int y = 0; y < lines; ++y)
        line(out + y * out_line, target, out_width, in + y * in_line, source, in_width, samples);
    return 0;
}

template <typename Sample>
void accumulate(int32_t* sums, const Sample* line, int count, int32_t weight) {
    for (int i = 0; i < count; ++i)
        sums[i] += line[i] * weight;
}

template <typename Sample>
void restart_sums(int32_t* sums, const Sample* line, int count, int32_t tail) {
    for (int i = 0; i < count; ++i)
        sums[i] = line[i] * tail;
}

template <typename Sample, typename Divide>
void emit_area(Sample* out, int32_t* sums, const Sample* line, int count, int32_t head,
               int32_t tail, const Divide& divide) {
    for (int i = 0; i < count; ++i) {
        const int32_t v = line[i];
        out[i] = static_cast<Sample>(divide(static_cast<uint32_t>(sums[i] + v * head)));
        sums[i] = v * tail;
    }
}

// The mean of K whole lines lying stride bytes apart, for a whole factor
// K whose lines all lie in one strip: no sums to carry.
template <int K, typename Sample>
void mean_of_lines(Sample* out, const uint8_t* first, size_t stride, int count) {
    constexpr int kShift = K == 2 ? 1 : 2;
    const Sample* lines[K];
    for (int j = 0; j < K; ++j)
        lines[j] = reinterpret_cast<const Sample*>(first + static_cast<size_t>(j) * stride);
    for (int i = 0; i < count; ++i) {
        uint32_t sum = 0;
        for (int j = 0; j < K; ++j)
            sum += lines[j][i];
        out[i] = static_cast<Sample>(sum >> kShift);
    }
}

// One strip of the across-lines area average, with its kernels fixed for
// the strip: sample type, divisor form and, for a whole factor of 2 or 4,
// whole output lines made straight from their input lines.
template <typename Sample, typename Divide>
int area_y_strip(uint8_t* out, int target, int out_total, int out_done, const uint8_t* in, int source,
                 int in_total, int in_lines, int in_done, AreaYState& state, int bytes_per_line, int max_out,
                 bool whole_factor, const Divide& divide) {
    const int count = bytes_per_line / static_cast<int>(sizeof(Sample));
    const int32_t weight = whole_factor ? 1 : target;
    const int k = whole_factor ? source / target : 0;
    int made = 0;
    const auto keep = [&] { return out_done + made < out_total && made < max_out; };
    const auto read_line = [&](const uint8_t* bytes) {
        const Sample* line = reinterpret_cast<const Sample*>(bytes);
        state.phase += target;
        if (state.phase < source) {
            accumulate(state.sums, line, count, weight);
            return;
        }
        state.phase -= source;
        const int32_t head = whole_factor ? 1 : target - state.phase;
        const int32_t tail = whole_factor ? 0 : state.phase;
        // Past the image's last output line (or the buffer) the sums still
        // advance, so the phase stays that of the whole image.
        if (!keep()) {
            restart_sums(state.sums, line, count, tail);
            return;
        }
        emit_area(reinterpret_cast<Sample*>(out + static_cast<size_t>(made) * bytes_per_line), state.sums, line,
                  count, head, tail, divide);
        ++made;
    };
    // The last input line is kept first: the output may overwrite the input.
    if (in_lines > 0) {
        std::memcpy(state.last_line, in + static_cast<size_t>(in_lines - 1) * bytes_per_line, bytes_per_line);
        state.have_last = true;
    }
    const auto stride = static_cast<size_t>(bytes_per_line);
    int i = 0;
    while (i < in_lines) {
        // At phase 0 of a whole factor the sums are all 0 and the next k
        // lines make one output line; past the kept lines they make none.
        if ((k == 2 || k == 4) && state.phase == 0 && i + k <= in_lines && keep()) {
            const uint8_t* first = in + static_cast<size_t>(i) * bytes_per_line;
            Sample* line = reinterpret_cast<Sample*>(out + static_cast<size_t>(made) * bytes_per_line);
            if (k == 2)
                mean_of_lines<2>(line, first, stride, count);
            else
                mean_of_lines<4>(line, first, stride, count);
            ++made;
            i += k;
            continue;
        }
        read_line(in + static_cast<size_t>(i) * bytes_per_line);
        ++i;
    }
    if (in_done + in_lines >= in_total && state.have_last) {
        // The bottom of the image is filled to its full height from the last
        // input line; each read advances the phase, so the loop ends.
        while (keep())
            read_line(state.last_line);
    }
    return made;
}

template <typename Sample>
int area_y_divided(uint8_t* out, int target, int out_total, int out_done, const uint8_t* in, int source,
                   int in_total, int in_lines, int in_done, AreaYState& state, int bytes_per_line, int max_out) {
    // With source = k x target every output line is the mean of k whole
    // input lines, so the sums can count values instead of value x target
    // and divide by k. The choice depends only on the two resolutions, so
    // it holds for every strip of the image.
    const bool whole_factor = source % target == 0;
    const auto divisor = static_cast<uint32_t>(whole_factor ? source / target : source);
    if ((divisor & (divisor - 1)) == 0) {
        int shift = 0;
        while ((uint32_t{1} << shift) < divisor)
            ++shift;
        return area_y_strip<Sample>(out, target, out_total, out_done, in, source, in_total, in_lines, in_done,
                                    state, bytes_per_line, max_out, whole_factor, ShiftDivide{shift});
    }
    return area_y_strip<Sample>(out, target, out_total, out_done, in, source, in_total, in_lines, in_done, state,
                                bytes_per_line, max_out, whole_factor, MultiplyDivide{Divider(divisor)});
}

template <typename Sample>
void interpolate(Sample* out, const Sample* previous, const Sample* current, int count,
                 int32_t phase, int32_t target) {
    for (int i = 0; i < count; ++i)
        out[i] = static_cast<Sample>((current[i] * phase + previous[i] * (target - phase)) / target);
}

}  // namespace

void ExpandBits(uint8_t* out, const uint8_t* in, int pixels) {
    for (int i = 0; i < pixels; ++i)
        out[i] = (in[i >> 3] & (0x80 >> (i & 7))) ? 255 : 0;
}

void PackBits(uint8_t* out, const uint8_t* in, int pixels) {
    for (int i = 0; i < pixels; i += 8) {
        uint8_t byte = 0;
        for (int b = 0; b < 8 && i + b < pixels; ++b)
            if (in[i + b] >= 128)
                byte |= static_cast<uint8_t>(0x80 >> b);
        out[i >> 3] = byte;
    }
}

int AreaResampleX(uint8_t* out, int target, int out_width, const uint8_t* in, int source,
                  int in_width, int lines, int bits, int samples, uint8_t* scratch) {
    return resample_x(area_line<uint8_t>, area_line<uint16_t>, out, target, out_width, in, source, in_width, lines,
                      bits, samples, scratch);
}

int LinearResampleX(uint8_t* out, int target, int out_width, const uint8_t* in, int source,
                    int in_width, int lines, int bits, int samples, uint8_t* scratch) {
    return resample_x(linear_line<uint8_t>, linear_line<uint16_t>, out, target, out_width, in, source, in_width, lines,
                      bits, samples, scratch);
}

int AreaResampleY(uint8_t* out, int target, int out_total, int out_done, const uint8_t* in,
                  int source, int in_total, int in_lines, int in_done, AreaYState& state,
                  int* produced, int bytes_per_line, int bits, int max_out) {
    *produced = 0;
    if (target <= 0 || source <= 0 || bytes_per_line <= 0)
        return 0;
    if (bits == 16)
        *produced = area_y_divided<uint16_t>(out, target, out_total, out_done, in, source, in_total, in_lines,
                                             in_done, state, bytes_per_line, max_out);
    else
        *produced = area_y_divided<uint8_t>(out, target, out_total, out_done, in, source, in_total, in_lines,
                                            in_done, state, bytes_per_line, max_out);
    return 0;
}

int LinearResampleY(uint8_t* out, int target, int out_total, int out_done, const uint8_t* in,
                    int source, int in_total, int in_lines, int in_done, LinearYState& state,
                    int* produced, int bytes_per_line, int bits, int max_out) {
    *produced = 0;
    if (target <= 0 || source <= 0 || bytes_per_line <= 0)
        return 0;
    const int count = bits == 16 ? bytes_per_line / 2 : bytes_per_line;
    int next = 0;
    if (!state.started) {
        if (in_lines <= 0)
            return 0;
        std::memcpy(state.previous, in, bytes_per_line);
        std::memcpy(state.current, in, bytes_per_line);
        state.started = true;
        next = 1;
    }
    const bool image_read = in_done + in_lines >= in_total;
    int made = 0;
    while (out_done + made < out_total && made < max_out) {
        if (state.phase >= target) {
            if (next < in_lines) {
                std::swap(state.previous, state.current);
                std::memcpy(state.current, in + static_cast<size_t>(next) * bytes_per_line,
                            bytes_per_line);
                ++next;
            } else if (image_read) {
                std::memcpy(state.previous, state.current, bytes_per_line);
            } else {
                break;  // the next source line comes with the next strip
            }
            state.phase -= target;
        }
        uint8_t* line = out + static_cast<size_t>(made) * bytes_per_line;
        if (bits == 16)
            interpolate(reinterpret_cast<uint16_t*>(line),
                        reinterpret_cast<const uint16_t*>(state.previous),
                        reinterpret_cast<const uint16_t*>(state.current), count, state.phase,
                        target);
        else
            interpolate(line, state.previous, state.current, count, state.phase, target);
        state.phase += source;
        ++made;
    }
    *produced = made;
    return 0;
}

}  // namespace imaging
