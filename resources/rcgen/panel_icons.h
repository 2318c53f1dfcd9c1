// The control panel's own icon pictures, one small glyph per control on the
// transparent grey 0xC0C0C0, drawn at build time as 20 x 20 bitmaps.
#pragma once

#include <cstdint>
#include <vector>

namespace rcgen {

struct PanelIcon {
    int id;
    // 0x00RRGGBB of pixel (x, y) of a w x h picture.
    uint32_t (*colour)(int x, int y, int w, int h);
};

// Original, scan mode, descreen, filter, printer profile, resolution, the
// highlight, shadow and gamma sliders and the line-art brightness slider.
std::vector<PanelIcon> panel_icons();

}  // namespace rcgen
