// The display window's own messages and drawing forms: the palette query
// on both screen kinds, prepared bits drawn 1:1 or fitted for the proof
// window, and a turned picture.
#include <gtest/gtest.h>

#include <vector>

#include "source/views/view_easy.h"
#include "view_fixture.h"
#include "window_fixture.h"

namespace views_test {
namespace {

// Puts a 7 by 5 picture into a 40 by 30 pixel child view of the base fixture's frame, draws it
// into Canvas objects and compares the pixels with the function that made the picture. A change of
// screen kind takes two steps, first on the platform and then through UpdateDisplayDepth(), and
// the tests keep that order. Image, scan mode, resolution and area stay in the view between calls,
// so a loop over cases sets again whatever its cases vary.
class ViewWindow : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        image = make_image(7, 5, 30, gradient);
        // The area is in units of 1/1200 inch: at 30 dpi a pixel takes 1200 / 30 = 40 of them, so
        // 7 by 5 pixels make 280 by 200.
        view.SetImage(image.get(), 0)->SetDisplayDpi(30)->SetArea(0, 0, 280, 200)->SetScanMode(32826);
        ASSERT_TRUE(view.Create(child_class(), "", WS_CHILD | WS_VISIBLE, platform::CRect(5, 5, 45, 35), &frame, 1));
    }
    void TearDown() override {
        // The view goes first, while its parent still exists; destroying the frame would take the
        // child window down with it.
        view.DestroyWindow();
        WindowTest::TearDown();
    }
    DisplayBufferReset reset;
    std::unique_ptr<CImageBuffer> image;
    CViewEasy view;
};

TEST_F(ViewWindow, ThePaletteIsRealisedOnlyOnAPaletteScreen) {
    struct Case { bool palette_screen; int mode; LRESULT answer; };
    // The answer follows the screen and not the scan mode: 32826 gives 0 on a true colour screen
    // and 1 on a palette screen, where the two other modes also give 1.
    const Case cases[] = {{false, 32826, 0}, {true, 32826, 1}, {true, 32830, 1}, {true, 32831, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.palette_screen << " " << c.mode);
        platform::set_palette_screen(c.palette_screen);
        view.UpdateDisplayDepth();
        view.SetScanMode(c.mode);
        EXPECT_EQ(view.IsTrueColor(), c.palette_screen ? 0 : 1);
        EXPECT_EQ(view.SendMessage(WM_QUERYNEWPALETTE), c.answer);
        // A change another window made is answered the same way; the
        // background is never erased.
        view.SendMessage(WM_PALETTECHANGED, reinterpret_cast<WPARAM>(frame.GetSafeHwnd()));
        EXPECT_NE(view.SendMessage(WM_ERASEBKGND), 0);
    }
}

TEST_F(ViewWindow, PreparedBitsAreDrawnAsRenderedForEveryParent) {
    RecordingControl control;
    view.UpdateDisplayScale();
    // DIB rows are padded to four bytes: 7 pixels of 3 bytes are 21, rounded up to 24, so the
    // buffer takes 24 * 5 = 120 bytes.
    const size_t stride = platform::dib_stride(7, 24);
    std::vector<uint8_t> bits(stride * 5);
    ASSERT_EQ(view.RenderBits(bits.data(), platform::CRect(0, 0, 7, 5), image.get()), 1);
    // The stand-in names the view's parent as the proof window on the second pass.
    for (const bool proof_parent : {false, true}) {
        SCOPED_TRACE(proof_parent ? "proof window's view" : "other view");
        // The frame is a plain CWnd, so this pointer is good for its address alone; calling a
        // CWndProof member through it would be undefined.
        control.proof = proof_parent ? reinterpret_cast<CWndProof*>(&frame) : nullptr;
        Canvas canvas(9, 7);
        EXPECT_EQ(view.DrawPrepared(canvas.dc(), platform::CRect(1, 1, 8, 6), platform::CPoint(0, 0), bits.data()), 1);
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 7; ++x) {
                const Rgb p = gradient(x, y);
                EXPECT_EQ(canvas.at(x + 1, y + 1), RGB(p.r, p.g, p.b)) << x << "," << y;
            }
        }
        // The destination begins at (1, 1), so this corner must keep the colour the canvas started
        // with.
        EXPECT_EQ(canvas.at(0, 0), RGB(1, 2, 3));
    }
    Canvas canvas(9, 7);
    EXPECT_EQ(view.DrawPrepared(canvas.dc(), platform::CRect(1, 1, 8, 6), platform::CPoint(0, 0), nullptr), 0);
}

