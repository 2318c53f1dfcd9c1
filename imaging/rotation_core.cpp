#include "imaging/rotation_core.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "imaging/mapped_file.h"
#include "interfaces/status.h"
#include "platform/win/disk.h"
#include "platform/win/fd_io.h"
#include "platform/win/files.h"
#include "platform/win/unique_handle.h"

namespace imaging {
namespace {

constexpr uint8_t kOutside = 0xFF;

std::atomic<uint64_t> g_band_budget{0};
// Pi as the rotation has always taken it, so frames turn as they used to.
constexpr double kPi = 3.14159;

// The source lines a kernel may read: slot 0 holds first_line.
struct LineWindow {
    const uint8_t* const* lines = nullptr;
    int first_line = 0;
    const uint8_t* line(int y) const { return lines[y - first_line]; }
};

// One target row, pixels x_begin .. x_end - 1, written from out on.
using RowKernel = void (*)(const RotationFrame& frame, const LineWindow& window, int plane_y,
                           int x_begin, int x_end, int off_x, int bytes_per_pixel, uint8_t* out);

// Bilinear weights in fixed point: fractions in 1/2^bits, rounded to the
// nearest step, and the blend rounded half up as the floating formula
// rounds. 8-bit samples blend in 32 bits, 16-bit samples in 64; the sums
// are taken modulo the word, which is exact because the blended value
// always fits.
template <typename Sample>
struct BlendTraits;

template <>
struct BlendTraits<uint8_t> {
    using Word = uint32_t;
    static constexpr int kBits = 12;
};

template <>
struct BlendTraits<uint16_t> {
    using Word = uint64_t;
    static constexpr int kBits = 16;
};

// The source points of a run of one target row: MapPointBilinear's terms in
// its own order, so every point comes out bit for bit as the single-point
// mapping gives it, but in a loop of plain arithmetic the compiler can
// vectorise. The fractions leave as fixed-point weights.
constexpr int kRunPixels = 64;

struct RunPoints {
    int32_t x[kRunPixels];
    int32_t y[kRunPixels];
    uint32_t weight_x[kRunPixels];
    uint32_t weight_y[kRunPixels];
    uint32_t paired_x[kRunPixels];  // 8-bit vector blends: wx << 16 | (one - wx)
};

// Inlined into each kernel, so that a kernel built for wider vector
// instructions maps with them too.
template <typename Sample>
[[gnu::always_inline]] inline void map_run(const RotationFrame& frame, double dy_sine, double dy_cosine,
                                           int plane_x0, int count, RunPoints& points) {
    constexpr double kOne = double(1u << BlendTraits<Sample>::kBits);
    const double cx = frame.centre_x;
    const double cy = frame.centre_y;
    const double c = frame.cosine;
    const double s = frame.sine;
    for (int i = 0; i < count; ++i) {
        // TargetToPlane: plane coordinates below 0 move one towards 0.
        const int v = plane_x0 + i;
        const int plane_x = v >= 0 ? v : v + 1;
        const double dx = plane_x - cx;
        const double fx = cx + dx * c - dy_sine;
        const double fy = cy + dx * s + dy_cosine;
        const int tx = static_cast<int>(fx);
        const int ty = static_cast<int>(fy);
        const int sx = fx >= 0.0 ? tx : tx - 1;
        const int sy = fy >= 0.0 ? ty : ty - 1;
        points.x[i] = sx;
        points.y[i] = sy;
        // The weights lie in 0 .. 2^bits: a signed conversion gives the
        // same value and, unlike an unsigned one, vectorises.
        points.weight_x[i] = static_cast<uint32_t>(static_cast<int32_t>((fx - sx) * kOne + 0.5));
        points.weight_y[i] = static_cast<uint32_t>(static_cast<int32_t>((fy - sy) * kOne + 0.5));
    }
}

// The blend of one pixel's samples. A fixed sample count lets the compiler
// unroll the samples; 0 takes the count at run time.
template <typename Sample, int kFixedSamples>
inline void blend_pixel(const Sample* upper_left, const Sample* upper_right, const Sample* lower_left,
                        const Sample* lower_right, uint32_t weight_x, uint32_t weight_y, int samples,
                        Sample* target) {
    using Word = typename BlendTraits<Sample>::Word;
    constexpr int kBits = BlendTraits<Sample>::kBits;
    constexpr Word kHalf = Word{1} << (2 * kBits - 1);
    const int n = kFixedSamples != 0 ? kFixedSamples : samples;
    const Word wx = weight_x;
    const Word wy = weight_y;
    for (int k = 0; k < n; ++k) {
        const Word top = (Word{upper_left[k]} << kBits) + (Word{upper_right[k]} - Word{upper_left[k]}) * wx;
        const Word bottom = (Word{lower_left[k]} << kBits) + (Word{lower_right[k]} - Word{lower_left[k]}) * wx;
        target[k] = static_cast<Sample>(((top << kBits) + (bottom - top) * wy + kHalf) >> (2 * kBits));
    }
}

#if defined(__SSE2__)
// The blend of one 8-bit RGB pixel, all three samples at once and to the bit
// what blend_pixel gives. Each line comes as 16-bit pairs of a pixel and its
// right neighbour, l0 r0 l1 r1 l2 r2 and two spare lanes. Along the line
// each pair is weighted (1 - wx, wx), both in paired_x, by one multiply-add,
// exact in 32 bits; across lines the difference d of the two line results,
// below 2^20 in size, is cut into d >> 12 and d & 4095 so that each part
// times wy is again one 16-bit multiply-add, and the parts are put back
// together modulo 2^32 as the scalar sums are. The blended samples are the
// top bytes of the first three 32-bit lanes.
[[gnu::always_inline]] inline __m128i blend_rgb8_pairs(__m128i upper, __m128i lower, uint32_t paired_x,
                                                       uint32_t weight_y) {
    constexpr int kBits = BlendTraits<uint8_t>::kBits;
    const __m128i wx = _mm_set1_epi32(static_cast<int>(paired_x));
    const __m128i wy = _mm_set1_epi32(static_cast<int>(weight_y));
    const __m128i top = _mm_madd_epi16(upper, wx);
    const __m128i bottom = _mm_madd_epi16(lower, wx);
    const __m128i d = _mm_sub_epi32(bottom, top);
    const __m128i high = _mm_madd_epi16(_mm_srai_epi32(d, kBits), wy);
    const __m128i low = _mm_madd_epi16(_mm_and_si128(d, _mm_set1_epi32((1 << kBits) - 1)), wy);
    const __m128i v = _mm_add_epi32(_mm_slli_epi32(_mm_add_epi32(top, high), kBits), low);
    return _mm_add_epi32(v, _mm_set1_epi32(1 << (2 * kBits - 1)));
}

// Two neighbouring RGB pixels, six bytes and not one more, in the low bytes.
[[gnu::always_inline]] inline __m128i load_two_pixels(const uint8_t* left) {
    uint32_t low;
    uint16_t high;
    std::memcpy(&low, left, 4);
    std::memcpy(&high, left + 4, 2);
    return _mm_cvtsi64_si128(static_cast<long long>(low | uint64_t{high} << 32));
}

[[gnu::always_inline]] inline __m128i spread_pairs_sse2(__m128i bytes) {
    return _mm_unpacklo_epi8(_mm_unpacklo_epi8(bytes, _mm_srli_si128(bytes, 3)), _mm_setzero_si128());
}

// A pixel and its right neighbour in each of two lines; the blended pixel
// in the low three bytes.
inline uint32_t blend_adjacent_rgb8(const uint8_t* upper_left, const uint8_t* lower_left, uint32_t paired_x,
                                    uint32_t weight_y) {
    __m128i v = blend_rgb8_pairs(spread_pairs_sse2(load_two_pixels(upper_left)),
                                 spread_pairs_sse2(load_two_pixels(lower_left)), paired_x, weight_y);
    v = _mm_srli_epi32(v, 2 * BlendTraits<uint8_t>::kBits);
    v = _mm_packs_epi32(v, v);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(v, v)));
}

