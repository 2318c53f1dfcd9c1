// The standard palettes for palette images and 8-bit screens: the
// 6 x 6 x 6 colour cube, 3-3-2, grey and black-and-white, each as RGBQUAD
// (blue, green, red) or as PALETTEENTRY (red, green, blue). The reserved or
// flags byte of an entry is left as the caller had it.
#pragma once

#include "platform/win/types.h"

void MakeCubePalette(RGBQUAD entries[216]);
void MakeCubeLogPalette(PALETTEENTRY entries[216]);
void Make332Palette(RGBQUAD entries[256]);
void Make332LogPalette(PALETTEENTRY entries[256]);
void MakeGrayPalette(RGBQUAD entries[256]);
void MakeGrayLogPalette(PALETTEENTRY entries[256]);
void MakeBlackWhitePalette(RGBQUAD entries[2]);
void MakeBlackWhiteLogPalette(PALETTEENTRY entries[2]);