// A picture drawn straight into the context's pixels matches the one its
// DIB and SetDIBitsToDevice give: excluding one pixel of the destination
// from the clip makes the view take the DIB.
TEST_F(ViewWindow, DrawnStraightOrThroughItsDibAPictureIsTheSame) {
    // The casts wrap modulo 256, so neighbouring pixels differ sharply and a source pixel picked
    // one off shows up. At (10, 5) red is 370 + 55 = 425, stored as 169.
    auto noisy = make_image(61, 37, 30, [](int x, int y) {
        return Rgb{static_cast<uint8_t>(x * 37 + y * 11), static_cast<uint8_t>((x ^ y) * 29),
                   static_cast<uint8_t>(255 - x * y)};
    });
    struct Case { bool palette_screen; int mode; int dpi; };
    // 30 dpi is 1:1, 19 skips source pixels, 75 repeats them.
    const Case cases[] = {{false, 32826, 30}, {false, 32826, 19}, {false, 32826, 75}, {false, 6247, 30},
                          {false, 6247, 45}, {true, 32826, 30}, {true, 32826, 19}, {true, 32826, 75}};
    const platform::CRect dest(2, 3, 66, 47);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.palette_screen << " " << c.mode << " " << c.dpi);
        platform::set_palette_screen(c.palette_screen);
        view.UpdateDisplayDepth();
        view.SetImage(noisy.get(), 0)->SetScanMode(c.mode)->SetDisplayDpi(c.dpi)->SetArea(0, 0, 61 * 40, 37 * 40);
        Canvas straight(70, 50);
        Canvas copied(70, 50);
        // Clip rectangles leave out their right and bottom edges, so this takes away the single
        // pixel (65, 46).
        platform::ExcludeClipRect(copied.dc()->GetSafeHdc(), dest.right - 1, dest.bottom - 1, dest.right, dest.bottom);
        ASSERT_EQ(view.DrawImage(straight.dc(), dest, platform::CPoint(0, 0), noisy.get()), 1);
        ASSERT_EQ(view.DrawImage(copied.dc(), dest, platform::CPoint(0, 0), noisy.get()), 1);
        // Two canvases left blank would match as well, so one pixel is first shown to have been
        // drawn.
        EXPECT_NE(straight.at(dest.left + 5, dest.top + 5), RGB(1, 2, 3));
        int differing = 0;
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 70; ++x)
                if (!(x == dest.right - 1 && y == dest.bottom - 1) && straight.at(x, y) != copied.at(x, y)) ++differing;
        EXPECT_EQ(differing, 0);
    }
    platform::set_palette_screen(false);
    view.UpdateDisplayDepth();
}

TEST_F(ViewWindow, ATurnedPictureIsTakenThroughTheRotation) {
    Canvas straight(9, 7);
    EXPECT_EQ(view.DrawRotated(straight.dc(), platform::CRect(1, 1, 8, 6), platform::CPoint(0, 0), 0.0f), 1);
    Canvas turned(9, 7);
    // Half a turn puts source pixel (6, 4) at the destination's first pixel, hence the mirrored
    // gradient(6 - x, 4 - y) below.
    EXPECT_EQ(view.DrawRotated(turned.dc(), platform::CRect(1, 1, 8, 6), platform::CPoint(0, 0), 180.0f), 1);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            const Rgb p = gradient(x, y);
            EXPECT_EQ(straight.at(x + 1, y + 1), RGB(p.r, p.g, p.b));
            const Rgb q = gradient(6 - x, 4 - y);
            EXPECT_EQ(turned.at(x + 1, y + 1), RGB(q.r, q.g, q.b));
        }
    }
    view.SetImage(nullptr, 0);
    EXPECT_EQ(view.DrawRotated(turned.dc(), platform::CRect(1, 1, 8, 6), platform::CPoint(0, 0), 30.0f), 0);
}

TEST_F(ViewWindow, ConversionsRoundTripThroughTheClient) {
    struct Case { POINT doc; POINT client; };
    // Area from (0, 0) at 30 dpi, no scrolling: 40 units a pixel.
    const Case cases[] = {{{0, 0}, {0, 0}}, {{40, 80}, {1, 2}}, {{1200, 360}, {30, 9}}, {{19, 20}, {0, 1}}};
    for (const Case& c : cases) {
        platform::CPoint p(c.doc);
        view.DocToClient(&p);
        EXPECT_EQ(p.x, c.client.x) << c.doc.x;
        EXPECT_EQ(p.y, c.client.y) << c.doc.y;
    }
    platform::CPoint back(30, 9);
    view.ClientToDoc(&back);
    EXPECT_EQ(back.x, 1200);
    EXPECT_EQ(back.y, 360);
    platform::CRect area;
    // The rectangle is counted from the document's origin: 1200 / 40 = 30 and 2400 / 40 = 60. The
    // odd 2401 gives 60.025 and must not add a pixel.
    view.SetArea(1200, 1200, 2400, 2401);
    view.GetDisplayAreaRect(&area);
    EXPECT_EQ(area, platform::CRect(30, 30, 60, 60));
}

}  // namespace
}  // namespace views_test
