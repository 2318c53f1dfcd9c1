// The two records a preview starts from: the request the engine is given
// and the header of the empty image its bands fill. Both follow from the
// previewed item's frame (1/1200 inch), resolution, original and mode.
#pragma once

#include <cstdint>

#include "interfaces/engine_records.h"
#include "platform/win/types.h"
#include "source/jobs/buffer_file.h"

class CJob;

namespace control {

// 221 negative film, 255 other transparency, 1 feeder, 17 flatbed.
uint8_t PreviewSource(const CJob& item);
// 3 line art, 2 grey, 1 colour, 0 none of these.
uint8_t PreviewModeByte(const CJob& item);

// The frame in hundredths of an inch (truncated), the resolution, the
// source and the mode, every other byte as the engine expects or zero.
PreviewRequest MakePreviewRequest(const RECT& frame, int x_dpi, int y_dpi, uint8_t source, uint8_t mode);

// Three bytes a pixel whatever the mode: the pixel count at dpi cut to a
// multiple of 4, the lines at dpi; the pixel type follows the mode byte.
BufferFileHeader MakePreviewHeader(const RECT& frame, int dpi, uint8_t mode, int bits_per_sample);

}  // namespace control
