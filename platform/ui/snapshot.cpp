// Snapshots: the frame drawn the way the layer sizes it, then libpng.
#include "platform/ui/snapshot.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/ui/gdi_state.h"
#include "platform/ui/menu.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"

namespace platform {

namespace {

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

// Border, caption bar and title of a top-level window, in the frame the
// geometry functions leave around the client area.
void draw_frame(HWND hwnd) {
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE));
    const DWORD ex_style = static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_EXSTYLE));
    const ui_detail::Insets in = ui_detail::frame_insets(style, ex_style, false);
    if (in.left == 0 && in.top == 0)
        return;
    HDC dc = GetWindowDC(hwnd);
    if (dc == nullptr)
        return;
    RECT r{};
    GetWindowRect(hwnd, &r);
    const RECT all{0, 0, r.right - r.left, r.bottom - r.top};
    HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    const RECT bands[] = {{0, 0, all.right, in.top},
                          {0, all.bottom - in.bottom, all.right, all.bottom},
                          {0, 0, in.left, all.bottom},
                          {all.right - in.right, 0, all.right, all.bottom}};
    for (const RECT& b : bands)
        FillRect(dc, &b, face);
    draw_3d_rect(dc, all, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW));
    if ((style & WS_CAPTION) == WS_CAPTION) {
        const int border = in.left;
        const RECT bar{border, border, all.right - border, in.top - 1};
        HBRUSH navy = GetSysColorBrush(COLOR_ACTIVECAPTION);
        FillRect(dc, &bar, navy);
        char title[256];
        GetWindowTextA(hwnd, title, sizeof title);
        HFONT font = CreateFontA(-11, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
        HGDIOBJ old = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
        RECT text = bar;
        text.left += 4;
        DrawTextA(dc, title, -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        SelectObject(dc, old);
        DeleteObject(font);
    }
    ReleaseDC(hwnd, dc);
}

}  // namespace

std::vector<uint32_t> window_pixels(HWND hwnd, int* width, int* height) {
    if (!IsWindow(hwnd))
        return {};
    const HWND root = ui_detail::root_of(hwnd);
    paint_window_tree(root);
    draw_frame(root);
    DrawMenuBar(root);
    auto surface = gdi_detail::surface_for(root);
    if (!surface)
        return {};
    RECT rr{}, wr{};
    GetWindowRect(root, &rr);
    GetWindowRect(hwnd, &wr);
    const RECT part = ui_detail::rect_intersection(
        RECT{wr.left - rr.left, wr.top - rr.top, wr.right - rr.left, wr.bottom - rr.top},
        RECT{0, 0, surface->width, surface->height});
    const int w = part.right - part.left, h = part.bottom - part.top;
    std::vector<uint32_t> out(static_cast<size_t>(std::max(w, 0)) * static_cast<size_t>(std::max(h, 0)));
    for (int y = 0; y < h; ++y)
        std::copy_n(surface->row(part.top + y) + part.left, w, out.data() + static_cast<size_t>(y) * w);
    if (width != nullptr)
        *width = w;
    if (height != nullptr)
        *height = h;
    return out;
}

bool write_png(HWND hwnd, const std::string& path) {
    int width = 0, height = 0;
    const std::vector<uint32_t> pixels = window_pixels(hwnd, &width, &height);
    return write_pixels_png(pixels, width, height, path);
}

bool write_pixels_png(const std::vector<uint32_t>& pixels, int width, int height, const std::string& path) {
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
        return false;
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    std::vector<png_byte> row(static_cast<size_t>(width) * 3);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        const uint32_t* src = pixels.data() + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            row[3 * x] = static_cast<png_byte>(src[x] >> 16);
            row[3 * x + 1] = static_cast<png_byte>(src[x] >> 8);
            row[3 * x + 2] = static_cast<png_byte>(src[x]);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fflush(file.get()) == 0;
}

}  // namespace platform
