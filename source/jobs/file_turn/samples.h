// One sample of a raw image row: a byte, or a 16-bit value low byte first.
// The samplers of both kinds of turn read and write through these.
#pragma once

#include <cstdint>

#include "platform/win/little_endian.h"

namespace file_turn {

template <int Bytes>
uint32_t load_sample(const uint8_t* p) {
    if constexpr (Bytes == 2)
        return platform::le_u16(p);
    else
        return p[0];
}

template <int Bytes>
void store_sample(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    if constexpr (Bytes == 2)
        p[1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace file_turn
