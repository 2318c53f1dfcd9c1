// The module's codes for ICC colour-space signatures.
#pragma once

#include <cstdint>

namespace colorprofile {

// 999 for a signature without a code of its own.
uint16_t colour_space_code(uint32_t signature);

}  // namespace colorprofile
