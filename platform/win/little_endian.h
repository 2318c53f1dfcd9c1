// Little-endian fields of records on disk, on the wire and in driver
// replies, read from bytes at any alignment and on any host.
#pragma once

#include <cstdint>

namespace platform {

inline uint16_t le_u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

inline uint32_t le_u32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

}  // namespace platform