#if defined(__x86_64__) && defined(__GNUC__)
#define VENTORA_ROTATION_AVX2 1
// The same blend where the processor has AVX2 (and so byte shuffles): the
// pairs and the three result bytes each take one shuffle, and lines with
// bytes to spare after them are read eight bytes at a time.
template <bool kLinesPadded>
[[gnu::target("avx2")]] inline uint32_t blend_adjacent_rgb8_avx2(const uint8_t* upper_left,
                                                                 const uint8_t* lower_left, uint32_t paired_x,
                                                                 uint32_t weight_y) {
    const __m128i spread = _mm_setr_epi8(0, -1, 3, -1, 1, -1, 4, -1, 2, -1, 5, -1, -1, -1, -1, -1);
    const __m128i gather = _mm_setr_epi8(3, 7, 11, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i upper = kLinesPadded ? _mm_loadl_epi64(reinterpret_cast<const __m128i*>(upper_left))
                                       : load_two_pixels(upper_left);
    const __m128i lower = kLinesPadded ? _mm_loadl_epi64(reinterpret_cast<const __m128i*>(lower_left))
                                       : load_two_pixels(lower_left);
    const __m128i v = blend_rgb8_pairs(_mm_shuffle_epi8(upper, spread), _mm_shuffle_epi8(lower, spread),
                                       paired_x, weight_y);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi8(v, gather)));
}
#endif
#endif

