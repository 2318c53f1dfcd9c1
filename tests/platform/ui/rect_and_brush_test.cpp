// Rectangle arithmetic as the windows use it through CRect, and CBrush
// owning the brush it fills with.
#include <gtest/gtest.h>

#include "platform/ui/afx.h"
#include "platform/ui/gdi_wrappers.h"

using namespace platform;

namespace {

TEST(RectArithmetic, InflateIntersectAndUnion) {
    struct Case {
        const char* what;
        RECT a, b;
        BOOL intersects;
        RECT intersection;
        RECT united;
    };
    const Case cases[] = {
        {"overlapping", {2, 3, 10, 9}, {5, 1, 14, 7}, TRUE, {5, 3, 10, 7}, {2, 1, 14, 9}},
        {"touching edges share nothing", {0, 0, 5, 5}, {5, 0, 9, 5}, FALSE, {0, 0, 0, 0}, {0, 0, 9, 5}},
        {"one inside the other", {0, 0, 20, 20}, {3, 4, 6, 8}, TRUE, {3, 4, 6, 8}, {0, 0, 20, 20}},
        {"an empty one adds nothing", {1, 2, 3, 4}, {50, 50, 50, 60}, FALSE, {0, 0, 0, 0}, {1, 2, 3, 4}},
        {"apart", {0, 0, 2, 2}, {7, 8, 9, 11}, FALSE, {0, 0, 0, 0}, {0, 0, 9, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRect got(99, 99, 99, 99);
        EXPECT_EQ(got.IntersectRect(&c.a, &c.b), c.intersects);
        EXPECT_EQ(got, c.intersection);
        EXPECT_TRUE(got.UnionRect(&c.a, &c.b));
        EXPECT_EQ(got, c.united);
    }
    CRect both_empty;
    const RECT empty{4, 4, 4, 9};
    EXPECT_FALSE(both_empty.UnionRect(&empty, &empty));
    CRect r(10, 20, 30, 26);
    r.InflateRect(3, -2);
    EXPECT_EQ(r, CRect(7, 22, 33, 24));
    r.DeflateRect(3, 2);
    EXPECT_TRUE(r.IsRectEmpty());
    RECT raw{0, 0, 4, 4};
    EXPECT_TRUE(InflateRect(&raw, 1, 1));
    EXPECT_TRUE(EqualRect(&raw, CRect(-1, -1, 5, 5)));
    EXPECT_TRUE(PtInRect(&raw, POINT{-1, 4}));
    EXPECT_FALSE(PtInRect(&raw, POINT{5, 0}));
}

TEST(Brushes, ACBrushFillsAndDeletesWhatItOwns) {
    const size_t before = live_gdi_object_count();
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(nullptr, 7, 5);
    HGDIOBJ old = SelectObject(dc, bitmap);
    {
        CBrush teal(RGB(0, 128, 128));
        CBrush face;
        ASSERT_TRUE(face.CreateSysColorBrush(COLOR_BTNFACE));
        EXPECT_FALSE(face.CreateSolidBrush(RGB(1, 2, 3)));  // it already holds one
        CDC wrapped;
        wrapped.Attach(dc);
        const RECT left{0, 0, 3, 5}, right{3, 0, 7, 5};
        wrapped.FillRect(&left, &teal);
        wrapped.FillRect(&right, &face);
        EXPECT_EQ(wrapped.GetPixel(2, 4), RGB(0, 128, 128));
        EXPECT_EQ(wrapped.GetPixel(3, 0), RGB(192, 192, 192));
        wrapped.Detach();
        EXPECT_EQ(live_gdi_object_count(), before + 3);
    }
    EXPECT_EQ(live_gdi_object_count(), before + 1);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    EXPECT_EQ(live_gdi_object_count(), before);
}

}  // namespace
