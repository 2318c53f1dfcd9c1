// Mapping modes: logical and device points both ways for each mode,
// isotropic extents kept square, every drawing call drawn in logical units
// landing where the same call in device units lands, and the pieces that
// read pixels back (GetDIBits) or map points between windows.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "platform/ui/gdi.h"
#include "platform/ui/window.h"

using namespace platform;

namespace {

// Checks the coordinate mapping of device contexts by arithmetic and by pixels. Point and extent
// tests compare numbers read from a DC with worked values, while drawing tests paint into small
// off-screen bitmaps or a popup window and look at the resulting colours. A mapping is put on a DC
// first, then the drawing is done, and the pixels are read back last. The mapping state lives in
// the DC, so a test that reuses one has to reset it before reading plain device pixels.
constexpr int kWidth = 61;
constexpr int kHeight = 47;

// A colour memory bitmap in its own DC, filled with an off-white.
class Canvas {
public:
    // The brush goes straight to FillRect and is never selected, so it can be deleted at once. The
    // bitmap that was in the DC is kept in m_old for the destructor.
    Canvas() {
        m_dc = CreateCompatibleDC(nullptr);
        m_bitmap = CreateCompatibleBitmap(nullptr, kWidth, kHeight);
        m_old = SelectObject(m_dc, m_bitmap);
        RECT all{0, 0, kWidth, kHeight};
        HBRUSH paper = CreateSolidBrush(RGB(250, 245, 240));
        FillRect(m_dc, &all, paper);
        DeleteObject(paper);
    }
    ~Canvas() {
        // Order matters here: the first bitmap goes back into the DC so that m_bitmap is no longer
        // selected anywhere when it is deleted.
        SelectObject(m_dc, m_old);
        DeleteDC(m_dc);
        DeleteObject(m_bitmap);
    }
    // The destructor frees both handles, so a copy would free them a second time.
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    HDC dc() const { return m_dc; }
    HBITMAP bitmap() const { return m_bitmap; }
    // Top row first, 0x00RRGGBB, read through GetDIBits as 32-bit top-down.
    std::vector<uint32_t> pixels() const {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = kWidth;
        // A negative height asks for the top row first. With it, pixel (x, y) is element y *
        // kWidth + x of the result.
        info.bmiHeader.biHeight = -kHeight;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        // 32-bit rows are whole multiples of four bytes and need no padding, so one element per
        // pixel is the exact size.
        std::vector<uint32_t> out(static_cast<size_t>(kWidth) * kHeight);
        // This has to be an EXPECT, because an ASSERT returns without a value and cannot stand in
        // a function that returns a vector.
        EXPECT_EQ(GetDIBits(m_dc, m_bitmap, 0, kHeight, out.data(), &info, DIB_RGB_COLORS), kHeight);
        return out;
    }

private:
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
};

// Device = (logical - window_org) * viewport_ext / window_ext + viewport_org, worked out for each
// axis. The tables fill this by position, so the member order must not change.
struct Mapping {
    int mode;
    POINT window_org;
    SIZE window_ext;
    POINT viewport_org;
    SIZE viewport_ext;
};

// The mode comes first because the extents have no effect in MM_TEXT. The window extent must
// precede the viewport extent, since MM_ISOTROPIC shrinks the viewport to fit the window extent in
// force. A failed ASSERT leaves this function but not the test that called it.
void apply(HDC dc, const Mapping& m) {
    ASSERT_NE(SetMapMode(dc, m.mode), 0);
    SetWindowOrgEx(dc, m.window_org.x, m.window_org.y, nullptr);
    SetWindowExtEx(dc, m.window_ext.cx, m.window_ext.cy, nullptr);
    SetViewportExtEx(dc, m.viewport_ext.cx, m.viewport_ext.cy, nullptr);
    SetViewportOrgEx(dc, m.viewport_org.x, m.viewport_org.y, nullptr);
}

TEST(MappingMode, PointsMapBothWaysInEachMode) {
    struct Case {
        const char* what;
        Mapping mapping;
        SIZE viewport_ext_after;  // what the DC keeps
        POINT logical;
        POINT device;
    };
    // Worked example for the odd scale: x = (10 - 4) * 9 / 3 + 7 = 25 and y = (1 - 6) * -10 / 5 +
    // 11 = 21. For an isotropic 200 x 100 window in a 300 x 300 viewport the scales are 1.5 and 3;
    // the smaller one wins, so the height kept is 100 * 1.5 = 150.
    const Case cases[] = {
        {"text: origins only, extents ignored", {MM_TEXT, {5, -3}, {100, 300}, {10, 20}, {7, 9}}, {1, 1}, {0, 0}, {5, 23}},
        {"text: a far point", {MM_TEXT, {5, -3}, {100, 300}, {10, 20}, {7, 9}}, {1, 1}, {-40, 71}, {-35, 94}},
        {"anisotropic: halved x, y up a quarter", {MM_ANISOTROPIC, {0, 0}, {256, 256}, {10, 200}, {128, -64}}, {128, -64}, {256, 256}, {138, 136}},
        {"anisotropic: rounds to the nearest pixel", {MM_ANISOTROPIC, {0, 0}, {256, 256}, {10, 200}, {128, -64}}, {128, -64}, {2, 0}, {11, 200}},
        {"anisotropic: graph with y negated", {MM_ANISOTROPIC, {0, 0}, {120, 120}, {19, 140}, {120, 100}}, {120, 100}, {60, -60}, {79, 90}},
        {"anisotropic: pointer into 0..255", {MM_ANISOTROPIC, {0, 0}, {256, 256}, {19, 140}, {128, 128}}, {128, 128}, {100, -50}, {69, 115}},
        {"anisotropic: window origin moves the logical zero", {MM_ANISOTROPIC, {-30, 40}, {10, 10}, {0, 0}, {30, 20}}, {30, 20}, {-30, 40}, {0, 0}},
        {"anisotropic: both origins and an odd scale", {MM_ANISOTROPIC, {4, 6}, {3, 5}, {7, 11}, {9, -10}}, {9, -10}, {10, 1}, {25, 21}},
        {"isotropic: the wider axis gives way", {MM_ISOTROPIC, {0, 0}, {100, 100}, {0, 0}, {300, 200}}, {200, 200}, {50, 50}, {100, 100}},
        {"isotropic: direction kept", {MM_ISOTROPIC, {0, 0}, {100, 100}, {150, 100}, {300, -200}}, {200, -200}, {50, 50}, {250, 0}},
        {"isotropic: the taller axis gives way", {MM_ISOTROPIC, {0, 0}, {200, 100}, {0, 0}, {300, 300}}, {300, 150}, {100, 100}, {150, 150}},
        {"isotropic: already square", {MM_ISOTROPIC, {0, 0}, {64, 32}, {5, 5}, {128, 64}}, {128, 64}, {32, 16}, {69, 37}},
    };
    HDC dc = CreateCompatibleDC(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One DC serves all cases. Going through MM_TEXT puts the extents back to 1 x 1, so no
        // case starts from the extents of the one before; apply overwrites the origins.
        SetMapMode(dc, MM_TEXT);
        apply(dc, c.mapping);
        SIZE kept{};
        ASSERT_TRUE(GetViewportExtEx(dc, &kept));
        EXPECT_EQ(kept.cx, c.viewport_ext_after.cx);
        EXPECT_EQ(kept.cy, c.viewport_ext_after.cy);
        POINT p = c.logical;
        ASSERT_TRUE(LPtoDP(dc, &p, 1));
        EXPECT_EQ(p.x, c.device.x);
        EXPECT_EQ(p.y, c.device.y);
        // p still holds the device point, so this is a true round trip. It comes back exactly
        // because each case's point scales to whole pixels.
        ASSERT_TRUE(DPtoLP(dc, &p, 1));
        EXPECT_EQ(p.x, c.logical.x);
        EXPECT_EQ(p.y, c.logical.y);
    }
    DeleteDC(dc);
}

TEST(MappingMode, ModesExtentsAndSavedStates) {
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetMapMode(dc), MM_TEXT);
    // Zero is no mapping mode. The call reports failure with 0, and the MM_TEXT returned by the
    // next call shows that the mode was left alone.
    EXPECT_EQ(SetMapMode(dc, 0), 0);
    EXPECT_EQ(SetMapMode(dc, MM_ANISOTROPIC), MM_TEXT);
    // The window extent is the divisor of the mapping, so a zero on either axis has to be refused.
    EXPECT_FALSE(SetWindowExtEx(dc, 0, 10, nullptr));
    EXPECT_TRUE(SetWindowExtEx(dc, 40, 30, nullptr));
    EXPECT_TRUE(SetViewportExtEx(dc, 80, -90, nullptr));
    const int saved = SaveDC(dc);
    // MM_TEXT forces the extents to 1 x 1, which wipes the 40 x 30 set above. RestoreDC must
    // therefore bring back the extents as well as the mode.
    SetMapMode(dc, MM_TEXT);
    SIZE ext{};
    GetWindowExtEx(dc, &ext);
    EXPECT_EQ(ext.cx, 1);
    EXPECT_EQ(ext.cy, 1);
    ASSERT_TRUE(RestoreDC(dc, saved));
    EXPECT_EQ(GetMapMode(dc), MM_ANISOTROPIC);
    GetViewportExtEx(dc, &ext);
    EXPECT_EQ(ext.cx, 80);
    EXPECT_EQ(ext.cy, -90);
    // Switching to isotropic squares what is in force.
    EXPECT_EQ(SetMapMode(dc, MM_ISOTROPIC), MM_ANISOTROPIC);
    // The window is 40 x 30 and the viewport 80 x -90, so the scales are 2 and 3. The smaller one
    // is used for both axes: 30 * 2 = 60, with the minus sign kept.
    GetViewportExtEx(dc, &ext);
    EXPECT_EQ(ext.cx, 80);
    EXPECT_EQ(ext.cy, -60);
    POINT previous{};
    OffsetWindowOrgEx(dc, 3, 4, nullptr);
    // The value handed back is the origin before this call, which is the (3, 4) left by the first
    // offset and not the new (6, 8).
    OffsetWindowOrgEx(dc, 3, 4, &previous);
    EXPECT_EQ(previous.x, 3);
    EXPECT_EQ(previous.y, 4);
    DeleteDC(dc);
}

