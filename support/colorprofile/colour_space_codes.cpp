/*
 * Translates an ICC colour-space signature into the module's own small code by searching a short
 * fixed table.
 */
#include "support/colorprofile/colour_space_codes.h"

namespace colorprofile {
namespace {

// Packs four characters with the first in the highest byte, so "RGB " becomes 0x52474220. The
// padding blank is part of the signature; without it the lookup would miss.
constexpr uint32_t sig(const char (&s)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(s[0])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[2])) << 8 | static_cast<uint8_t>(s[3]);
}

struct Code {
    uint32_t signature;
    uint16_t code;
};

constexpr Code kCodes[] = {
    {sig("RGB "), 2},  {sig("YCbr"), 3},  {sig("CMY "), 5},  {sig("CMYK"), 6},  {sig("XYZ "), 8},
    {sig("Lab "), 9},  {sig("Luv "), 10}, {sig("MCH5"), 11}, {sig("MCH6"), 12}, {sig("MCH7"), 13},
    {sig("MCH8"), 14}, {sig("Yxy "), 20}, {sig("GRAY"), 21}, {sig("HSV "), 22}, {sig("HLS "), 23},
};

}  // namespace

uint16_t colour_space_code(uint32_t signature) {
    for (const Code& c : kCodes)
        if (c.signature == signature)
            return c.code;
    return 999;
}

}  // namespace colorprofile
