/*
 * Fills the fixed-width text that describes one scan. BuildIpmScannerDescription gathers the
 * values from the scanner model and the control window's current job, and build lays them out at
 * fixed offsets with the help of mode_digit and resolution_class. The text is blanked first and
 * the fields written over it, so gaps and short fields stay blank.
 */
#include "source/control/ipm_scanner_description.h"

#include <algorithm>
#include <cstring>

#include "source/control/ventora_control.h"
#include "source/jobs/job.h"
#include "source/jobs/scanner_model.h"
#include "source/twain/protocol/app_startup.h"

namespace ipm_description {

// Each limit is strict, so a resolution equal to it falls to the lower class. With an optical
// 1200, 1801 gives [6], 1800 gives [5], 1200 gives [4], 600 gives [3], 300 gives [2] and 150 gives
// [1].
std::string resolution_class(int output_dpi, int optical_dpi) {
    const int d = output_dpi;
    const int e = optical_dpi;
    if (d > e * 3 / 2)
        return "[6]";
    if (d > e)
        return "[5]";
    if (d > e / 2)
        return "[4]";
    if (d > e / 4)
        return "[3]";
    if (d > e / 8)
        return "[2]";
    return "[1]";
}

char mode_digit(int scan_mode) {
    switch (scan_mode) {
    case job_ids::kModeRgb:
    case job_ids::kModeLineArt: return '2';
    case job_ids::kModeCmyk: return '6';
    case job_ids::kModeGrey: return '1';
    case job_ids::kModeColorToGrey: return '3';
    case job_ids::kModeColorToCmykBw: return '7';
    case job_ids::kModeGreyToCmykBw: return '5';
    default: return ' ';
    }
}

void build(const IpmDescriptionInputs& in, char out[kIpmDescriptionSize]) {
    std::memset(out, ' ', kIpmDescriptionSize);
    out[0] = mode_digit(in.scan_mode);
    out[2] = IsNegativeOriginalId(in.original) ? 'N' : IsTransparencyOriginalId(in.original) ? 'T' : 'R';
    std::memcpy(out + 4, "NELO", 4);
    // The model name fills 16 places, blank-padded; a longer one is cut so
    // it cannot reach the revision.
    std::memcpy(out + 13, in.model_text.data(), std::min<size_t>(in.model_text.size(), 16));
    std::memcpy(out + 30, in.revision.data(), std::min<size_t>(in.revision.size(), 4));
    std::memcpy(out + 35, resolution_class(in.output_dpi, in.optical_dpi).data(), 3);
    // Bytes 38 to 47 become zeros, which also ends the text right after the class.
    std::memset(out + 38, 0, kIpmDescriptionSize - 38);
}

}  // namespace ipm_description

void BuildIpmScannerDescription(char* buffer) {
    IpmDescriptionInputs inputs;
    const CScannerModel model;
    inputs.model_text = model.GetIpmText();
    inputs.revision = model.GetRevision();
    QVgVentoraControl* control = GetControlWindow();
    const CJob* job = control != nullptr ? control->GetCurrentJob() : nullptr;
    // Without a job its four fields stay 0, so the class is [1]; the model name and revision are
    // filled in all the same.
    if (job != nullptr) {
        inputs.scan_mode = job->GetScanMode();
        inputs.original = job->GetOriginal();
        inputs.output_dpi = std::max(job->GetOutputXDpi(), job->GetOutputYDpi());
        inputs.optical_dpi = model.GetOpticalResolution(job->IsLensForced());
    }
    ipm_description::build(inputs, buffer);
}
