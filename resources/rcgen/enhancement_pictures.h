// The colour wheel of the hue/saturation and neutralise pages, with its six
// hue swatches, on the transparent grey 0xC0C0C0, drawn at build time. The
// lightness marker is the levels page's black marker (264, tone_pictures.cpp)
// and the pick button shows the control panel's picker (232, panel_icons.cpp).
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

// 0x00RRGGBB at lightness 0.5: the hue's pure colour blended towards grey
// by 1 - saturation.
uint32_t hue_colour(double hue_degrees, double saturation);

}  // namespace rcgen
