// Curve files (*.ACV): the four tone curves of the curves page as 16-bit
// big-endian words. The codec works on bytes so that the reader can be
// driven without a file; the page's Load and Save go through the file forms.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "source/jobs/tone/dlg_curve.h"

namespace curve_file {

inline constexpr int kSlotCount = 4;       // master, red, green, blue
inline constexpr int kMaxCurvePoints = 20;  // all the scan record holds per curve

enum class Result {
    Ok,
    BadFile,     // shorter than its counts, or a record of 0, 1 or more than 20 points
    OpenFailed,  // could not be opened or created
    WriteFailed,
};

// Master, red, green and blue, then the identity curve readers expect last.
std::vector<uint8_t> encode(const CDlgCurve (&curves)[kSlotCount]);

// Record k goes to slot k, at most four records. All or nothing: on any
// fault no slot changes.
[[nodiscard]] Result decode(const uint8_t* bytes, size_t size, CDlgCurve (&curves)[kSlotCount]);

// True when the name ends in ".ACV", upper case only.
bool has_curve_extension(const std::string& path);

[[nodiscard]] Result load(const std::string& path, CDlgCurve (&curves)[kSlotCount]);
// Written beside the target under a temporary name and renamed over it, so a
// failed save leaves the old file as it was.
[[nodiscard]] Result save(const std::string& path, const CDlgCurve (&curves)[kSlotCount]);

}  // namespace curve_file
