// Jobs the strip chain cannot serve: an unknown output form, and CMYK or Lab
// output without colour matching or deeper than 8 bits a sample, are
// refused when the scan begins, with kUnsupportedFunction, rather than
// delivered mislabelled. Free rotation
// turns whole-byte pixels only: a rotated job whose device delivers 1-bit
// line art is refused with kUnsupportedMode before anything is scanned.
#pragma once

#include <cstdint>

#include "interfaces/scan_job.h"

namespace imaging {

[[nodiscard]] int32_t refused_stage(const ScanJob& job);

}  // namespace imaging
