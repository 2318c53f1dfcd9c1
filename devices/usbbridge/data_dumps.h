// The diagnostic dumps of image and calibration data: a plain file that a
// scan's READs fill one after another, or, for calibration data whose
// geometry the scanner reported, a 24-bit bitmap of it. Failures are shown
// in a box whatever the debug mode says, and never change a command's
// result.
#pragma once

#include <cstdint>
#include <string>

#include "devices/usbbridge/debug_messages.h"

namespace bridge {

// The calibration lines as the scanner describes them: bytes per line and
// line count from the calibration-pending sense, the line count replaced by
// INQUIRY byte 154, and the format from the sense.
struct ShadingGeometry {
    uint32_t width = 0;
    uint16_t lines = 0;
    uint8_t format = 0;
    bool from_sense = false;  // width and format were received
};

inline constexpr char kImageDump[] = "image.dat";
inline constexpr char kCalibrationDump[] = "calibrate.dat";

// Creates the file anew (append false) or appends to it.
void dump_plain(const DebugMessages& debug, const std::string& path, const uint8_t* data,
                uint32_t length, bool append);
// A format-1 geometry that fits the data becomes a bitmap of width / 3 by
// lines pixels at 600 dpi, last line first; anything else the plain dump.
void dump_calibration(const DebugMessages& debug, const std::string& path, const uint8_t* data,
                      uint32_t length, const ShadingGeometry& geometry, bool append);

}  // namespace bridge
