#include "imaging/frame_detection_entry.h"

#include <algorithm>
#include <vector>

#include "imaging/frame_detection.h"
#include "imaging/raw_preview.h"
#include "interfaces/status.h"

namespace imaging {

int32_t GenerateScanFrameList(const char* raw_path, int32_t holder_type, FrameEntry* frames, int16_t* count) {
    if (count)
        *count = 0;
    if (!count || !frames)
        return 1;
    // The header is checked against the file's size before any pixel is
    // allocated or read.
    RawPreview preview;
    std::vector<uint8_t> pixels;
    if (read_raw_preview(raw_path, preview, pixels) != status::kOk)
        return 1;
    DetectionSource source;
    source.width = preview.header.width;
    source.height = preview.header.height;
    source.pixels = pixels.data();
    source.resolution = preview.header.resolution;

    std::vector<FrameRect> found;
    int32_t result = 1;
    switch (holder_type) {
    case 1:
        result = FindFramesByTemplate(source, found);
        break;
    case 2:
        result = FindFramesByContent(source, found);
        break;
    case 3:
    case 4:
        result = FindStripFrames(source, found);
        break;
    default:
        return 1;
    }
    const size_t n = std::min(found.size(), static_cast<size_t>(QV_FRAME_ENTRY_CAPACITY));
    for (size_t i = 0; i < n; ++i) {
        FrameEntry& e = frames[i];
        e.zero = 0;  // bytes 2..3 stay as the caller had them
        e.left = found[i].left;
        e.top = found[i].top;
        e.right = found[i].right;
        e.bottom = found[i].bottom;
    }
    *count = static_cast<int16_t>(n);
    if (n == 0)
        return 1;
    return result == status::kOk ? status::kOk : result;
}

}  // namespace imaging
