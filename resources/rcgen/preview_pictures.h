// The preview frame window's button pictures, drawn at build time: the seven
// tools, the orientation button in each of the eight turns, invert and
// enhancement, each as normal, hover, pressed and disabled; and the output-
// size panel's lock button and width and height icons. Grey 0xC0C0C0 is the
// transparent colour.
#pragma once

#include <cstdint>
#include <vector>

namespace rcgen {

struct Picture {
    int id;
    int width;
    int height;
    // 0x00RRGGBB, rows top first.
    std::vector<uint32_t> pixels;
};

std::vector<Picture> preview_pictures();

}  // namespace rcgen
