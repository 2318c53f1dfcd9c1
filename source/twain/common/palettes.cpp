#include "source/twain/common/palettes.h"

namespace {

constexpr BYTE kCubeLevels[6] = {0, 51, 102, 153, 204, 255};
constexpr BYTE kLevels3Bit[8] = {0, 36, 73, 109, 146, 182, 218, 255};
constexpr BYTE kLevels2Bit[4] = {0, 85, 171, 255};

void set(RGBQUAD& entry, BYTE red, BYTE green, BYTE blue) {
    entry.rgbRed = red;
    entry.rgbGreen = green;
    entry.rgbBlue = blue;
}

void set(PALETTEENTRY& entry, BYTE red, BYTE green, BYTE blue) {
    entry.peRed = red;
    entry.peGreen = green;
    entry.peBlue = blue;
}

template <typename Entry>
void fill_cube(Entry* entries) {
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                set(entries[r * 36 + g * 6 + b], kCubeLevels[r], kCubeLevels[g], kCubeLevels[b]);
}

template <typename Entry>
void fill_332(Entry* entries) {
    for (int r = 0; r < 8; ++r)
        for (int g = 0; g < 8; ++g)
            for (int b = 0; b < 4; ++b)
                set(entries[(r << 5) | (g << 2) | b], kLevels3Bit[r], kLevels3Bit[g], kLevels2Bit[b]);
}

template <typename Entry>
void fill_gray(Entry* entries, int count) {
    const int step = count == 2 ? 255 : 1;
    for (int i = 0; i < count; ++i) {
        const BYTE level = static_cast<BYTE>(i * step);
        set(entries[i], level, level, level);
    }
}

}  // namespace

void MakeCubePalette(RGBQUAD entries[216]) { fill_cube(entries); }
void MakeCubeLogPalette(PALETTEENTRY entries[216]) { fill_cube(entries); }
void Make332Palette(RGBQUAD entries[256]) { fill_332(entries); }
void Make332LogPalette(PALETTEENTRY entries[256]) { fill_332(entries); }
void MakeGrayPalette(RGBQUAD entries[256]) { fill_gray(entries, 256); }
void MakeGrayLogPalette(PALETTEENTRY entries[256]) { fill_gray(entries, 256); }
void MakeBlackWhitePalette(RGBQUAD entries[2]) { fill_gray(entries, 2); }
void MakeBlackWhiteLogPalette(PALETTEENTRY entries[2]) { fill_gray(entries, 2); }
