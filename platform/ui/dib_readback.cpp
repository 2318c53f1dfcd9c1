// GetDIBits: a bitmap's pixels read back as a device-independent bitmap,
// the way a caller saves or inspects what was drawn into a memory DC.
#include "platform/ui/gdi.h"

#include <algorithm>

#include "platform/ui/gdi_state.h"

namespace platform {

int GetDIBits(HDC, HBITMAP bitmap, UINT start_scan, UINT lines, void* bits, BITMAPINFO* info, UINT) {
    auto object = gdi_detail::find_object(bitmap);
    if (!object || object->kind != gdi_detail::Kind::Bitmap || !object->pixels || info == nullptr)
        return 0;
    const ui_detail::Pixels& px = *object->pixels;
    BITMAPINFOHEADER& h = info->bmiHeader;
    if (bits == nullptr) {
        if (h.biBitCount != 0)
            return 0;
        // Only the header: the bitmap's size in its own 32-bit form.
        h.biSize = sizeof(BITMAPINFOHEADER);
        h.biWidth = px.width;
        h.biHeight = px.height;
        h.biPlanes = 1;
        h.biBitCount = 32;
        h.biCompression = BI_RGB;
        h.biSizeImage = static_cast<DWORD>(dib_stride(px.width, 32) * static_cast<size_t>(px.height));
        h.biClrUsed = 0;
        return px.height;
    }
    if ((h.biBitCount != 24 && h.biBitCount != 32) || h.biCompression != BI_RGB || h.biWidth <= 0)
        return 0;
    const bool bottom_up = h.biHeight > 0;
    const long long rows = bottom_up ? h.biHeight : -static_cast<long long>(h.biHeight);
    const size_t stride = dib_stride(h.biWidth, h.biBitCount);
    const int bytes = h.biBitCount / 8;
    const int columns = std::min<int>(h.biWidth, px.width);
    auto* out = static_cast<BYTE*>(bits);
    int copied = 0;
    for (UINT i = 0; i < lines; ++i) {
        const long long scan = static_cast<long long>(start_scan) + i;
        if (scan >= rows)
            break;
        // Scan lines of a bottom-up DIB count from the picture's bottom.
        const long long y = bottom_up ? rows - 1 - scan : scan;
        BYTE* row = out + stride * i;
        std::fill(row, row + stride, BYTE{0});
        if (y >= 0 && y < px.height) {
            const uint32_t* src = object->pixels->row(static_cast<int>(y));
            for (int x = 0; x < columns; ++x) {
                BYTE* p = row + static_cast<size_t>(x) * bytes;
                p[0] = static_cast<BYTE>(src[x]);        // blue
                p[1] = static_cast<BYTE>(src[x] >> 8);   // green
                p[2] = static_cast<BYTE>(src[x] >> 16);  // red
            }
        }
        ++copied;
    }
    return copied;
}

}  // namespace platform
