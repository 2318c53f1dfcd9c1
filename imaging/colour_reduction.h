// Colour reduction of the strips of a palette scan: each RGB pixel becomes
// one palette index byte, written over the start of the strip while it is
// read. The adaptive palette maps through an inverse-colour cache filled on
// demand; the fixed palette is dithered by error diffusion that runs on
// across strip borders.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "interfaces/scan_job.h"

namespace imaging {

class ColourReduction {
public:
    // The scan's palette (entries of job.Palette) and its kind, from the
    // palette built at scan start.
    void begin(bool fixed_palette, uint16_t count);
    // Reduces Width x StripLines pixels of strip. 0, or -2 when the cache or
    // an error line cannot be allocated (the strip is left as it was).
    [[nodiscard]] int32_t ReduceStripColours(const ScanJob& job, uint8_t* strip);
    // Replaces each of the Width x StripLines RGB pixels of strip, in place,
    // by the colour of its nearest palette entry, through the same cache.
    // 0, or -2 when the cache cannot be allocated (the strip is left as it
    // was).
    [[nodiscard]] int32_t map_strip_to_colours(const ScanJob& job, uint8_t* strip);
    void end();

    uint16_t count() const { return m_count; }
    // For tests: the index a key maps to, through the cache.
    uint8_t NearestPaletteIndex(const ScanJob& job, uint16_t key);
    bool holds_error_lines() const { return !m_error[0].empty(); }

private:
    // The cache, allocated at the first strip that needs it and cleared at
    // the first strip of every scan, so no earlier palette's answers stay.
    [[nodiscard]] bool prepare_cache(const ScanJob& job);
    uint8_t cached_index(const ScanJob& job, const uint8_t* pixel);
    void MapStripByCache(const ScanJob& job, uint8_t* strip, size_t pixels);
    void DitherStripFixed(const ScanJob& job, uint8_t* strip, int width, int lines);

    bool m_fixed = false;
    uint16_t m_count = 0;
    std::unique_ptr<uint8_t[]> m_cache;  // 32768 entries, 255 = not yet known
    std::vector<int16_t> m_error[3];  // Width + 2 cells per channel
    uint8_t m_quant[3][256] = {};
};

}  // namespace imaging
