// The separation program's image library ("ipmlib.dll", entry ENTRYPOINT):
// the use-counted open and close, the size query, processing and scaling of
// an image in memory, and the two image routines the proof window builds on.
#pragma once

#include <cstdint>

#include "platform/win/types.h"

struct BufferFileHeader;

namespace ipm_library {

inline constexpr uint32_t kOpen = 1000;
inline constexpr uint32_t kSizeQuery = 1001;
inline constexpr uint32_t kProcess = 1002;
inline constexpr uint32_t kClose = 1010;
inline constexpr uint32_t kScale = 1011;

// The library or its entry could not be loaded.
inline constexpr uint32_t kNotLoaded = 0xFFFE;

// The opens not yet closed; below 0 once a close has unloaded the library.
int use_count();
// Unloads the library and forgets every open, for tests.
void reset_for_tests();

}  // namespace ipm_library

// What a caller hands IpmLibCommand for the size query, processing and
// scaling: the image (rows of width × bytes per pixel, no padding), the scale
// in thousandths, and the caller's values passed through to processing.
struct IpmImageRequest {
    int32_t width = 0;
    int32_t height = 0;
    uint32_t data_size = 0;
    int16_t bytes_per_pixel = 0;
    uint8_t* pixels = nullptr;
    float scale = 0.0f;
    int16_t first_short = 0;
    int16_t second_short = 0;
    int32_t first_value = 0;
    int32_t second_value = 0;
};

// The command in the low 16 bits; the library's status comes back in the
// low 16 bits (0 success, ipm_library::kNotLoaded when it cannot load).
uint32_t IpmLibCommand(uint32_t command, IpmImageRequest* request);

// The image behind header processed in place with the caller's two values;
// 1 when the library reported success, 0 otherwise or for null memory.
int IpmProcessImageData(uint8_t* memory, const BufferFileHeader* header, int32_t first_value,
                        int32_t second_value);

// The size the image takes at scale_milli / 1000 into rectangle's right and
// bottom (from its left and top); with memory, the scaled image's centre
// replaces the pixels. 1 when the library answered.
int IpmScaleImage(uint8_t* memory, const BufferFileHeader* header, int32_t scale_milli,
                  RECT* rectangle);
