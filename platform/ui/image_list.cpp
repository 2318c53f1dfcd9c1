// Image lists: equal-sized images cut from bitmap strips, each kept as its
// pixels and, for ILC_MASK lists, a mask taken from a key colour or a mask
// bitmap. Drawing copies the unmasked pixels into the DC.
#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/ui/bitmap_resources.h"
#include "platform/ui/list_controls.h"

namespace platform {

namespace {

// Keeps image lists as pixel arrays in a process-wide table and hands out the table's keys as
// HIMAGELIST handles. Calls that take a handle look it up there first, so an unknown or destroyed
// handle gives a failure value. Bitmaps come in through one strip-cutting routine, shared by the
// two add calls and the resource loader, which copies the pixels so that the source bitmap can be
// deleted afterwards. Drawing and pixel queries then read those copies. The table lock is let go
// before a list's contents are used, so a list must not be destroyed while another call still
// works on it.
struct Image {
    std::vector<COLORREF> pixels;  // rows top first
    std::vector<bool> masked;      // empty for a list without a mask
};

// The size is checked once, at creation, to lie within 1 to 4096. Each image then holds cx * cy
// pixels, and row * cx + column indexes both of its vectors.
struct ImageListData {
    int cx = 0;
    int cy = 0;
    UINT flags = 0;
    // CLR_NONE means hidden pixels are left undrawn; another colour is painted in their place
    // unless the draw asks for ILD_TRANSPARENT.
    COLORREF background = CLR_NONE;
    std::vector<Image> images;
};

struct Registry {
    std::mutex mutex;
    // Each list sits in its own allocation, so the pointer find() returns stays valid while other
    // lists come and go, until its own entry is erased.
    std::unordered_map<HIMAGELIST, std::unique_ptr<ImageListData>> lists;
    uintptr_t next = 0x6F000010;  // a handle range clear of windows and GDI objects
};

// Allocated on first use and not deleted, so the table still exists for calls made while other
// statics are being destroyed.
Registry& registry() {
    static auto* r = new Registry;
    return *r;
}

// The list behind a handle. Image lists are used by their window's thread;
// the lock guards the table, not a list's contents.
ImageListData* find(HIMAGELIST list) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.lists.find(list);
    return it != r.lists.end() ? it->second.get() : nullptr;
}

struct BitmapPixels {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> pixels;
};

// Reads through a memory DC with GetPixel, which gives COLORREF values, top row first, whatever
// the bitmap's own depth and row order. A null or non-bitmap handle gives zero sizes and no
// pixels, which callers test for.
BitmapPixels read_bitmap(HBITMAP bitmap) {
    BitmapPixels out;
    BITMAP bm{};
    if (bitmap == nullptr || GetObjectA(bitmap, sizeof bm, &bm) == 0)
        return out;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    out.width = bm.bmWidth;
    out.height = bm.bmHeight;
    out.pixels.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            out.pixels[static_cast<size_t>(y) * out.width + x] = GetPixel(dc, x, y);
    // The bitmap must leave the DC before the DC goes, or the caller's later DeleteObject on it
    // would fail.
    SelectObject(dc, old);
    DeleteDC(dc);
    return out;
}

// Key hides pixels equal to a colour, Bitmap hides those whose mask pixel is not black, and
// Nothing leaves each copied pixel visible. A list without ILC_MASK ignores the choice.
enum class MaskFrom { Nothing, Key, Bitmap };

// Cuts the strip into images of the list's size, left to right; a strip
// shorter than the images leaves their lower rows masked (or black).
int add_strip(HIMAGELIST handle, HBITMAP image, MaskFrom source, COLORREF key, HBITMAP mask) {
    ImageListData* list = find(handle);
    if (list == nullptr || list->cx <= 0)
        return -1;
    const BitmapPixels strip = read_bitmap(image);
    // A strip narrower than one image fails here, before the list has been touched.
    if (strip.width < list->cx || strip.height <= 0)
        return -1;
    const BitmapPixels mask_pixels = source == MaskFrom::Bitmap ? read_bitmap(mask) : BitmapPixels{};
    const bool masks = (list->flags & ILC_MASK) != 0;
    const int first = static_cast<int>(list->images.size());
    const size_t area = static_cast<size_t>(list->cx) * static_cast<size_t>(list->cy);
    // Whole images only: a 50-pixel strip with cx 16 gives images at 0, 16 and 32, and the last
    // two columns are dropped.
    for (int left = 0; left + list->cx <= strip.width; left += list->cx) {
        Image img;
        img.pixels.assign(area, 0);
        if (masks)
            img.masked.assign(area, true);
        for (int y = 0; y < std::min(list->cy, strip.height); ++y) {
            for (int x = 0; x < list->cx; ++x) {
                // Source and target have different strides. With a 48-wide strip, cx 16, left 16,
                // y 2 and x 3, pixel 2 * 48 + 19 = 115 goes to 2 * 16 + 3 = 35.
                const COLORREF c = strip.pixels[static_cast<size_t>(y) * strip.width + left + x];
                const size_t at = static_cast<size_t>(y) * list->cx + x;
                img.pixels[at] = c;
                if (!masks)
                    continue;
                // Visible unless a test below hides it, so a pixel beyond the edge of a smaller
                // mask bitmap is drawn.
                bool hidden = false;
                if (source == MaskFrom::Key)
                    hidden = c == key;
                else if (source == MaskFrom::Bitmap && y < mask_pixels.height && left + x < mask_pixels.width)
                    hidden = (mask_pixels.pixels[static_cast<size_t>(y) * mask_pixels.width + left + x] & 0xFFFFFF) != 0;
                img.masked[at] = hidden;
            }
        }
        list->images.push_back(std::move(img));
    }
    // The index of the first image added: a list of 2 that gains 3 returns 2.
    return first;
}

// Averages each channel with the highlight colour, rounding down: 200 and 51 give 125. Shifts 0, 8
// and 16 pick red, green and blue out of a COLORREF.
COLORREF blend_with_highlight(COLORREF c) {
    const COLORREF h = GetSysColor(COLOR_HIGHLIGHT);
    auto mix = [&](int shift) { return (((c >> shift) & 0xFF) + ((h >> shift) & 0xFF)) / 2; };
    return RGB(mix(0), mix(8), mix(16));
}

}  // namespace

