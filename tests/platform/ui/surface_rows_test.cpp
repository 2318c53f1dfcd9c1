// A DC's rows handed out for direct drawing: only where writing them is
// what a 1:1 blit would do, and pixels written there are the DC's pixels.
#include <gtest/gtest.h>

#include <functional>

#include "platform/ui/gdi.h"
#include "platform/ui/surface_rows.h"
#include "platform/ui/window.h"

using namespace platform;

namespace {

class SurfaceRowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_top = CreateWindowExA(0, "#32770", "rows", WS_POPUP | WS_VISIBLE, 10, 10, 40, 30, nullptr, nullptr, nullptr,
                                nullptr);
        ASSERT_NE(m_top, nullptr);
        m_dc = GetDC(m_top);
    }
    void TearDown() override {
        ReleaseDC(m_top, m_dc);
        DestroyWindow(m_top);
    }
    HWND m_top = nullptr;
    HDC m_dc = nullptr;
};

TEST_F(SurfaceRowsTest, RowsAreGivenOnlyWhereAOneToOneBlitWouldWriteThemAll) {
    struct Case {
        const char* name;
        std::function<void(HDC)> prepare;
        RECT rect;
        bool given;
    };
    const Case cases[] = {
        {"plain", [](HDC) {}, {3, 4, 13, 9}, true},
        {"the whole client", [](HDC) {}, {0, 0, 40, 30}, true},
        {"empty", [](HDC) {}, {3, 4, 3, 9}, false},
        {"past the client", [](HDC) {}, {35, 4, 45, 9}, false},
        {"split by the clip", [](HDC dc) { ExcludeClipRect(dc, 5, 5, 6, 6); }, {3, 4, 13, 9}, false},
        {"clipped beside it", [](HDC dc) { ExcludeClipRect(dc, 20, 20, 21, 21); }, {3, 4, 13, 9}, true},
        {"scaled", [](HDC dc) {
             SetMapMode(dc, MM_ANISOTROPIC);
             SetWindowExtEx(dc, 1, 1, nullptr);
             SetViewportExtEx(dc, 2, 2, nullptr);
         }, {3, 4, 13, 9}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HDC dc = GetDC(m_top);
        c.prepare(dc);
        SurfaceRows rows;
        const bool given = surface_rows(dc, c.rect.left, c.rect.top, c.rect.right - c.rect.left,
                                        c.rect.bottom - c.rect.top, &rows);
        EXPECT_EQ(given, c.given);
        if (given) {
            // The rectangle's corners are where the DC reads them.
            const int width = static_cast<int>(c.rect.right - c.rect.left);
            const int height = static_cast<int>(c.rect.bottom - c.rect.top);
            rows.top_left[0] = 0x102030;
            rows.top_left[static_cast<size_t>(height - 1) * rows.stride + static_cast<size_t>(width - 1)] = 0x405060;
            EXPECT_EQ(GetPixel(dc, c.rect.left, c.rect.top), RGB(0x10, 0x20, 0x30));
            EXPECT_EQ(GetPixel(dc, c.rect.right - 1, c.rect.bottom - 1), RGB(0x40, 0x50, 0x60));
        } else {
            EXPECT_EQ(rows.top_left, nullptr);
        }
        ReleaseDC(m_top, dc);
    }
}

TEST_F(SurfaceRowsTest, AMonochromeBitmapGivesNoRows) {
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP mono = CreateBitmap(16, 8, 1, 1, nullptr);
    HGDIOBJ old = SelectObject(memory, mono);
    SurfaceRows rows;
    EXPECT_FALSE(surface_rows(memory, 0, 0, 16, 8, &rows));
    SelectObject(memory, old);
    DeleteObject(mono);
    DeleteDC(memory);
}

TEST_F(SurfaceRowsTest, PalettePixelsAreTheSelectedPalettesColours) {
    struct {
        LOGPALETTE header;
        PALETTEENTRY more[1];
    } two{};
    two.header.palVersion = 0x300;
    two.header.palNumEntries = 2;
    two.header.palPalEntry[0] = PALETTEENTRY{10, 20, 30, 0};
    two.more[0] = PALETTEENTRY{200, 100, 50, 0};
    HPALETTE palette = CreatePalette(&two.header);
    ASSERT_NE(palette, nullptr);
    HPALETTE old = SelectPalette(m_dc, palette, FALSE);
    RealizePalette(m_dc);
    uint32_t pixels[3] = {1, 1, 1};
    palette_pixels(m_dc, pixels, 3);
    EXPECT_EQ(pixels[0], 0x0A141Eu);
    EXPECT_EQ(pixels[1], 0xC86432u);
    EXPECT_EQ(pixels[2], 0u);  // past the palette's end
    SelectPalette(m_dc, old, FALSE);
    DeleteObject(palette);
}

}  // namespace
