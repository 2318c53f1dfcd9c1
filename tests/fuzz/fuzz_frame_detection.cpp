// Fuzzes frame detection from the raw preview file on: any bytes must give
// a result without a fault, 1 with a count of 0 or 0 with frames, and never
// more frames than the caller's 32 entries.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "imaging/frame_detection_entry.h"
#include "interfaces/image_library.h"

namespace {

const std::string& preview_path() {
    static const std::string path = [] {
        char folder[] = "/tmp/fuzz_frames_XXXXXX";
        if (!mkdtemp(folder))
            std::abort();
        return std::string(folder) + "/QVgPreview";
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* file = std::fopen(preview_path().c_str(), "wb");
    if (!file)
        std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size)
        std::abort();
    std::fclose(file);
    for (int32_t holder = 0; holder <= 5; ++holder) {
        FrameEntry frames[QV_FRAME_ENTRY_CAPACITY + 1];
        frames[QV_FRAME_ENTRY_CAPACITY].left = 0x5A5A5A5A;
        int16_t count = -1;
        const int32_t result = imaging::GenerateScanFrameList(preview_path().c_str(), holder, frames, &count);
        if (count < 0 || count > QV_FRAME_ENTRY_CAPACITY)
            std::abort();
        if ((result == 1) != (count == 0) || (result != 0 && result != 1))
            std::abort();
        if (frames[QV_FRAME_ENTRY_CAPACITY].left != 0x5A5A5A5A)
            std::abort();
    }
    return 0;
}
