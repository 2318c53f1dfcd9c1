#include "support/fileformat/tiff_extras.h"

#include <cstring>
#include <mutex>
#include <new>

#include "platform/win/little_endian.h"

namespace fileformat::tiff_extras {
namespace {

// Callers on several threads (the engine's writer thread, the user
// interface's saves) reach the same state.
std::mutex g_mutex;
TiffExtras g_extras;

}  // namespace

void set_description(const char* text) {
    std::array<char, kDescriptionBytes> description{};
    if (text != nullptr)
        std::strncpy(description.data(), text, kDescriptionBytes - 1);
    std::lock_guard<std::mutex> lock(g_mutex);
    g_extras.description = description;
}

void set_tag_block(int slot, const uint8_t* block) {
    std::vector<uint8_t> bytes;
    if (block != nullptr) {
        const size_t length = platform::le_u16(block);
        try {
            bytes.assign(block + 2, block + 2 + length);
        } catch (const std::bad_alloc&) {
            // A block that cannot be copied leaves its slot empty.
            bytes.clear();
        }
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    g_extras.tag_blocks[slot].swap(bytes);
}

void clear_tag_blocks() {
    std::lock_guard<std::mutex> lock(g_mutex);
    for (auto& block : g_extras.tag_blocks)
        block.clear();
}

TiffExtras snapshot() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_extras;
}

void reset() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_extras = TiffExtras{};
}

}  // namespace fileformat::tiff_extras