template <typename Sample, int kFixedSamples>
inline void copy_pixel(const uint8_t* from, int bytes_per_pixel, uint8_t* to) {
    if (kFixedSamples != 0)
        std::memcpy(to, from, kFixedSamples * sizeof(Sample));
    else
        std::memcpy(to, from, static_cast<size_t>(bytes_per_pixel));
}

template <typename Sample, int kFixedSamples>
inline void fill_outside(int bytes_per_pixel, uint8_t* to) {
    if (kFixedSamples != 0)
        std::memset(to, kOutside, kFixedSamples * sizeof(Sample));
    else
        std::memset(to, kOutside, static_cast<size_t>(bytes_per_pixel));
}

// Edge rules of the two drivers: the file rotation takes the nearest pixel
// where a point has no neighbour to blend with (on the last row or column,
// or less than a pixel outside the first); the memory rotation blends every
// point within a pixel of the source, taking a neighbour beyond the first
// or last row or column from one pixel further in and keeping the point's
// fraction, so at 0 degrees its last row and column repeat the ones before
// them.
enum class EdgeRule { Nearest, Inward };

// How a kernel blends 8-bit RGB pixels that lie wholly inside the source.
enum class RgbBlend { Scalar, Sse2, Avx2 };

#if defined(__SSE2__)
constexpr RgbBlend kBaselineRgbBlend = RgbBlend::Sse2;
#else
constexpr RgbBlend kBaselineRgbBlend = RgbBlend::Scalar;
#endif

// One target row. kLinesPadded: every source line has at least two bytes
// to spare after it that may be read (not used).
template <typename Sample, int kFixedSamples, EdgeRule kRule, RgbBlend kBlend, bool kLinesPadded>
[[gnu::always_inline]] inline void rotate_row_body(const RotationFrame& frame, const LineWindow& window,
                                                   int plane_y, int x_begin, int x_end, int off_x,
                                                   int bytes_per_pixel, uint8_t* out) {
    const int samples = kFixedSamples != 0 ? kFixedSamples : bytes_per_pixel / static_cast<int>(sizeof(Sample));
    const int pixel_bytes = kFixedSamples != 0 ? kFixedSamples * static_cast<int>(sizeof(Sample)) : bytes_per_pixel;
    const int ws = frame.source_width;
    const int hs = frame.source_height;
    const double dy = plane_y - frame.centre_y;
    const double dy_sine = dy * frame.sine;
    const double dy_cosine = dy * frame.cosine;
    RunPoints points;
    for (int run = x_begin; run < x_end; run += kRunPixels) {
        const int count = std::min(kRunPixels, x_end - run);
        map_run<Sample>(frame, dy_sine, dy_cosine, run + off_x, count, points);
        // Most runs lie wholly inside the source, with every neighbour there.
        int low_x = points.x[0], high_x = points.x[0], low_y = points.y[0], high_y = points.y[0];
        for (int i = 1; i < count; ++i) {
            low_x = std::min(low_x, points.x[i]);
            high_x = std::max(high_x, points.x[i]);
            low_y = std::min(low_y, points.y[i]);
            high_y = std::max(high_y, points.y[i]);
        }
        if (low_x >= 0 && high_x < ws - 1 && low_y >= 0 && high_y < hs - 1) {
            if constexpr (std::is_same_v<Sample, uint8_t> && kFixedSamples == 3 && kBlend != RgbBlend::Scalar) {
                constexpr uint32_t kOne = 1u << BlendTraits<uint8_t>::kBits;
                for (int i = 0; i < count; ++i)
                    points.paired_x[i] = points.weight_x[i] << 16 | (kOne - points.weight_x[i]);
                for (int i = 0; i < count; ++i, out += 3) {
                    const size_t left = static_cast<size_t>(points.x[i]) * 3;
                    const uint8_t* upper = window.line(points.y[i]) + left;
                    const uint8_t* lower = window.line(points.y[i] + 1) + left;
                    uint32_t rgb = 0;
#if defined(VENTORA_ROTATION_AVX2)
                    if constexpr (kBlend == RgbBlend::Avx2)
                        rgb = blend_adjacent_rgb8_avx2<kLinesPadded>(upper, lower, points.paired_x[i],
                                                                     points.weight_y[i]);
#endif
#if defined(__SSE2__)
                    if constexpr (kBlend == RgbBlend::Sse2)
                        rgb = blend_adjacent_rgb8(upper, lower, points.paired_x[i], points.weight_y[i]);
#endif
                    // Four bytes where the next pixel of the run writes its
                    // own over the fourth.
                    std::memcpy(out, &rgb, i + 1 < count ? 4 : 3);
                }
                continue;
            }
            for (int i = 0; i < count; ++i, out += pixel_bytes) {
                const size_t left = static_cast<size_t>(points.x[i]) * samples;
                const Sample* upper = reinterpret_cast<const Sample*>(window.line(points.y[i])) + left;
                const Sample* lower = reinterpret_cast<const Sample*>(window.line(points.y[i] + 1)) + left;
                blend_pixel<Sample, kFixedSamples>(upper, upper + samples, lower, lower + samples,
                                                   points.weight_x[i], points.weight_y[i], samples,
                                                   reinterpret_cast<Sample*>(out));
            }
            continue;
        }
        for (int i = 0; i < count; ++i, out += pixel_bytes) {
            int sx = points.x[i];
            int sy = points.y[i];
            // One unsigned compare each: sx in -1 .. ws - 1, sy in -1 .. hs - 1.
            if (static_cast<unsigned>(sx + 1) > static_cast<unsigned>(ws) ||
                static_cast<unsigned>(sy + 1) > static_cast<unsigned>(hs)) {
                fill_outside<Sample, kFixedSamples>(bytes_per_pixel, out);
                continue;
            }
            int next_x = sx + 1;
            int next_y = sy + 1;
            if (static_cast<unsigned>(sx) >= static_cast<unsigned>(ws - 1) ||
                static_cast<unsigned>(sy) >= static_cast<unsigned>(hs - 1)) {
                if (kRule == EdgeRule::Nearest) {
                    const uint8_t* nearest = window.line(std::max(sy, 0)) +
                                             static_cast<size_t>(std::max(sx, 0)) * pixel_bytes;
                    copy_pixel<Sample, kFixedSamples>(nearest, bytes_per_pixel, out);
                    continue;
                }
                sx = std::max(0, std::min(sx, ws - 2));
                sy = std::max(0, std::min(sy, hs - 2));
                // A source one pixel wide or high has no pixel further in.
                next_x = std::min(sx + 1, ws - 1);
                next_y = std::min(sy + 1, hs - 1);
            }
            const Sample* upper = reinterpret_cast<const Sample*>(window.line(sy));
            const Sample* lower = reinterpret_cast<const Sample*>(window.line(next_y));
            const size_t left = static_cast<size_t>(sx) * samples;
            const size_t right = static_cast<size_t>(next_x) * samples;
            blend_pixel<Sample, kFixedSamples>(upper + left, upper + right, lower + left, lower + right,
                                               points.weight_x[i], points.weight_y[i], samples,
                                               reinterpret_cast<Sample*>(out));
        }
    }
}

