/*
 * Builds the window of the benchmark page from its pixel counts and stocks a private folder by
 * plain file copies, stopping at the first one that fails.
 */
#include "bench/page_scan.h"

#include <cstdio>
#include <string>

namespace bench {

ScanFrameParameters colour_frame_600(uint32_t pixels, uint32_t lines) {
    ScanFrameParameters frame{};
    frame.PixelsPerLine = pixels;
    frame.Lines = lines;
    // One pixel at 600 dpi spans two of these units, so 4961 pixels give 9922; the factor holds
    // only while both resolutions below stay 600.
    frame.Width = pixels * 2;  // 1/1200 inch
    frame.Length = lines * 2;
    frame.ResolutionX = frame.ResolutionY = 600;
    frame.ColorMode = 1;
    frame.ImageComposition = 5;
    frame.BitsPerSample = 8;
    frame.PaddingType = 3;
    frame.FineScan = 1;
    return frame;
}

bool copy_system_files(platform::TempSystemFolder& folder, std::initializer_list<const char*> names,
                       const char* bench_name) {
    if (!folder.copy_platform_libraries(VENTORA_SYSTEM_DIR)) {
        std::fprintf(stderr, "%s: the platform libraries are not built\n", bench_name);
        return false;
    }
    for (const char* name : names) {
        // The name is appended as it is, so VENTORA_SYSTEM_DIR has to end in a separator.
        if (!folder.copy_in(std::string(VENTORA_SYSTEM_DIR) + name, name)) {
            std::fprintf(stderr, "%s: %s is not built\n", bench_name, name);
            return false;
        }
    }
    return true;
}

}  // namespace bench
