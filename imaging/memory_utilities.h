// Memory utilities the library's stages share: filled blocks, byte fills,
// and the narrowing and reversal of 16-bit sample arrays. The byte
// reversal and the table ends sit with the geometry in image_utilities.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace imaging {

// A new block of size bytes, every byte set to value; null when memory runs
// out, so callers report their own status instead of unwinding.
std::unique_ptr<uint8_t[]> AllocFilled(size_t size, uint8_t value);
void FillBytes(uint8_t* block, size_t count, uint8_t value);
// Kept for callers that announce a large working set first; the allocator
// here needs no warning, so it does nothing.
void ReserveMemory(size_t byte_count);
// Each byte becomes the low byte of the matching 16-bit value.
void NarrowSamples(const uint16_t* samples, uint8_t* bytes, size_t count);
// Reverses count 16-bit values in place.
void ReverseSamples(uint16_t* samples, size_t count);

}  // namespace imaging
