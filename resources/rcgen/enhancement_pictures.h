// The enhancement pages' pictures, on the transparent grey 0xC0C0C0: the
// colour wheel with its six hue swatches and the lightness marker, drawn at
// build time. The neutralise page's pick button shows the control panel's
// highlight picker (232, panel_icons.cpp).
#pragma once

#include <cstdint>
#include <vector>

namespace rcgen {

struct EnhancementPicture {
    int id;
    int width;
    int height;
    // 0x00RRGGBB of pixel (x, y) of a w x h picture.
    uint32_t (*colour)(int x, int y, int w, int h);
};

std::vector<EnhancementPicture> enhancement_pictures();

}  // namespace rcgen
