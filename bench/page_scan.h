// What the scanning benchmarks share: the 600 dpi A4 colour page they all
// scan, and a private system folder filled from the build's.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "interfaces/device_module.h"
#include "platform/win/temp_system_folder.h"

namespace bench {

constexpr uint32_t kPageWidth = 4961;   // 210 mm at 600 dpi
constexpr uint32_t kPageHeight = 7016;  // 297 mm

// The window of a device-module scan of pixels x lines at 600 dpi, 24-bit
// colour, in the fine mode.
ScanFrameParameters colour_frame_600(uint32_t pixels, uint32_t lines);

// Copies the platform libraries and the named files of the build's system
// folder into folder; false, with a message naming the benchmark, when one
// of them is not built.
bool copy_system_files(platform::TempSystemFolder& folder, std::initializer_list<const char*> names,
                       const char* bench_name);

}  // namespace bench