template <typename Sample, int kFixedSamples, EdgeRule kRule, bool kLinesPadded>
void rotate_row(const RotationFrame& frame, const LineWindow& window, int plane_y, int x_begin, int x_end,
                int off_x, int bytes_per_pixel, uint8_t* out) {
    rotate_row_body<Sample, kFixedSamples, kRule, kBaselineRgbBlend, kLinesPadded>(
        frame, window, plane_y, x_begin, x_end, off_x, bytes_per_pixel, out);
}

#if defined(VENTORA_ROTATION_AVX2)
// 8-bit RGB, the common case, built a second time for AVX2: the mapping in
// four doubles a step (no fused multiply-add, so every point comes out as
// before) and the shuffle blend.
template <EdgeRule kRule, bool kLinesPadded>
[[gnu::target("avx2")]] void rotate_row_rgb8_avx2(const RotationFrame& frame, const LineWindow& window,
                                                  int plane_y, int x_begin, int x_end, int off_x,
                                                  int bytes_per_pixel, uint8_t* out) {
    rotate_row_body<uint8_t, 3, kRule, RgbBlend::Avx2, kLinesPadded>(frame, window, plane_y, x_begin, x_end,
                                                                    off_x, bytes_per_pixel, out);
}
#endif

std::atomic<bool> g_wide_kernels{true};

bool use_avx2_kernels() {
#if defined(VENTORA_ROTATION_AVX2)
    static const bool present = __builtin_cpu_supports("avx2") != 0;
    return present && g_wide_kernels.load();
#else
    return false;
#endif
}