// The list starts empty and its vector grows as images arrive, so the two unnamed count arguments
// have no effect.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int) {
    if (cx <= 0 || cy <= 0 || cx > 4096 || cy > 4096)
        return nullptr;
    auto data = std::make_unique<ImageListData>();
    data->cx = cx;
    data->cy = cy;
    data->flags = flags;
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    HIMAGELIST handle = reinterpret_cast<HIMAGELIST>(r.next);
    // The counter only rises, so a destroyed list's handle is not given to a later one. The first
    // two handles are 0x6F000010 and 0x6F000020.
    r.next += 0x10;
    r.lists.emplace(handle, std::move(data));
    return handle;
}

// Erasing the entry frees the list with its images. A second call with the same handle finds
// nothing and returns FALSE.
BOOL ImageList_Destroy(HIMAGELIST list) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.lists.erase(list) != 0 ? TRUE : FALSE;
}

size_t live_image_list_count() {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.lists.size();
}

// Zero stands for an empty list and for an unknown handle alike.
int ImageList_GetImageCount(HIMAGELIST list) {
    const ImageListData* data = find(list);
    return data != nullptr ? static_cast<int>(data->images.size()) : 0;
}

// Both pointers are required; on failure neither is written.
BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy) {
    const ImageListData* data = find(list);
    if (data == nullptr || cx == nullptr || cy == nullptr)
        return FALSE;
    *cx = data->cx;
    *cy = data->cy;
    return TRUE;
}

int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask) {
    return add_strip(list, image, mask != nullptr ? MaskFrom::Bitmap : MaskFrom::Nothing, 0, mask);
}

// CLR_NONE is tested before the top byte is cut off. Cut first, 0xFFFFFFFF would become 0xFFFFFF
// and hide the white pixels.
int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF key) {
    return add_strip(list, image, key == CLR_NONE ? MaskFrom::Nothing : MaskFrom::Key, key & 0xFFFFFF, nullptr);
}

int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon) {
    ImageListData* data = find(list);
    if (data == nullptr || icon == nullptr)
        return -1;
    const size_t area = static_cast<size_t>(data->cx) * static_cast<size_t>(data->cy);
    // The slot's pixels are black and all masked, even in a list without ILC_MASK. Drawing looks
    // at the image's mask vector and not at the flags, so a transparent draw leaves the DC as it
    // was.
    Image blank{std::vector<COLORREF>(area, 0), std::vector<bool>(area, true)};
    // Index -1 appends and returns the new index; an existing index is overwritten in place and
    // returned.
    if (index == -1) {
        data->images.push_back(std::move(blank));
        return static_cast<int>(data->images.size()) - 1;
    }
    if (index < 0 || index >= static_cast<int>(data->images.size()))
        return -1;
    data->images[static_cast<size_t>(index)] = std::move(blank);
    return index;
}

