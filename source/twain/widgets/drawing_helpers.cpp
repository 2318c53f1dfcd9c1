#include "source/twain/widgets/drawing_helpers.h"

namespace {

// Where a w x h bitmap goes in the rectangle: centred, or the whole of it.
RECT placement(int left, int top, int right, int bottom, int w, int h, BOOL stretch) {
    if (stretch)
        return RECT{left, top, right, bottom};
    const int x = left + (right - left - w) / 2;
    const int y = top + (bottom - top - h) / 2;
    return RECT{x, y, x + w, y + h};
}

// Paths may use either separator; a shortened folder keeps the one found.
constexpr char kSeparators[] = "\\/";

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

// One shortening step; false when the path cannot lose another folder.
bool shorten_once(std::string& path) {
    const size_t dots = path.rfind("...");
    if (dots == std::string::npos) {
        const size_t last = path.find_last_of(kSeparators);
        if (last == std::string::npos || last == 0)
            return false;
        const size_t earlier = path.find_last_of(kSeparators, last - 1);
        if (earlier == std::string::npos)
            return false;
        path.replace(earlier, last - earlier, std::string(1, path[earlier]) + "...");
        return true;
    }
    if (dots < 2 || !is_separator(path[dots - 1]))
        return false;
    // The last separator at least two characters before the dots.
    const size_t from = path.find_last_of(kSeparators, dots - 2);
    if (from == std::string::npos)
        return false;
    path.erase(from, dots - 1 - from);
    return true;
}

}  // namespace

BOOL DrawBitmap(platform::CDC* dc, int left, int top, int right, int bottom, platform::CBitmap* bitmap,
                BOOL stretch) {
    if (dc == nullptr || bitmap == nullptr || bitmap->GetSafeHandle() == nullptr)
        return FALSE;
    platform::BITMAP info{};
    bitmap->GetBitmap(&info);
    platform::CDC memory;
    memory.CreateCompatibleDC(dc);
    HGDIOBJ old = memory.SelectObject(bitmap);
    const RECT r = placement(left, top, right, bottom, info.bmWidth, info.bmHeight, stretch);
    if (stretch)
        dc->StretchBlt(r.left, r.top, r.right - r.left, r.bottom - r.top, &memory, 0, 0, info.bmWidth,
                       info.bmHeight, SRCCOPY);
    else
        dc->BitBlt(r.left, r.top, info.bmWidth, info.bmHeight, &memory, 0, 0, SRCCOPY);
    memory.SelectObject(old);
    return TRUE;
}

BOOL DrawBitmapResource(platform::CDC* dc, int left, int top, int right, int bottom, UINT bitmapId, BOOL stretch) {
    platform::CBitmap bitmap;
    if (bitmapId == 0 || !bitmap.LoadBitmap(bitmapId))
        return FALSE;
    return DrawBitmap(dc, left, top, right, bottom, &bitmap, stretch);
}

BOOL DrawBitmapResourceAt(platform::CDC* dc, int x, int y, UINT bitmapId) {
    platform::CBitmap bitmap;
    if (bitmapId == 0 || !bitmap.LoadBitmap(bitmapId))
        return FALSE;
    platform::BITMAP info{};
    bitmap.GetBitmap(&info);
    return DrawBitmap(dc, x, y, x + info.bmWidth, y + info.bmHeight, &bitmap, FALSE);
}

