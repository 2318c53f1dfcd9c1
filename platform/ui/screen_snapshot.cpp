// Snapshots of part of the screen: the top-level windows composed in their
// z-order, for pictures in which a popup lies over the window it belongs to.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/snapshot.h"
#include "platform/ui/region.h"
#include "platform/ui/window.h"

namespace platform {

namespace {

constexpr uint32_t kDesktop = 0x3A6EA5;  // the desktop's blue, 0x00RRGGBB

}  // namespace

std::vector<uint32_t> screen_pixels(const RECT& area) {
    const int width = std::max(0, static_cast<int>(area.right - area.left));
    const int height = std::max(0, static_cast<int>(area.bottom - area.top));
    std::vector<uint32_t> out(static_cast<size_t>(width) * static_cast<size_t>(height), kDesktop);
    std::vector<HWND> tops = top_level_windows();  // the top of the z-order first
    std::reverse(tops.begin(), tops.end());
    for (HWND top : tops) {
        if (!IsWindowVisible(top))
            continue;
        int w = 0, h = 0;
        const std::vector<uint32_t> pixels = window_pixels(top, &w, &h);
        RECT r{};
        GetWindowRect(top, &r);
        const RECT part = ui_detail::rect_intersection(RECT{r.left, r.top, r.left + w, r.top + h}, area);
        if (part.right <= part.left || part.bottom <= part.top)
            continue;
        for (LONG y = part.top; y < part.bottom; ++y) {
            const uint32_t* src = pixels.data() + static_cast<size_t>(y - r.top) * w + (part.left - r.left);
            std::copy_n(src, part.right - part.left,
                        out.data() + static_cast<size_t>(y - area.top) * width + (part.left - area.left));
        }
    }
    return out;
}

bool write_screen_png(const RECT& area, const std::string& path) {
    return write_pixels_png(screen_pixels(area), static_cast<int>(area.right - area.left),
                            static_cast<int>(area.bottom - area.top), path);
}

}  // namespace platform