// The common pixel shapes get a kernel of their own sample count.
template <template <typename, int> class Kernel>
RowKernel pick_kernel(const PixelLayout& layout) {
    const int samples = layout.bytes_per_pixel / (layout.bits_per_sample == 16 ? 2 : 1);
    if (layout.bits_per_sample == 16) {
        switch (samples) {
        case 1: return Kernel<uint16_t, 1>::row;
        case 3: return Kernel<uint16_t, 3>::row;
        default: return Kernel<uint16_t, 0>::row;
        }
    }
    switch (samples) {
    case 1: return Kernel<uint8_t, 1>::row;
    case 3: return Kernel<uint8_t, 3>::row;
    case 4: return Kernel<uint8_t, 4>::row;
    default: return Kernel<uint8_t, 0>::row;
    }
}

// The file rotation's cache lines lie in one block with bytes to spare
// after the last; the memory rotation's are the caller's and have none.
template <typename Sample, int kFixedSamples>
struct FileKernel {
    static constexpr RowKernel row = rotate_row<Sample, kFixedSamples, EdgeRule::Nearest, true>;
};

template <typename Sample, int kFixedSamples>
struct MemoryKernel {
    static constexpr RowKernel row = rotate_row<Sample, kFixedSamples, EdgeRule::Inward, false>;
};

bool is_rgb8(const PixelLayout& layout) { return layout.bits_per_sample == 8 && layout.bytes_per_pixel == 3; }

RowKernel kernel_for(const PixelLayout& layout) {
#if defined(VENTORA_ROTATION_AVX2)
    if (is_rgb8(layout) && use_avx2_kernels())
        return rotate_row_rgb8_avx2<EdgeRule::Nearest, true>;
#endif
    return pick_kernel<FileKernel>(layout);
}

RowKernel memory_kernel_for(const PixelLayout& layout) {
#if defined(VENTORA_ROTATION_AVX2)
    if (is_rgb8(layout) && use_avx2_kernels())
        return rotate_row_rgb8_avx2<EdgeRule::Inward, false>;
#endif
    return pick_kernel<MemoryKernel>(layout);
}

bool valid_size(RasterSize size) {
    return size.width > 0 && size.height > 0 && size.width <= kMaxRotationExtent &&
           size.height <= kMaxRotationExtent;
}

bool valid_layout(const PixelLayout& layout) {
    if (layout.bytes_per_pixel <= 0 || layout.bytes_per_pixel > 64)
        return false;
    if (layout.bits_per_sample == 8)
        return true;
    return layout.bits_per_sample == 16 && layout.bytes_per_pixel % 2 == 0;
}

// The source lines one block of target pixels can touch, from its four
// corners. The affine map puts every pixel of the block between its
// corners; two lines of margin on each side cover the line below a blended
// point and any rounding between the corner and the pixel arithmetic.
struct LineSpan {
    int first = 0;
    int last = -1;
    int count() const { return last - first + 1; }
};

LineSpan block_lines(const RotationFrame& frame, int left, int top, int columns, int rows, int off_x,
                     int off_y) {
    const int xs[2] = {TargetToPlane(left, off_x), TargetToPlane(left + columns - 1, off_x)};
    const int ys[2] = {TargetToPlane(top, off_y), TargetToPlane(top + rows - 1, off_y)};
    int low = 0;
    int high = 0;
    for (int i = 0; i < 4; ++i) {
        const int sy = MapPointNearest(frame, xs[i & 1], ys[i >> 1]).y;
        low = i == 0 ? sy : std::min(low, sy);
        high = i == 0 ? sy : std::max(high, sy);
    }
    LineSpan span;
    const int64_t first = static_cast<int64_t>(low) - 2;
    const int64_t last = static_cast<int64_t>(high) + 2;
    if (last < 0 || first >= frame.source_height)
        return span;
    span.first = static_cast<int>(std::max<int64_t>(first, 0));
    span.last = static_cast<int>(std::min<int64_t>(last, frame.source_height - 1));
    return span;
}

int read_full(int fd, uint8_t* buffer, size_t bytes, off_t offset) {
    const platform::FdTransfer read = platform::read_fully_at(fd, buffer, bytes, offset);
    if (read.error != 0)
        return read.error;
    // Lines past the end of a short file read as outside pixels.
    std::memset(buffer + read.done, kOutside, bytes - read.done);
    return 0;
}

int32_t file_status(int error) { return is_disk_full_error(error) ? status::kNoMemory : status::kFileIo; }

// Work memory of the file rotation, taken from the system directly: the
// band and the line cache together are about the size of the image, and
// touching that much fresh memory a 4 KiB page at a time costs more than the
// reading and writing of the files. The block is aligned to and asked for in
// huge pages where the system has them, so it faults in a few large steps
// and the slanted reads of the kernel stay within a few page-table entries.
class WorkMemory {
public:
    WorkMemory() = default;
    ~WorkMemory() {
        if (m_mapping != MAP_FAILED)
            ::munmap(m_mapping, m_mapped);
    }
    WorkMemory(const WorkMemory&) = delete;
    WorkMemory& operator=(const WorkMemory&) = delete;

