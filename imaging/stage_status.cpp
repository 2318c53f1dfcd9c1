#include "imaging/stage_status.h"

#include "interfaces/image_library.h"
#include "interfaces/status.h"

namespace imaging {

int32_t refused_stage(const ScanJob& job) {
    const bool colour = job.ImageKind == QV_IMAGE_COLOR;
    if (colour && (job.ColorSpace < 1u || job.ColorSpace > 6u))
        return status::kUnsupportedFunction;
    // CMYK and Lab strips come only out of colour matching, and only at
    // 8 bits a sample: anything else would deliver RGB bytes labelled CMYK
    // or Lab.
    const bool converted = job.ColorSpace == 4u || job.ColorSpace == 6u;
    if (colour && converted && (!job.ColorMatch || job.BitsPerSample > 8))
        return status::kUnsupportedFunction;
    const bool device_line_art =
        job.ImageKind == QV_IMAGE_LINE_ART && (job.Flags & QV_FLAG_DEVICE_LAYOUT) != 0;
    if (job.RotationAngle != 0 && device_line_art)
        return status::kUnsupportedMode;
    return status::kOk;
}

}  // namespace imaging
