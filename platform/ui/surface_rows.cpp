#include "platform/ui/surface_rows.h"

#include "platform/ui/gdi_state.h"
#include "platform/ui/region.h"

namespace platform {

bool surface_rows(HDC dc, int x, int y, int width, int height, SurfaceRows* rows) {
    auto d = gdi_detail::find_dc(dc);
    if (!d || !d->target || d->target->mono || rows == nullptr || width <= 0 || height <= 0 ||
        !gdi_detail::unscaled(*d))
        return false;
    const int left = gdi_detail::to_target_x(*d, x);
    const int top = gdi_detail::to_target_y(*d, y);
    const RECT dest{left, top, left + width, top + height};
    if (left < 0 || top < 0 || dest.right > d->target->width || dest.bottom > d->target->height) return false;
    for (const RECT& c : ui_detail::intersect(d->state.clip, dest)) {
        if (c.left != dest.left || c.top != dest.top || c.right != dest.right || c.bottom != dest.bottom)
            continue;
        rows->top_left = d->target->row(top) + left;
        rows->stride = static_cast<size_t>(d->target->width);
        return true;
    }
    return false;
}

void palette_pixels(HDC dc, uint32_t* pixels, int count) {
    auto d = gdi_detail::find_dc(dc);
    const std::vector<PALETTEENTRY> palette = d ? gdi_detail::dc_palette(*d) : std::vector<PALETTEENTRY>{};
    for (int i = 0; i < count; ++i) {
        const size_t at = static_cast<size_t>(i);
        pixels[i] = at < palette.size() ? (uint32_t{palette[at].peRed} << 16) |
                                              (uint32_t{palette[at].peGreen} << 8) | palette[at].peBlue
                                        : 0u;
    }
}

}  // namespace platform