    // false when the memory cannot be had.
    bool allocate(size_t bytes) {
        constexpr size_t kHuge = size_t{2} << 20;
        const size_t rounded = (std::max<size_t>(bytes, 1) + kHuge - 1) / kHuge * kHuge;
        m_mapped = rounded + kHuge;
        m_mapping = ::mmap(nullptr, m_mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m_mapping == MAP_FAILED)
            return false;
        const auto start = reinterpret_cast<uintptr_t>(m_mapping);
        m_data = reinterpret_cast<uint8_t*>((start + kHuge - 1) / kHuge * kHuge);
#if defined(MADV_HUGEPAGE)
        (void)::madvise(m_data, rounded, MADV_HUGEPAGE);  // a hint; plain pages work as well
#endif
        return true;
    }
    uint8_t* data() const { return m_data; }

private:
    void* m_mapping = MAP_FAILED;
    size_t m_mapped = 0;
    uint8_t* m_data = nullptr;
};

// Bytes after the last cache line that a kernel may read and not use.
constexpr size_t kLineSlack = 16;

// Source lines of the current block, slot k holding line first + k. Lines
// already present move to their new slot instead of being read again.
class LineCache {
public:
    // storage holds slots x line_bytes bytes and outlives the cache.
    void allocate(int slots, size_t line_bytes, uint8_t* storage) {
        m_line_bytes = line_bytes;
        // A slot is read into before any line of it is used.
        m_storage = storage;
        m_slots.resize(static_cast<size_t>(slots));
        m_next.resize(static_cast<size_t>(slots));
        m_taken.resize(static_cast<size_t>(slots));
        for (int i = 0; i < slots; ++i)
            m_slots[static_cast<size_t>(i)] = m_storage + static_cast<size_t>(i) * line_bytes;
        m_count = 0;
    }

    // span.count() never exceeds the slots: the caller sized them for the
    // widest block.
    int fill(int fd, const LineSpan& span) {
        const int n = span.count();
        const int slots = static_cast<int>(m_slots.size());
        std::fill(m_taken.begin(), m_taken.end(), 0);
        for (int k = 0; k < n; ++k) {
            const int y = span.first + k;
            m_next[static_cast<size_t>(k)] = nullptr;
            if (y >= m_first && y < m_first + m_count) {
                const size_t from = static_cast<size_t>(y - m_first);
                m_next[static_cast<size_t>(k)] = m_slots[from];
                m_taken[from] = 1;
            }
        }
        size_t free_slot = 0;
        for (int k = 0; k < n; ++k) {
            if (m_next[static_cast<size_t>(k)])
                continue;
            while (m_taken[free_slot])
                ++free_slot;
            m_taken[free_slot] = 1;
            uint8_t* buffer = m_slots[free_slot];
            m_next[static_cast<size_t>(k)] = buffer;
            const off_t offset = static_cast<off_t>(span.first + k) * static_cast<off_t>(m_line_bytes);
            const int error = read_full(fd, buffer, m_line_bytes, offset);
            if (error != 0) {
                m_count = 0;
                return error;
            }
        }
        int k = n;
        for (int i = 0; i < slots; ++i)
            if (!m_taken[static_cast<size_t>(i)])
                m_next[static_cast<size_t>(k++)] = m_slots[static_cast<size_t>(i)];
        m_slots.swap(m_next);
        m_first = span.first;
        m_count = n;
        return 0;
    }

    LineWindow window() const { return LineWindow{m_slots.data(), m_first}; }

private:
    size_t m_line_bytes = 0;
    uint8_t* m_storage = nullptr;
    std::vector<uint8_t*> m_slots;
    std::vector<uint8_t*> m_next;
    std::vector<uint8_t> m_taken;
    int m_first = 0;
    int m_count = 0;
};

// Removes the target unless the rotation got to the end.
class TargetGuard {
public:
    explicit TargetGuard(const std::string& path) : m_path(path) {}
    ~TargetGuard() {
        if (!m_kept)
            ::unlink(m_path.c_str());
    }
    void keep() { m_kept = true; }

private:
    const std::string& m_path;
    bool m_kept = false;
};

struct BandPlan {
    int rows;     // target rows per band
    int columns;  // target columns per block
    int slots;    // cached source lines
};

