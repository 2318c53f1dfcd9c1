// The shading value of one pixel column: the level its samples agree on,
// found as the most frequent value (counted with its neighbours) and then
// the weighted mean of the samples near it, so that noise and a stray line
// do not move it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

// samples: count 8-bit values, stride bytes apart.
uint8_t shading_column_value(const uint8_t* samples, size_t count, size_t stride);
// The same for 16-bit values (machine order), stride in values.
uint16_t shading_column_value16(const uint16_t* samples, size_t count, size_t stride);

}  // namespace engine
