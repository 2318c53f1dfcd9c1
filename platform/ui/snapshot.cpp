// Snapshots: the window tree painted with its non-client areas, then libpng.
#include "platform/ui/snapshot.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/ui/gdi_state.h"
#include "platform/ui/non_client.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"

namespace platform {

namespace {

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

}  // namespace

std::vector<uint32_t> window_pixels(HWND hwnd, int* width, int* height) {
    if (!IsWindow(hwnd))
        return {};
    const HWND root = ui_detail::root_of(hwnd);
    paint_window_tree(root);
    // Frames, edges and own scroll bars of every window, whatever its
    // procedure did with WM_NCPAINT.
    ui_detail::paint_non_client_tree(root);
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