BandPlan plan_bands(RasterSize source, RasterSize target, int bytes_per_pixel, uint64_t budget) {
    const double per_row = 1.6 * source.width * bytes_per_pixel + static_cast<double>(target.width) * bytes_per_pixel;
    // Bands of at least one row, however long a line is against the image.
    const int64_t n = std::max<int64_t>(1, static_cast<int64_t>(static_cast<double>(budget) / per_row));
    BandPlan plan{};
    if (n > target.height) {
        plan.rows = target.height;
        plan.columns = target.width;
    } else {
        plan.rows = static_cast<int>(n);
        plan.columns = std::min(plan.rows, target.width);
    }
    const int larger = std::max(plan.rows, plan.columns);
    plan.slots = static_cast<int>(std::min<int64_t>(source.height, static_cast<int64_t>(1.5 * larger)));
    if (plan.slots != source.height) {
        const bool grow = (plan.rows > plan.columns && plan.rows > 1) ||
                          (plan.columns >= plan.rows && plan.columns % 2 != 0);
        if (grow)
            ++plan.slots;
    }
    return plan;
}

}  // namespace

void set_rotation_band_budget_for_tests(uint64_t bytes) { g_band_budget = bytes; }

void allow_wide_rotation_kernels_for_tests(bool allow) { g_wide_kernels = allow; }

RotationFrame SetRotation(int source_width, int source_height, double angle_degrees) {
    double angle = std::isfinite(angle_degrees) ? std::fmod(angle_degrees, 360.0) : 0.0;
    if (angle < 0.0)
        angle += 360.0;
    RotationFrame frame;
    frame.source_width = source_width;
    frame.source_height = source_height;
    if (angle == 90.0) {
        frame.cosine = 0.0;
        frame.sine = 1.0;
    } else if (angle == 180.0) {
        frame.cosine = -1.0;
        frame.sine = 0.0;
    } else if (angle == 270.0) {
        frame.cosine = 0.0;
        frame.sine = -1.0;
    } else {
        const double radians = angle * kPi / 180.0;
        frame.cosine = std::cos(radians);
        frame.sine = std::sin(radians);
    }
    frame.centre_x = 0.0 + (source_width - 0 - 1) / 2.0;
    frame.centre_y = 0.0 + (source_height - 0 - 1) / 2.0;
    return frame;
}

SourcePoint MapPointNearest(const RotationFrame& frame, int x, int y) {
    const double dx = x - frame.centre_x;
    const double dy = y - frame.centre_y;
    const double fx = frame.centre_x + dx * frame.cosine - dy * frame.sine;
    const double fy = frame.centre_y + dx * frame.sine + dy * frame.cosine;
    return SourcePoint{static_cast<int>(fx + 0.5), static_cast<int>(fy + 0.5)};
}

SourceSample MapPointBilinear(const RotationFrame& frame, int x, int y) {
    const double dx = x - frame.centre_x;
    const double dy = y - frame.centre_y;
    const double fx = frame.centre_x + dx * frame.cosine - dy * frame.sine;
    const double fy = frame.centre_y + dx * frame.sine + dy * frame.cosine;
    SourceSample p;
    p.x = fx >= 0.0 ? static_cast<int>(fx) : static_cast<int>(fx) - 1;
    p.y = fy >= 0.0 ? static_cast<int>(fy) : static_cast<int>(fy) - 1;
    p.fraction_x = fx - p.x;
    p.fraction_y = fy - p.y;
    return p;
}

int TargetOffset(int source_extent, int target_extent) {
    return static_cast<int>((static_cast<double>(source_extent) - target_extent + 0.5) / 2.0);
}

int TargetToPlane(int v, int offset) { return static_cast<int>(static_cast<double>(v) + offset + 0.5); }

