// The frame-detection entry: reads the raw preview file, runs the finder for
// the holder type and hands the frames over as FrameEntry records.
#pragma once

#include <cstdint>

#include "interfaces/image_library.h"

namespace imaging {

// 0 with frames; 1 whenever no frame is found, also for a file that cannot
// be read or disagrees with its header. frames has room for 32 entries.
int32_t GenerateScanFrameList(const char* raw_path, int32_t holder_type, FrameEntry* frames, int16_t* count);

}  // namespace imaging
