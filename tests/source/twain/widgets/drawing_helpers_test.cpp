// The shared drawing and text helpers, checked by their pixels and by the
// widths of the shortened paths.
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/window.h"
#include "source/twain/widgets/drawing_helpers.h"

namespace twain_test {
namespace {

class DrawingHelpers : public ::testing::Test {
protected:
    void SetUp() override {
        m_window = platform::CreateWindowExA(0, "#32770", "", WS_POPUP | WS_VISIBLE, 0, 0, 97, 61, nullptr,
                                             nullptr, nullptr, nullptr);
        ASSERT_NE(m_window, nullptr);
        m_dc.Attach(platform::GetDC(m_window));
        m_dc.FillSolidRect(RECT{0, 0, 97, 61}, kBackground);
        m_font = platform::CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
        m_dc.SelectObject(m_font);
    }
    void TearDown() override {
        m_dc.SelectStockObject(SYSTEM_FONT);
        platform::DeleteObject(m_font);
        platform::ReleaseDC(m_window, m_dc.Detach());
        platform::DestroyWindow(m_window);
    }
    static constexpr COLORREF kBackground = RGB(170, 20, 60);
    // The tool placeholder 331: a 24 x 24 picture, light grey with a dark
    // square in its middle half.
    static constexpr UINT kTool = 331;
    static constexpr COLORREF kSquare = RGB(0x20, 0x40, 0x80);
    static constexpr COLORREF kGrey = RGB(192, 192, 192);
    HWND m_window = nullptr;
    platform::CDC m_dc;
    HFONT m_font = nullptr;
};

TEST_F(DrawingHelpers, ShortenPathDropsFoldersStepByStep) {
    // Folder names wider than "..." so that each step narrows the text.
    const std::string path = "C:\\alpha\\beta\\gamma\\img.tif";
    const std::string steps[] = {path, "C:\\alpha\\beta\\...\\img.tif", "C:\\alpha\\...\\img.tif",
                                 "C:\\...\\img.tif"};
    for (const std::string& step : steps) {
        SCOPED_TRACE(step);
        const int width = m_dc.GetTextExtent(step).cx;
        EXPECT_EQ(ShortenPath(path, &m_dc, width), step);
    }
    EXPECT_EQ(ShortenPath(path, &m_dc, 1), "C:\\...\\img.tif");  // as far as it goes
    EXPECT_EQ(ShortenPath("C:\\a\\b\\c\\img.tif", &m_dc, 1), "C:\\...\\img.tif");
    EXPECT_EQ(ShortenPath("C:\\img.tif", &m_dc, 1), "C:\\img.tif");
    EXPECT_EQ(ShortenPath("C:\\scans\\2002\\img.tif", &m_dc, m_dc.GetTextExtent("C:\\scans\\...\\img.tif").cx),
              "C:\\scans\\...\\img.tif");
}

TEST_F(DrawingHelpers, TransparentBitmapsLeaveTheBackgroundWhereTheKeyColourIs) {
    ASSERT_TRUE(DrawBitmapTransparent(&m_dc, 10, 5, 44, 35, kTool, FALSE, kGrey));  // centred: 15..39, 8..32
    EXPECT_EQ(m_dc.GetPixel(15, 8), kBackground);      // grey corner: transparent
    EXPECT_EQ(m_dc.GetPixel(15 + 12, 8 + 12), kSquare);
    EXPECT_EQ(m_dc.GetPixel(15 + 6, 8 + 6), kSquare);   // first pixel of the square
    EXPECT_EQ(m_dc.GetPixel(15 + 5, 8 + 6), kBackground);
    EXPECT_EQ(m_dc.GetPixel(14, 20), kBackground);
    // Stretched: the square doubles with the picture.
    ASSERT_TRUE(DrawBitmapTransparent(&m_dc, 48, 4, 96, 52, kTool, TRUE, kGrey));
    EXPECT_EQ(m_dc.GetPixel(48 + 12, 4 + 12), kSquare);
    EXPECT_EQ(m_dc.GetPixel(48 + 11, 4 + 12), kBackground);
    EXPECT_EQ(m_dc.GetPixel(48 + 35, 4 + 35), kSquare);
    EXPECT_EQ(m_dc.GetPixel(48 + 36, 4 + 36), kBackground);
    EXPECT_FALSE(DrawBitmapTransparent(&m_dc, 0, 0, 10, 10, 0, FALSE, kGrey));
}

TEST_F(DrawingHelpers, PlainBitmapsAreCentredStretchedOrPlaced) {
    ASSERT_TRUE(DrawBitmapResource(&m_dc, 0, 0, 30, 40, kTool, FALSE));  // 3..27, 8..32
    EXPECT_EQ(m_dc.GetPixel(3, 8), kGrey);
    EXPECT_EQ(m_dc.GetPixel(2, 8), kBackground);
    EXPECT_EQ(m_dc.GetPixel(3 + 23, 8 + 23), kGrey);
    EXPECT_EQ(m_dc.GetPixel(3 + 24, 8 + 23), kBackground);
    ASSERT_TRUE(DrawBitmapResourceAt(&m_dc, 60, 30, kTool));
    EXPECT_EQ(m_dc.GetPixel(60, 30), kGrey);
    EXPECT_EQ(m_dc.GetPixel(59, 30), kBackground);
    EXPECT_FALSE(DrawBitmapResource(&m_dc, 0, 0, 5, 5, 9999, FALSE));
}

TEST_F(DrawingHelpers, EtchedLinesAndEngravedText) {
    DrawEtchedLine(&m_dc, 5, 50, 40, 0, FALSE);
    EXPECT_EQ(m_dc.GetPixel(5, 50), RGB(0, 0, 0));
    EXPECT_EQ(m_dc.GetPixel(39, 51), RGB(255, 255, 255));
    EXPECT_EQ(m_dc.GetPixel(40, 50), kBackground);  // the end point is not drawn
    DrawEtchedLine(&m_dc, 80, 5, 0, 20, TRUE);
    EXPECT_EQ(m_dc.GetPixel(80, 19), RGB(0, 0, 0));
    EXPECT_EQ(m_dc.GetPixel(81, 5), RGB(255, 255, 255));
    DrawEngravedText(&m_dc, platform::CPoint(4, 2), "W");
    EXPECT_EQ(m_dc.GetTextColor(), RGB(100, 100, 100));
    bool light = false, dark = false;
    for (int y = 2; y < 16; ++y)
        for (int x = 4; x < 16; ++x) {
            light = light || m_dc.GetPixel(x, y) == RGB(220, 220, 220);
            dark = dark || m_dc.GetPixel(x, y) == RGB(100, 100, 100);
        }
    EXPECT_TRUE(light);
    EXPECT_TRUE(dark);
}

}  // namespace
}  // namespace twain_test