int32_t RotateFileBanded(const std::string& source_path, const std::string& target_path,
                         RasterSize source, RasterSize target, double angle_degrees,
                         PixelLayout layout, std::atomic<bool>& stop) {
    ::unlink(target_path.c_str());
    platform::UniqueFd in(::open(source_path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in)
        return status::kFileIo;
    if (layout.bits_per_sample == 1)
        return status::kUnsupportedMode;
    if (!valid_size(source) || !valid_size(target) || !valid_layout(layout))
        return status::kBadArgument;

    const int b = layout.bytes_per_pixel;
    const size_t source_line = static_cast<size_t>(source.width) * b;
    const size_t target_line = static_cast<size_t>(target.width) * b;
    const uint64_t budget = static_cast<uint64_t>(source_line) * source.height;
    {
        // Room for the whole source image is the measure the bands are cut
        // to; without it the frame is not rotated at all.
        std::unique_ptr<uint8_t[]> trial(new (std::nothrow) uint8_t[budget]);
        if (!trial)
            return status::kNoMemory;
    }
    const uint64_t forced = g_band_budget.load();
    BandPlan plan = plan_bands(source, target, b, forced != 0 ? forced : budget);
    const RotationFrame frame = SetRotation(source.width, source.height, angle_degrees);
    const int off_x = TargetOffset(source.width, target.width);
    const int off_y = TargetOffset(source.height, target.height);
    // Steep angles on small blocks can ask for more lines than the plan
    // holds; the cache is made large enough for the widest block.
    for (int top = 0; top < target.height; top += plan.rows)
        for (int left = 0; left < target.width; left += plan.columns) {
            const LineSpan span = block_lines(frame, left, top, std::min(plan.columns, target.width - left),
                                              std::min(plan.rows, target.height - top), off_x, off_y);
            plan.slots = std::max(plan.slots, span.count());
        }
    plan.slots = std::max(1, std::min(plan.slots, source.height));

    // One block of work memory: the band, then the cache's lines. Every
    // byte of the band is written before it goes out.
    const size_t band_bytes = static_cast<size_t>(plan.rows) * target_line;
    WorkMemory memory;
    if (!memory.allocate(band_bytes + static_cast<size_t>(plan.slots) * source_line + kLineSlack))
        return status::kNoMemory;
    uint8_t* const band = memory.data();
    LineCache cache;
    try {
        cache.allocate(plan.slots, source_line, band + band_bytes);
    } catch (const std::bad_alloc&) {
        return status::kNoMemory;
    }
    TargetGuard guard(target_path);
    platform::UniqueFd out(
        ::open(target_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!out)
        return file_status(errno);
    // A full disk is found before the first band rather than half-way.
    if (platform::free_bytes_fd(out.get()) < static_cast<uint64_t>(target_line) * target.height)
        return status::kNoMemory;

    const RowKernel kernel = kernel_for(layout);
    for (int top = 0; top < target.height; top += plan.rows) {
        const int rows = std::min(plan.rows, target.height - top);
        for (int left = 0; left < target.width; left += plan.columns) {
            const int columns = std::min(plan.columns, target.width - left);
            const LineSpan span = block_lines(frame, left, top, columns, rows, off_x, off_y);
            if (span.count() > 0) {
                const int error = cache.fill(in.get(), span);
                if (error != 0)
                    return status::kFileIo;
            }
            const LineWindow window = cache.window();
            for (int row = 0; row < rows; ++row) {
                if (stop.load(std::memory_order_relaxed)) {
                    stop.store(false);
                    return status::kNoCompletion;
                }
                kernel(frame, window, TargetToPlane(top + row, off_y), left, left + columns, off_x, b,
                       band + static_cast<size_t>(row) * target_line + static_cast<size_t>(left) * b);
            }
        }
        const int error = platform::write_fully(out.get(), band, static_cast<size_t>(rows) * target_line).error;
        if (error != 0)
            return file_status(error);
    }
    if (::close(out.release()) != 0)
        return file_status(errno);
    in.reset();
    if (::rename(target_path.c_str(), source_path.c_str()) != 0) {
        if (errno != EXDEV)
            return status::kFileIo;
        // The work folder is on another file system than the raw file.
        if (!platform::CopyFileA(target_path.c_str(), source_path.c_str(), FALSE))
            return status::kFileIo;
        return status::kOk;  // the guard removes the target
    }
    guard.keep();
    return status::kOk;
}

void RotateInMemory(const uint8_t* source, RasterSize source_size, uint8_t* target,
                    RasterSize target_size, double angle_degrees, PixelLayout layout) {
    if (!source || !target || !valid_size(source_size) || !valid_size(target_size) || !valid_layout(layout))
        return;
    const int b = layout.bytes_per_pixel;
    const size_t source_line = static_cast<size_t>(source_size.width) * b;
    const size_t target_line = static_cast<size_t>(target_size.width) * b;
    std::vector<const uint8_t*> lines(static_cast<size_t>(source_size.height));
    for (size_t y = 0; y < lines.size(); ++y)
        lines[y] = source + y * source_line;
    const LineWindow window{lines.data(), 0};
    const RotationFrame frame = SetRotation(source_size.width, source_size.height, angle_degrees);
    const int off_x = TargetOffset(source_size.width, target_size.width);
    const int off_y = TargetOffset(source_size.height, target_size.height);
    const RowKernel kernel = memory_kernel_for(layout);
    for (int y = 0; y < target_size.height; ++y)
        kernel(frame, window, TargetToPlane(y, off_y), 0, target_size.width, off_x, b,
               target + static_cast<size_t>(y) * target_line);
}

}  // namespace imaging