BOOL ImageList_Remove(HIMAGELIST list, int index) {
    ImageListData* data = find(list);
    if (data == nullptr)
        return FALSE;
    if (index == -1) {
        data->images.clear();
        return TRUE;
    }
    if (index < 0 || index >= static_cast<int>(data->images.size()))
        return FALSE;
    // Later images move down by one: after index 1 of four is removed, the old 2 and 3 answer to 1
    // and 2.
    data->images.erase(data->images.begin() + index);
    return TRUE;
}

// Gives back the colour it replaces. CLR_NONE may mean that no colour was set or that the handle
// is unknown.
COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF colour) {
    ImageListData* data = find(list);
    if (data == nullptr)
        return CLR_NONE;
    const COLORREF previous = data->background;
    data->background = colour;
    return previous;
}

COLORREF ImageList_GetBkColor(HIMAGELIST list) {
    const ImageListData* data = find(list);
    return data != nullptr ? data->background : CLR_NONE;
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style) {
    const ImageListData* data = find(list);
    if (data == nullptr || dc == nullptr || index < 0 || index >= static_cast<int>(data->images.size()))
        return FALSE;
    const Image& img = data->images[static_cast<size_t>(index)];
    const bool transparent = (style & ILD_TRANSPARENT) || data->background == CLR_NONE;
    for (int row = 0; row < data->cy; ++row) {
        for (int col = 0; col < data->cx; ++col) {
            const size_t at = static_cast<size_t>(row) * data->cx + col;
            const bool hidden = !img.masked.empty() && img.masked[at];
            // ILD_MASK draws the mask itself, white where hidden and black where visible, and
            // takes precedence over the transparent and selected styles. An image without a mask
            // comes out black.
            if (style & ILD_MASK) {
                SetPixel(dc, x + col, y + row, hidden ? RGB(255, 255, 255) : RGB(0, 0, 0));
                continue;
            }
            if (hidden && transparent)
                continue;
            // A hidden pixel that gets this far takes the background colour, and with ILD_SELECTED
            // that colour is blended too.
            COLORREF c = hidden ? data->background : img.pixels[at];
            if (style & ILD_SELECTED)
                c = blend_with_highlight(c);
            SetPixel(dc, x + col, y + row, c);
        }
    }
    return TRUE;
}

// The bitmap's height becomes the image height, so the strip is one row of images. The bitmap is
// deleted whether or not the list could be made.
HIMAGELIST ImageList_LoadImageA(HINSTANCE instance, LPCSTR name, int cx, int, COLORREF key, UINT type, UINT) {
    if (type != IMAGE_BITMAP)
        return nullptr;
    HBITMAP bitmap = LoadBitmapA(instance, name);
    if (bitmap == nullptr)
        return nullptr;
    BITMAP bm{};
    GetObjectA(bitmap, sizeof bm, &bm);
    // Whether there is a mask is settled before CLR_DEFAULT is resolved, so a default key gives a
    // mask list too.
    HIMAGELIST list = ImageList_Create(cx, bm.bmHeight, key == CLR_NONE ? ILC_COLOR24 : ILC_COLOR24 | ILC_MASK, 0, 0);
    // CLR_DEFAULT takes the strip's top left pixel as the key colour.
    if (list != nullptr && key == CLR_DEFAULT) {
        const BitmapPixels strip = read_bitmap(bitmap);
        key = strip.pixels.empty() ? CLR_NONE : strip.pixels[0];
    }
    // A bitmap narrower than cx adds nothing. The empty list is then destroyed, so that a null
    // result leaves no entry in the table.
    if (list != nullptr && ImageList_AddMasked(list, bitmap, key) < 0) {
        ImageList_Destroy(list);
        list = nullptr;
    }
    DeleteObject(bitmap);
    return list;
}

// Either output pointer may be null. The stored colour is reported even for a masked pixel, and an
// image without a mask reports masked as false.
bool image_list_pixel(HIMAGELIST list, int index, int x, int y, COLORREF* colour, bool* masked) {
    const ImageListData* data = find(list);
    if (data == nullptr || index < 0 || index >= static_cast<int>(data->images.size()) || x < 0 || y < 0 ||
        x >= data->cx || y >= data->cy)
        return false;
    const Image& img = data->images[static_cast<size_t>(index)];
    const size_t at = static_cast<size_t>(y) * data->cx + x;
    if (colour != nullptr)
        *colour = img.pixels[at];
    if (masked != nullptr)
        *masked = !img.masked.empty() && img.masked[at];
    return true;
}

}  // namespace platform
