#include "imaging/memory_utilities.h"

#include <cstring>
#include <new>
#include <utility>

namespace imaging {

std::unique_ptr<uint8_t[]> AllocFilled(size_t size, uint8_t value) {
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[size]);
    if (block)
        FillBytes(block.get(), size, value);
    return block;
}

void FillBytes(uint8_t* block, size_t count, uint8_t value) {
    if (count > 0)
        std::memset(block, value, count);
}

void ReserveMemory(size_t) {}

void NarrowSamples(const uint16_t* samples, uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(samples[i] & 0xFF);
}

void ReverseSamples(uint16_t* samples, size_t count) {
    for (size_t i = 0; i < count / 2; ++i)
        std::swap(samples[i], samples[count - 1 - i]);
}

}  // namespace imaging
