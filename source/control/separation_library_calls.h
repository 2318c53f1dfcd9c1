// What the control window asks of the separation library: its commands
// (open, close) and the two image calls built on them. The control window
// reaches the library through this table, so a test can put a recording
// stand-in behind it; by default it is the library bound by name.
#pragma once

#include <cstdint>

#include "platform/win/types.h"

struct BufferFileHeader;

class SeparationLibraryCalls {
public:
    virtual ~SeparationLibraryCalls() = default;

    // The library's status in its low 16 bits, 0 for success.
    virtual uint32_t Command(uint32_t command) = 0;
    // 1 when the library processed the image.
    virtual int ProcessImageData(uint8_t* data, const BufferFileHeader* header, int32_t first, int32_t second) = 0;
    // scale in thousandths; rect in and out. 1 when scaled.
    virtual int ScaleImage(uint8_t* data, const BufferFileHeader* header, int32_t scale_milli, RECT* rect) = 0;
};

// The separation library the data source binds by name.
SeparationLibraryCalls& LoadedSeparationLibrary();
