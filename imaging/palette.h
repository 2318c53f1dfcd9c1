// The palette of a palette scan, chosen once per frame from the preview: the
// fixed 216-colour cube, or an adaptive palette of the preview's most
// frequent colours completed by a median cut. See colour_reduction.h for
// the mapping of the strips.
#pragma once

#include <cstdint>
#include <vector>

#include "interfaces/scan_job.h"

namespace imaging {

// 15-bit colour key, red most significant: (R/8) x 1024 + (G/8) x 32 + B/8.
inline uint16_t colour_key(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<uint16_t>((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
}

struct PaletteEntry {
    uint8_t red = 0, green = 0, blue = 0;
};

// Entry i = 36a + 6b + c is (255 - 51a, 255 - 51b, 255 - 51c): 216 entries.
std::vector<PaletteEntry> MakeFixedPalette();

// Colours are told apart by 5 bits a component (32768 keys), as scans
// are, or by 4 (4096 keys of (R/16) x 256 + (G/16) x 16 + B/16).
enum class PalettePrecision { FiveBits, FourBits };
uint16_t palette_key(uint8_t r, uint8_t g, uint8_t b, PalettePrecision precision);

// The adaptive palette of the pixels inside area (left, top, right and
// bottom exclusive, already clipped) of an RGB image width pixels wide.
// At most 256 entries; with more than 256 distinct keys 255. Colours of
// equal pixel count are taken in ascending key order, so a palette is the
// same on every run.
[[nodiscard]] int32_t MedianCutPalette(const uint8_t* pixels, int width, const int32_t area[4],
                                       std::vector<PaletteEntry>* palette,
                                       PalettePrecision precision = PalettePrecision::FiveBits);

// Chooses the palette of a palette output and writes it into the record's
// Palette planes, entries 0 to count-1; pixels is the preview, job.Width
// pixels a line, lines of them. Does nothing for other outputs. 0, or -1
// without a frame or without work memory.
[[nodiscard]] int32_t BuildScanPalette(ScanJob& job, const uint8_t* pixels, int lines,
                                       uint16_t* count);

}  // namespace imaging
