// The scanner source's description of the image the host is to receive
// next, and the frame the host may set before it enables the source.
#include "source/twain/scanner_source.h"

#include "source/control/scan_batch_run.h"
#include "source/control/ventora_control.h"
#include "source/jobs/scanner_model.h"
#include "source/twain/app_startup.h"
#include "source/twain/palettes.h"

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

BOOL CScannerSource::GetLayoutFrame(float frame[4]) {
    QVgVentoraControl* control = GetControlWindow();
    CJob* job = control != nullptr ? control->GetCurrentJob() : nullptr;
    if (job == nullptr)
        return 0;
    const RECT rect = job->GetScanRect();
    frame[0] = static_cast<float>(rect.left) / 1200.0f;
    frame[1] = static_cast<float>(rect.top) / 1200.0f;
    frame[2] = static_cast<float>(rect.right) / 1200.0f;
    frame[3] = static_cast<float>(rect.bottom) / 1200.0f;
    return 1;
}

BOOL CScannerSource::SetLayoutFrame(const float frame[4]) {
    QVgVentoraControl* control = GetControlWindow();
    CJob* job = control != nullptr ? control->GetCurrentJob() : nullptr;
    if (job == nullptr || !(frame[2] > frame[0]) || !(frame[3] > frame[1]))
        return 0;
    job->SetScanRect(static_cast<int>(frame[0] * 1200.0f), static_cast<int>(frame[1] * 1200.0f),
                     static_cast<int>(frame[2] * 1200.0f), static_cast<int>(frame[3] * 1200.0f));
    job->BuildScanJob(0);
    return 1;
}

BOOL CScannerSource::GetLayoutPhysicalSize(float* width, float* height) {
    const RECT area = CScannerModel().GetScanArea(CScannerModel::kKindFlatbed, FALSE);
    *width = static_cast<float>(area.right - area.left + 1) / 1200.0f;
    *height = static_cast<float>(area.bottom - area.top + 1) / 1200.0f;
    return 1;
}

BOOL CScannerSource::GetPalette(RGBQUAD* palette) {
    Make332Palette(palette);
    return 1;
}

}  // namespace twain
