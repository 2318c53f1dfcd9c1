#include "source/twain/common/palettes.h"

#include <gtest/gtest.h>

TEST(Palettes, CubeAnd332EntriesSitWhereTheirLevelsSay) {
    RGBQUAD cube[216];
    MakeCubePalette(cube);
    struct Case { int index; BYTE red, green, blue; };
    const Case cube_cases[] = {{0, 0, 0, 0}, {215, 255, 255, 255}, {1, 0, 0, 51}, {6, 0, 51, 0},
                               {36, 51, 0, 0}, {36 * 4 + 6 * 2 + 3, 204, 102, 153}};
    for (const auto& c : cube_cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(cube[c.index].rgbRed, c.red);
        EXPECT_EQ(cube[c.index].rgbGreen, c.green);
        EXPECT_EQ(cube[c.index].rgbBlue, c.blue);
    }
    PALETTEENTRY p332[256];
    Make332LogPalette(p332);
    const Case cases_332[] = {{0, 0, 0, 0}, {255, 255, 255, 255}, {(3 << 5) | (6 << 2) | 2, 109, 218, 171},
                              {1, 0, 0, 85}, {1 << 2, 0, 36, 0}, {1 << 5, 36, 0, 0}};
    for (const auto& c : cases_332) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(p332[c.index].peRed, c.red);
        EXPECT_EQ(p332[c.index].peGreen, c.green);
        EXPECT_EQ(p332[c.index].peBlue, c.blue);
    }
}

TEST(Palettes, BothFormsHoldTheSameColoursAndLeaveTheFourthByte) {
    RGBQUAD quads[256];
    PALETTEENTRY entries[256];
    for (int i = 0; i < 256; ++i) {
        quads[i].rgbReserved = 0x5A;
        entries[i].peFlags = 0xA5;
    }
    Make332Palette(quads);
    Make332LogPalette(entries);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(quads[i].rgbRed, entries[i].peRed);
        EXPECT_EQ(quads[i].rgbBlue, entries[i].peBlue);
        EXPECT_EQ(quads[i].rgbReserved, 0x5A);
        EXPECT_EQ(entries[i].peFlags, 0xA5);
    }
    MakeGrayPalette(quads);
    EXPECT_EQ(quads[77].rgbRed, 77);
    EXPECT_EQ(quads[77].rgbBlue, 77);
    MakeGrayLogPalette(entries);
    EXPECT_EQ(entries[201].peGreen, 201);
    RGBQUAD bw[2];
    MakeBlackWhitePalette(bw);
    EXPECT_EQ(bw[0].rgbGreen, 0);
    EXPECT_EQ(bw[1].rgbGreen, 255);
    PALETTEENTRY bw_log[2];
    MakeBlackWhiteLogPalette(bw_log);
    EXPECT_EQ(bw_log[1].peRed, 255);
}
