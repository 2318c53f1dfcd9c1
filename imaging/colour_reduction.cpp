#include "imaging/colour_reduction.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "imaging/memory_utilities.h"
#include "imaging/palette.h"
#include "interfaces/status.h"

namespace imaging {
namespace {

constexpr size_t kCacheSize = 32768;
constexpr uint8_t kUnknown = 255;
// Within 4 in 8-bit units of an entry is near enough to stop searching.
constexpr int32_t kCloseEnough = 1024;

}  // namespace

void ColourReduction::begin(bool fixed_palette, uint16_t count) {
    m_fixed = fixed_palette;
    m_count = count;
}

void ColourReduction::end() {
    m_cache.reset();
    for (auto& line : m_error) {
        line.clear();
        line.shrink_to_fit();
    }
}

uint8_t ColourReduction::NearestPaletteIndex(const ScanJob& job, uint16_t key) {
    const uint8_t* red = job.Palette;
    const uint8_t* green = job.Palette + 256;
    const uint8_t* blue = job.Palette + 512;
    // 8.8 fixed point: c x 2112 takes 31 to 65472.
    const int32_t r = ((key >> 10) & 31) * 2112;
    const int32_t g = ((key >> 5) & 31) * 2112;
    const int32_t b = (key & 31) * 2112;
    auto distance = [&](int i) {
        return std::abs(r - 256 * red[i]) + std::abs(g - 256 * green[i]) + std::abs(b - 256 * blue[i]);
    };
    int best = 0;
    int32_t best_distance = distance(0);
    if (best_distance > kCloseEnough) {
        for (int i = 1; i < m_count; ++i) {
            const int32_t dr = std::abs(r - 256 * red[i]);
            if (dr > best_distance)
                continue;
            const int32_t dg = dr + std::abs(g - 256 * green[i]);
            if (dg > best_distance)
                continue;
            const int32_t d = dg + std::abs(b - 256 * blue[i]);
            if (d <= kCloseEnough) {
                best = i;
                break;
            }
            if (d < best_distance) {
                best = i;
                best_distance = d;
            }
        }
    }
    if (m_cache)
        m_cache[key] = static_cast<uint8_t>(best);
    return static_cast<uint8_t>(best);
}

bool ColourReduction::prepare_cache(const ScanJob& job) {
    if (!m_cache) {
        m_cache = AllocFilled(kCacheSize, kUnknown);
        return m_cache != nullptr;
    }
    if (job.LinesDone == 0)
        FillBytes(m_cache.get(), kCacheSize, kUnknown);
    return true;
}

uint8_t ColourReduction::cached_index(const ScanJob& job, const uint8_t* pixel) {
    const uint16_t key = colour_key(pixel[0], pixel[1], pixel[2]);
    const uint8_t index = m_cache[key];
    return index == kUnknown ? NearestPaletteIndex(job, key) : index;
}

void ColourReduction::MapStripByCache(const ScanJob& job, uint8_t* strip, size_t pixels) {
    // Index i goes to byte i, which its pixel at 3i has already passed.
    for (size_t i = 0; i < pixels; ++i)
        strip[i] = cached_index(job, strip + 3 * i);
}

int32_t ColourReduction::map_strip_to_colours(const ScanJob& job, uint8_t* strip) {
    if (!prepare_cache(job))
        return status::kNoMemory;
    const uint8_t* red = job.Palette;
    const uint8_t* green = job.Palette + 256;
    const uint8_t* blue = job.Palette + 512;
    const size_t pixels = static_cast<size_t>(job.Width) * static_cast<size_t>(std::max(0, job.StripLines));
    // Each pixel's three bytes are read before they are written over.
    for (uint8_t* p = strip; p != strip + 3 * pixels; p += 3) {
        const uint8_t index = cached_index(job, p);
        p[0] = red[index];
        p[1] = green[index];
        p[2] = blue[index];
    }
    return status::kOk;
}

void ColourReduction::DitherStripFixed(const ScanJob& job, uint8_t* strip, int width, int lines) {
    const uint8_t* planes[3] = {job.Palette, job.Palette + 256, job.Palette + 512};
    int16_t* error[3] = {m_error[0].data(), m_error[1].data(), m_error[2].data()};
    size_t out = 0;
    for (int y = 0; y < lines; ++y) {
        const uint8_t* line = strip + static_cast<size_t>(y) * width * 3;
        int32_t left[3] = {0, 0, 0};
        for (int x = 0; x < width; ++x) {
            int32_t value[3];
            int index = 0;
            for (int c = 0; c < 3; ++c) {
                const int16_t* e = error[c];
                // Arithmetic shift: the sum rounds towards minus infinity.
                int32_t a = line[3 * x + c] + ((8 * left[c] + 4 * e[x] + 2 * e[x + 1] + 2 * e[x + 2]) >> 4);
                a = std::clamp(a, 0, 255);
                value[c] = a;
                index += m_quant[c][a];
            }
            for (int c = 0; c < 3; ++c) {
                error[c][x] = static_cast<int16_t>(left[c]);
                left[c] = value[c] - planes[c][index];
            }
            strip[out++] = static_cast<uint8_t>(index);
        }
    }
}

int32_t ColourReduction::ReduceStripColours(const ScanJob& job, uint8_t* strip) {
    const int width = static_cast<int>(job.Width);
    const int lines = job.StripLines;
    if (!prepare_cache(job))
        return status::kNoMemory;
    try {
        if (m_fixed && (job.LinesDone == 0 || m_error[0].empty())) {
            for (auto& line : m_error)
                line.assign(static_cast<size_t>(width) + 2, 0);
            for (int v = 0; v < 256; ++v) {
                const int q = (255 - v) / 43;
                m_quant[0][v] = static_cast<uint8_t>(36 * q);
                m_quant[1][v] = static_cast<uint8_t>(6 * q);
                m_quant[2][v] = static_cast<uint8_t>(q);
            }
        }
    } catch (const std::bad_alloc&) {
        return status::kNoMemory;
    }
    if (width > 0 && lines > 0) {
        if (m_fixed)
            DitherStripFixed(job, strip, width, lines);
        else
            MapStripByCache(job, strip, static_cast<size_t>(width) * lines);
    }
    // The error lines go with the strip that completes the image.
    if (m_fixed && job.LinesDone + lines >= job.Lines)
        for (auto& line : m_error) {
            line.clear();
            line.shrink_to_fit();
        }
    return status::kOk;
}

}  // namespace imaging
