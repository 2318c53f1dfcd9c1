// The information window's pictures, drawn at build time: the three small
// buttons' pictures on the transparent grey 0xC0C0C0 and the frame round
// the magnifier.
#pragma once

#include <cstdint>
#include <vector>

namespace rcgen {

struct InfoPicture {
    int id;
    int width;
    int height;
    // 0x00RRGGBB of pixel (x, y) of a w x h picture.
    uint32_t (*colour)(int x, int y, int w, int h);
};

std::vector<InfoPicture> info_pictures();

}  // namespace rcgen