// Each drawing call, once with logical coordinates under a mapping that
// doubles x, doubles and turns y upwards and moves the origin, and once
// with the device coordinates that mapping gives: the pixels must agree.
TEST(MappingMode, EveryDrawingCallLandsWhereItsDevicePointsSay) {
    const Mapping mapping{MM_ANISOTROPIC, {-1, 2}, {1, 1}, {4, 44}, {2, -2}};
    // The mapping is written out by hand rather than taken from LPtoDP, so an error in the mapping
    // code cannot cancel itself out. Logical (3, 5) gives dx = 2 * 4 + 4 = 12 and dy = -2 * 3 + 44
    // = 38.
    auto dx = [](int x) { return 2 * (x + 1) + 4; };
    auto dy = [](int y) { return -2 * (y - 2) + 44; };
    // A source picture for the blits: 5 x 4, every pixel different.
    Canvas source;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            SetPixel(source.dc(), x, y, RGB(40 * x, 60 * y, 200 - 10 * x - 20 * y));
    // The body of each call is written once and gets its coordinates through two functions: the
    // identity for the mapped canvas, dx and dy for the plain one.
    struct Call {
        const char* what;
        std::function<void(HDC, std::function<int(int)>, std::function<int(int)>)> draw;
    };
    // Shapes must scale with the mapping, but a single pixel stays one device pixel and the text
    // keeps its glyph size, because the plain canvas draws them unscaled. Rectangle and Ellipse
    // get corners whose y order is reversed on the device, so both calls have to cope with swapped
    // edges.
    const Call calls[] = {
        {"pixel", [](HDC dc, auto x, auto y) { SetPixel(dc, x(3), y(5), RGB(200, 0, 0)); }},
        {"line", [](HDC dc, auto x, auto y) {
             MoveToEx(dc, x(0), y(1), nullptr);
             LineTo(dc, x(20), y(15));
         }},
        {"polyline", [](HDC dc, auto x, auto y) {
             const POINT p[] = {{x(1), y(1)}, {x(9), y(18)}, {x(17), y(3)}};
             Polyline(dc, p, 3);
         }},
        {"rectangle", [](HDC dc, auto x, auto y) { Rectangle(dc, x(2), y(3), x(11), y(17)); }},
        {"ellipse", [](HDC dc, auto x, auto y) { Ellipse(dc, x(3), y(4), x(21), y(18)); }},
        {"polygon", [](HDC dc, auto x, auto y) {
             const POINT p[] = {{x(2), y(2)}, {x(22), y(6)}, {x(8), y(19)}};
             Polygon(dc, p, 3);
         }},
        {"fill and frame", [](HDC dc, auto x, auto y) {
             // The larger logical y is given as the top because y points upwards: dy(19) = 10 and
             // dy(9) = 30, a rectangle that is the right way up on the device.
             const RECT r{x(1), y(19), x(12), y(9)};
             FillRect(dc, &r, reinterpret_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
             // The frame's border must have the same thickness in device pixels on both canvases,
             // although a logical unit is two pixels here.
             const RECT f{x(13), y(12), x(24), y(3)};
             FrameRect(dc, &f, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
         }},
        {"clip", [](HDC dc, auto x, auto y) {
             // The clip box is (14, 16) to (34, 36) on the device. The fill after it reaches well
             // beyond on each side, so a clip edge that is one pixel off shows up.
             IntersectClipRect(dc, x(4), y(16), x(14), y(6));
             const RECT all{x(-2), y(22), x(28), y(-1)};
             FillRect(dc, &all, reinterpret_cast<HBRUSH>(GetStockObject(DKGRAY_BRUSH)));
         }},
        {"text", [](HDC dc, auto x, auto y) { TextOutA(dc, x(2), y(14), "Ag", 2); }},
    };
    for (const Call& c : calls) {
        SCOPED_TRACE(c.what);
        // Fresh canvases for each call keep a clip region or a moved pen position from reaching
        // the next one.
        Canvas logical, device;
        apply(logical.dc(), mapping);
        c.draw(logical.dc(), [](int v) { return v; }, [](int v) { return v; });
        c.draw(device.dc(), dx, dy);
        EXPECT_EQ(logical.pixels(), device.pixels());
    }
    {
        SCOPED_TRACE("blit: the mapping stretches and turns the picture");
        Canvas logical, device;
        apply(logical.dc(), mapping);
        // The source DC is still in MM_TEXT, so 5 x 4 are its pixels, while the target size is
        // logical: 5 * 2 = 10 wide and 4 * -2 = -8 high. The negative height turns the picture
        // upside down.
        BitBlt(logical.dc(), 3, 18, 5, 4, source.dc(), 0, 0, SRCCOPY);
        StretchBlt(device.dc(), dx(3), dy(18), 10, -8, source.dc(), 0, 0, 5, 4, SRCCOPY);
        const std::vector<uint32_t> got = logical.pixels();
        EXPECT_EQ(got, device.pixels());
        // Logical (3, 18) is device (12, 12): the picture's top-left pixel
        // (blue 200) lands at the bottom-left of the 10 x 8 rectangle above
        // that point, its bottom-left pixel (green 180, blue 140) at the top.
        auto at = [&](int x, int y) { return got[static_cast<size_t>(y) * kWidth + x]; };
        EXPECT_EQ(at(12, 11), 0x0000C8u);
        // Each source pixel covers 2 x 2 device pixels, so (12, 11) and (13, 10) show the same
        // one.
        EXPECT_EQ(at(13, 10), 0x0000C8u);
        EXPECT_EQ(at(12, 4), 0x00B48Cu);
        EXPECT_EQ(at(12, 12), 0x00FAF5F0u);  // below the rectangle: paper
    }
}

// A parabola in logical units (x 0..100, y = x * x / 100, y upwards) on a
// graph of 200 x 100 pixels whose bottom-left is (20, 130) of the client.
TEST(MappingMode, ACurveInLogicalUnitsLandsOnTheExpectedPixels) {
    // A popup without a border has its client area at the window's corner, with the full 240 x 150
    // to draw on.
    HWND top = CreateWindowExA(0, "#32770", "graph", WS_POPUP | WS_VISIBLE, 0, 0, 240, 150, nullptr, nullptr,
                               nullptr, nullptr);
    ASSERT_NE(top, nullptr);
    HDC dc = GetDC(top);
    RECT all{0, 0, 240, 150};
    FillRect(dc, &all, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ASSERT_EQ(SetMapMode(dc, MM_ANISOTROPIC), MM_TEXT);
    SetWindowExtEx(dc, 100, 100, nullptr);
    SetViewportExtEx(dc, 200, -100, nullptr);
    SetViewportOrgEx(dc, 20, 130, nullptr);
    std::vector<POINT> curve;
    // Steps of ten make x * x / 100 a whole number, so the integer division loses nothing: 50
    // gives 25.
    for (int x = 0; x <= 100; x += 10)
        curve.push_back(POINT{x, x * x / 100});
    Polyline(dc, curve.data(), static_cast<int>(curve.size()));
    ReleaseDC(top, dc);

    HDC plain = GetDC(top);  // MM_TEXT again: device pixels
    for (const POINT& p : curve) {
        if (p.x == 100)
            continue;  // the last point is the line's excluded end
        SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
        EXPECT_EQ(GetPixel(plain, 20 + 2 * p.x, 130 - p.y), RGB(0, 0, 0));
    }
    EXPECT_EQ(GetPixel(plain, 220, 30), RGB(255, 255, 255));  // the end, excluded
    EXPECT_EQ(GetPixel(plain, 120, 130), RGB(255, 255, 255));  // under the curve's middle
    EXPECT_EQ(GetPixel(plain, 120, 105), RGB(0, 0, 0));        // (50, 25)
    // Drawn again in R2_NOTXORPEN the curve is gone.
    SetMapMode(plain, MM_ANISOTROPIC);
    SetWindowExtEx(plain, 100, 100, nullptr);
    SetViewportExtEx(plain, 200, -100, nullptr);
    SetViewportOrgEx(plain, 20, 130, nullptr);
    // A black pen in this mode inverts what lies under it. The curve's black pixels turn white in
    // the first pass and black again in the second, so the pixel checked below is black as before.
    SetROP2(plain, R2_NOTXORPEN);
    Polyline(plain, curve.data(), static_cast<int>(curve.size()));
    Polyline(plain, curve.data(), static_cast<int>(curve.size()));
    SetROP2(plain, R2_COPYPEN);
    SetMapMode(plain, MM_TEXT);
    // MM_TEXT still honours the origins, and GetPixel takes logical points. Without this reset the
    // check would read a pixel shifted by (20, 130).
    SetViewportOrgEx(plain, 0, 0, nullptr);
    EXPECT_EQ(GetPixel(plain, 120, 105), RGB(0, 0, 0));
    ReleaseDC(top, plain);
    DestroyWindow(top);
}

TEST(Polygons, FillModesAndNotXorTwice) {
    // A five-pointed star drawn in one stroke: its centre is inside by the
    // winding rule and outside by the alternate rule.
    const POINT star[] = {{30, 2}, {42, 40}, {10, 16}, {50, 16}, {18, 40}};
    struct Case { int mode; COLORREF centre; };
    const Case cases[] = {{ALTERNATE, RGB(250, 245, 240)}, {WINDING, RGB(0, 0, 255)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Canvas canvas;
        HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
        HGDIOBJ old = SelectObject(canvas.dc(), blue);
        // The return value is the previous mode, ALTERNATE on each new canvas.
        EXPECT_EQ(SetPolyFillMode(canvas.dc(), c.mode), ALTERNATE);
        ASSERT_TRUE(Polygon(canvas.dc(), star, 5));
        // The outline winds twice round the centre. Two is even, which the alternate rule takes as
        // outside, but not zero, so the winding rule fills it.
        EXPECT_EQ(GetPixel(canvas.dc(), 30, 22), c.centre);
        EXPECT_EQ(GetPixel(canvas.dc(), 30, 10), RGB(0, 0, 255));  // inside a point
        EXPECT_EQ(GetPixel(canvas.dc(), 30, 2), RGB(0, 0, 0));     // a corner, in the pen
        EXPECT_EQ(GetPixel(canvas.dc(), 4, 4), RGB(250, 245, 240));
        // The blue brush has to leave the DC before it can be deleted.
        SelectObject(canvas.dc(), old);
        DeleteObject(blue);
    }
    Canvas canvas;
    const std::vector<uint32_t> before = canvas.pixels();
    SetROP2(canvas.dc(), R2_NOTXORPEN);
    SelectObject(canvas.dc(), GetStockObject(GRAY_BRUSH));
    Polygon(canvas.dc(), star, 5);
    EXPECT_NE(canvas.pixels(), before);
    // The second pass undoes the first for fill and outline alike. A paper byte 0xFA under the
    // gray brush's 0x80 becomes 0x85, and 0x85 becomes 0xFA again.
    Polygon(canvas.dc(), star, 5);
    EXPECT_EQ(canvas.pixels(), before);
    EXPECT_FALSE(Polygon(canvas.dc(), star, 1));
}

TEST(DibReadback, RowsComeBackInTheAskedOrderAndDepth) {
    Canvas canvas;
    // The colour tells where a pixel came from: red gives the column and green the row. The
    // largest values, 60 * 4 = 240 and 46 * 5 = 230, still fit in a byte.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            SetPixel(canvas.dc(), x, y, RGB(x * 4, y * 5, 7));
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    // With no buffer and a zero bit count the call fills in the header instead of copying pixels.
    // The positive height it stores makes the later reads bottom-up.
    ASSERT_EQ(GetDIBits(canvas.dc(), canvas.bitmap(), 0, 0, nullptr, &info, DIB_RGB_COLORS), kHeight);
    EXPECT_EQ(info.bmiHeader.biWidth, kWidth);
    EXPECT_EQ(info.bmiHeader.biHeight, kHeight);
    EXPECT_EQ(info.bmiHeader.biBitCount, 32);
    // 24-bit, bottom-up, rows 3 to 5 as the DIB counts them (from the bottom).
    info.bmiHeader.biBitCount = 24;
    const size_t stride = dib_stride(kWidth, 24);
    EXPECT_EQ(stride, 184u);  // 61 * 3 = 183, padded to four bytes
    // The 0xEE filler makes untouched bytes visible, so the zero expected at byte 183 proves that
    // the padding was written.
    std::vector<BYTE> rows(stride * 3, 0xEE);
    ASSERT_EQ(GetDIBits(canvas.dc(), canvas.bitmap(), 3, 3, rows.data(), &info, DIB_RGB_COLORS), 3);
    const int first_y = kHeight - 1 - 3;  // picture row of DIB scan 3
    EXPECT_EQ(rows[0], 7);                 // blue of (0, first_y)
    EXPECT_EQ(rows[1], first_y * 5);       // green
    EXPECT_EQ(rows[2], 0);                 // red
    EXPECT_EQ(rows[3 * 10 + 2], 40);       // red of (10, first_y)
    EXPECT_EQ(rows[183], 0);               // padding
    // The next scan in a bottom-up DIB is one picture row higher: row 42 after row 43, so green is
    // 210 after 215.
    EXPECT_EQ(rows[stride + 1], (first_y - 1) * 5);
    // Scans past the picture stop the copy.
    EXPECT_EQ(GetDIBits(canvas.dc(), canvas.bitmap(), kHeight - 1, 3, rows.data(), &info, DIB_RGB_COLORS), 1);
    info.bmiHeader.biBitCount = 8;
    EXPECT_EQ(GetDIBits(canvas.dc(), canvas.bitmap(), 0, 1, rows.data(), &info, DIB_RGB_COLORS), 0);
}

TEST(MapWindowPointsBetweenWindows, ShiftsByTheClientOrigins) {
    HWND top = CreateWindowExA(0, "#32770", "map", WS_POPUP | WS_VISIBLE | WS_BORDER, 30, 40, 300, 200, nullptr,
                               nullptr, nullptr, nullptr);
    HWND a = CreateWindowExA(WS_EX_CLIENTEDGE, "#32770", "", WS_CHILD | WS_VISIBLE, 10, 20, 100, 80, top, nullptr,
                             nullptr, nullptr);
    HWND b = CreateWindowExA(0, "#32770", "", WS_CHILD | WS_VISIBLE, 150, 5, 100, 80, top, nullptr, nullptr,
                             nullptr);
    ASSERT_NE(b, nullptr);
    POINT points[] = {{0, 0}, {7, 9}};
    // a's client origin: 30 + 1 + 10 + 2 = 43, 40 + 1 + 20 + 2 = 63; b's: 181, 46.
    const int shift = MapWindowPoints(a, b, points, 2);
    // The x shift is in the low word and the y shift in the high word. The cast to short brings
    // the sign back: -138 is stored as 65398.
    EXPECT_EQ(static_cast<short>(LOWORD(shift)), 43 - 181);
    EXPECT_EQ(static_cast<short>(HIWORD(shift)), 63 - 46);
    EXPECT_EQ(points[1].x, 7 + 43 - 181);
    EXPECT_EQ(points[1].y, 9 + 63 - 46);
    // points[0] was already moved to x = -138 by the first call. It is now read as a screen point,
    // so a's origin is taken off: -138 - 43 = -181.
    MapWindowPoints(nullptr, a, points, 1);
    EXPECT_EQ(points[0].x, 43 - 181 - 43);
    POINT screen{0, 0};
    MapWindowPoints(b, nullptr, &screen, 1);
    EXPECT_EQ(screen.x, 181);
    EXPECT_EQ(screen.y, 46);
    // The two children go with their parent.
    DestroyWindow(top);
}

}  // namespace
