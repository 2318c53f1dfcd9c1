// Image lists: strips cut into images with masks from a key colour or a
// mask bitmap, drawing that leaves masked pixels alone or fills them, the
// mask drawn alone, icons taking blank slots, and lists cut from a bitmap
// resource through CImageList.
#include <gtest/gtest.h>

#include "platform/ui/gdi_wrappers.h"
#include "platform/ui/list_wrappers.h"

using namespace platform;

namespace ui_test {
namespace {

constexpr COLORREF kKey = RGB(255, 0, 255);

// A strip of 7x5 images whose pixels all differ; the key marks the masked
// ones: the first column of every image and the pixel (3, 2).
COLORREF strip_colour(int x, int y) {
    if (x % 7 == 0 || (x % 7 == 3 && y == 2))
        return kKey;
    return RGB(10 + x * 7, 20 + y * 31, 90 + x);
}

class ImageList : public testing::Test {
protected:
    void SetUp() override { before = live_image_list_count(); }
    void TearDown() override { EXPECT_EQ(live_image_list_count(), before); }

    // A 32-bit bitmap painted by colour(x, y).
    static HBITMAP make_bitmap(int width, int height, COLORREF (*colour)(int, int)) {
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP bitmap = CreateBitmap(width, height, 1, 32, nullptr);
        HGDIOBJ old = SelectObject(dc, bitmap);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                SetPixel(dc, x, y, colour(x, y));
        SelectObject(dc, old);
        DeleteDC(dc);
        return bitmap;
    }
    size_t before = 0;
};

TEST_F(ImageList, AKeyedStripIsCutLeftToRightWithItsMask) {
    HIMAGELIST list = ImageList_Create(7, 5, ILC_COLOR24 | ILC_MASK, 1, 1);
    ASSERT_NE(list, nullptr);
    HBITMAP strip = make_bitmap(23, 5, strip_colour);  // three whole images and two spare columns
    EXPECT_EQ(ImageList_AddMasked(list, strip, kKey), 0);
    EXPECT_EQ(ImageList_AddMasked(list, strip, kKey), 3);
    EXPECT_EQ(ImageList_GetImageCount(list), 6);
    int cx = 0, cy = 0;
    ASSERT_TRUE(ImageList_GetIconSize(list, &cx, &cy));
    EXPECT_EQ(cx, 7);
    EXPECT_EQ(cy, 5);
    struct Case {
        int image, x, y;
        bool masked;
    };
    const Case cases[] = {{0, 0, 0, true}, {0, 1, 0, false}, {1, 3, 2, true}, {1, 3, 3, false}, {2, 6, 4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "image " << c.image << " at " << c.x << "," << c.y);
        COLORREF colour = 0;
        bool masked = false;
        ASSERT_TRUE(image_list_pixel(list, c.image, c.x, c.y, &colour, &masked));
        EXPECT_EQ(masked, c.masked);
        EXPECT_EQ(colour, strip_colour(c.image * 7 + c.x, c.y));
    }
    EXPECT_FALSE(image_list_pixel(list, 6, 0, 0, nullptr, nullptr));
    EXPECT_TRUE(ImageList_Remove(list, 0));
    EXPECT_EQ(ImageList_GetImageCount(list), 5);
    EXPECT_TRUE(ImageList_Remove(list, -1));
    EXPECT_EQ(ImageList_GetImageCount(list), 0);
    DeleteObject(strip);
    EXPECT_TRUE(ImageList_Destroy(list));
    EXPECT_FALSE(ImageList_Destroy(list));
}

TEST_F(ImageList, DrawingLeavesMaskedPixelsOrFillsThem) {
    HIMAGELIST list = ImageList_Create(7, 5, ILC_COLOR24 | ILC_MASK, 1, 1);
    HBITMAP strip = make_bitmap(14, 5, strip_colour);
    ASSERT_EQ(ImageList_AddMasked(list, strip, kKey), 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP target = CreateBitmap(20, 9, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, target);
    const COLORREF ground = RGB(1, 2, 3);
    const RECT all{0, 0, 20, 9};
    HBRUSH brush = CreateSolidBrush(ground);
    struct Case {
        const char* name;
        UINT style;
        COLORREF background;
        COLORREF masked_pixel;  // at the image's first column
        COLORREF plain_pixel;   // at the image's (1, 0)
    };
    const Case cases[] = {
        {"transparent", ILD_TRANSPARENT, RGB(9, 9, 9), ground, strip_colour(8, 0)},
        {"normal without background", ILD_NORMAL, CLR_NONE, ground, strip_colour(8, 0)},
        {"normal on a background", ILD_NORMAL, RGB(9, 8, 7), RGB(9, 8, 7), strip_colour(8, 0)},
        {"mask", ILD_MASK, CLR_NONE, RGB(255, 255, 255), RGB(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FillRect(dc, &all, brush);
        ImageList_SetBkColor(list, c.background);
        ASSERT_TRUE(ImageList_Draw(list, 1, dc, 4, 3, c.style));
        EXPECT_EQ(GetPixel(dc, 4, 3), c.masked_pixel);
        EXPECT_EQ(GetPixel(dc, 5, 3), c.plain_pixel);
        EXPECT_EQ(GetPixel(dc, 3, 3), ground);   // left of the image
        EXPECT_EQ(GetPixel(dc, 11, 3), ground);  // right of it
    }
    EXPECT_FALSE(ImageList_Draw(list, 2, dc, 0, 0, ILD_NORMAL));
    SelectObject(dc, old);
    DeleteObject(brush);
    DeleteObject(target);
    DeleteDC(dc);
    DeleteObject(strip);
    ImageList_Destroy(list);
}

TEST_F(ImageList, AMaskBitmapMarksTheTransparentPixels) {
    HIMAGELIST list = ImageList_Create(7, 5, ILC_COLOR24 | ILC_MASK, 1, 1);
    HBITMAP strip = make_bitmap(7, 5, strip_colour);
    HBITMAP mask = make_bitmap(7, 5, [](int x, int y) { return x + y == 4 ? RGB(255, 255, 255) : RGB(0, 0, 0); });
    ASSERT_EQ(ImageList_Add(list, strip, mask), 0);
    bool masked = false;
    ASSERT_TRUE(image_list_pixel(list, 0, 1, 3, nullptr, &masked));
    EXPECT_TRUE(masked);
    ASSERT_TRUE(image_list_pixel(list, 0, 0, 0, nullptr, &masked));
    EXPECT_FALSE(masked);  // the key colour means nothing with a mask bitmap
    // A list without ILC_MASK keeps every pixel.
    HIMAGELIST plain = ImageList_Create(7, 5, ILC_COLOR24, 1, 1);
    ASSERT_EQ(ImageList_AddMasked(plain, strip, kKey), 0);
    ASSERT_TRUE(image_list_pixel(plain, 0, 0, 0, nullptr, &masked));
    EXPECT_FALSE(masked);
    EXPECT_EQ(ImageList_AddMasked(plain, nullptr, kKey), -1);
    DeleteObject(mask);
    DeleteObject(strip);
    ImageList_Destroy(plain);
    ImageList_Destroy(list);
}

TEST_F(ImageList, IconsTakeBlankSlots) {
    CImageList icons;
    ASSERT_TRUE(icons.Create(32, 32, ILC_COLOR24 | ILC_MASK, 1, 1));
    HICON icon = LoadIconA(nullptr, IDI_APPLICATION);
    EXPECT_EQ(icons.Add(icon), 0);
    EXPECT_EQ(icons.Add(icon), 1);
    EXPECT_EQ(icons.GetImageCount(), 2);
    bool masked = false;
    ASSERT_TRUE(image_list_pixel(icons, 1, 16, 16, nullptr, &masked));
    EXPECT_TRUE(masked);
    EXPECT_EQ(icons.Add(static_cast<HICON>(nullptr)), -1);
}

TEST_F(ImageList, CImageListCutsABitmapResourceWithTheCornerAsKey) {
    CImageList tools;
    ASSERT_TRUE(tools.Create(331, 12, 0, CLR_DEFAULT));  // a 24 x 24 tool picture on the grey key
    EXPECT_EQ(tools.GetImageCount(), 2);
    bool masked = false;
    COLORREF colour = 0;
    ASSERT_TRUE(image_list_pixel(tools, 0, 0, 0, &colour, &masked));
    EXPECT_TRUE(masked);
    ASSERT_TRUE(image_list_pixel(tools, 1, 0, 12, &colour, &masked));
    EXPECT_FALSE(masked);  // the dark square reaches the left edge of the second half
    EXPECT_NE(colour, RGB(192, 192, 192));
    EXPECT_FALSE(tools.Create(9999, 12, 0, CLR_DEFAULT));
    EXPECT_EQ(tools.GetSafeHandle(), nullptr);
}

}  // namespace
}  // namespace ui_test
