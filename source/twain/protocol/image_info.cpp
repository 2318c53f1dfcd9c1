// The scanner source's description of the image the host is to receive
// next. The frame and palette of the layout triplets are the capability
// answers of capability_scanner.cpp.
#include "source/twain/protocol/scanner_source.h"

#include "source/control/scan_batch_run.h"
#include "source/control/ventora_control.h"
#include "source/jobs/scanner_model.h"
#include "source/twain/protocol/app_startup.h"

namespace twain {
namespace {

// The pixel type code this source has always reported for CIE Lab.
constexpr int kPixelTypeCieLab = 8;

int pixel_type_of(const CJob& job) {
    if (job.IsLineArtMode())
        return TWPT_BW;
    if (job.IsGrayMode())
        return TWPT_GRAY;
    if (job.IsCmykMode())
        return TWPT_CMYK;
    if (job.Is256ColorMode())
        return TWPT_PALETTE;
    if (job.IsRgbMode())
        return TWPT_RGB;
    if (job.IsLabMode())
        return kPixelTypeCieLab;
    return -1;
}

}  // namespace

BOOL CScannerSource::GetImageInfo(int* pixel_type, int* bits_per_sample, int* width, int* length, int* x_dpi,
                                  int* y_dpi, int* planar) {
    QVgVentoraControl* control = GetControlWindow();
    CJob* job = control != nullptr ? control->GetDeliveryJob() : nullptr;
    if (job == nullptr)
        return 0;
    *pixel_type = pixel_type_of(*job);
    *bits_per_sample = job->IsLineArtMode() ? 1 : 8;
    if (!job->IsLineArtMode() && CScannerModel().SupportsMoreBits() && job->GetMoreBits() != 0 &&
        job->IsMoreBits())
        *bits_per_sample = 16;
    *x_dpi = job->GetOutputXDpi();
    *y_dpi = job->GetOutputYDpi();
    // The same geometry the scan notification hands the lines over with.
    const control::EntryPlan plan = control::PlanForJob(*job, control->GetPreviewDpi(), 0);
    *width = static_cast<int>(plan.pixels_per_line);
    *length = static_cast<int>(plan.expected_lines);
    if (job->IsRotated90()) {
        const int swap = *width;
        *width = *length;
        *length = swap;
    }
    *planar = 0;
    return 1;
}

}  // namespace twain