BOOL DrawBitmapTransparent(platform::CDC* dc, int left, int top, int right, int bottom, UINT bitmapId,
                           BOOL stretch, COLORREF transparent) {
    platform::CBitmap bitmap;
    if (dc == nullptr || bitmapId == 0 || !bitmap.LoadBitmap(bitmapId))
        return FALSE;
    platform::BITMAP info{};
    bitmap.GetBitmap(&info);
    const int w = info.bmWidth, h = info.bmHeight;
    const RECT target = placement(left, top, right, bottom, w, h, stretch);

    platform::CDC image, mask_dc, inverse_dc, work_dc, save_dc;
    image.CreateCompatibleDC(dc);
    mask_dc.CreateCompatibleDC(dc);
    inverse_dc.CreateCompatibleDC(dc);
    work_dc.CreateCompatibleDC(dc);
    save_dc.CreateCompatibleDC(dc);
    platform::CBitmap mask, inverse, work, save;
    mask.CreateBitmap(w, h, 1, 1, nullptr);
    inverse.CreateBitmap(w, h, 1, 1, nullptr);
    work.CreateCompatibleBitmap(dc, w, h);
    save.CreateCompatibleBitmap(dc, w, h);
    HGDIOBJ old_image = image.SelectObject(&bitmap);
    HGDIOBJ old_mask = mask_dc.SelectObject(&mask);
    HGDIOBJ old_inverse = inverse_dc.SelectObject(&inverse);
    HGDIOBJ old_work = work_dc.SelectObject(&work);
    HGDIOBJ old_save = save_dc.SelectObject(&save);

    save_dc.BitBlt(0, 0, w, h, &image, 0, 0, SRCCOPY);
    // Pixels of the transparent colour become 1 in the mask.
    const COLORREF background = image.SetBkColor(transparent);
    mask_dc.BitBlt(0, 0, w, h, &image, 0, 0, SRCCOPY);
    image.SetBkColor(background);
    inverse_dc.BitBlt(0, 0, w, h, &mask_dc, 0, 0, NOTSRCCOPY);
    // Background where the mask is set, the picture everywhere else.
    work_dc.BitBlt(0, 0, w, h, dc, target.left, target.top, SRCCOPY);
    work_dc.BitBlt(0, 0, w, h, &mask_dc, 0, 0, SRCAND);
    image.BitBlt(0, 0, w, h, &inverse_dc, 0, 0, SRCAND);
    work_dc.BitBlt(0, 0, w, h, &image, 0, 0, SRCPAINT);
    if (stretch) {
        dc->SetStretchBltMode(COLORONCOLOR);
        dc->StretchBlt(target.left, target.top, target.right - target.left, target.bottom - target.top, &work_dc, 0,
                       0, w, h, SRCCOPY);
    } else {
        dc->BitBlt(target.left, target.top, w, h, &work_dc, 0, 0, SRCCOPY);
    }
    image.BitBlt(0, 0, w, h, &save_dc, 0, 0, SRCCOPY);

    image.SelectObject(old_image);
    mask_dc.SelectObject(old_mask);
    inverse_dc.SelectObject(old_inverse);
    work_dc.SelectObject(old_work);
    save_dc.SelectObject(old_save);
    return TRUE;
}

void DrawEtchedLine(platform::CDC* dc, int x1, int y1, int x2, int y2, BOOL vertical) {
    if (dc == nullptr)
        return;
    dc->SelectStockObject(BLACK_PEN);
    dc->MoveTo(x1, y1);
    if (vertical)
        dc->LineTo(x1, y2);
    else
        dc->LineTo(x2, y1);
    dc->SelectStockObject(WHITE_PEN);
    if (vertical) {
        dc->MoveTo(x1 + 1, y1);
        dc->LineTo(x1 + 1, y2);
    } else {
        dc->MoveTo(x1, y1 + 1);
        dc->LineTo(x2, y1 + 1);
    }
}

void DrawEngravedText(platform::CDC* dc, platform::CPoint at, std::string text) {
    if (dc == nullptr)
        return;
    dc->SetTextColor(RGB(220, 220, 220));
    dc->TextOut(at.x + 1, at.y + 1, text);
    dc->SetTextColor(RGB(100, 100, 100));
    dc->TextOut(at.x, at.y, text);
}

std::string ShortenPath(const std::string& path, platform::CDC* dc, int width) {
    std::string copy = path;
    if (dc == nullptr)
        return copy;
    while (dc->GetTextExtent(copy).cx > width && shorten_once(copy)) {
    }
    return copy;
}
