// Job operations of the control window that follow from the rules: a new
// original for every job, TIFF output for the separation program, the
// preview rectangle and resolution kept to the scanner, and a locked output
// size kept to the frame's proportions.
#include "source/control/ventora_control.h"

#include <cmath>

#include "source/jobs/scanner_model.h"
#include "source/twain/protocol/app_startup.h"
#include "source/twain/protocol/scanner_source.h"

namespace {

constexpr int kModelWithUnsharpDefault = 24;
constexpr int kTiffFormat = 1;
// About 12 million pixels: a preview the view can redraw at once.
constexpr float kPreviewPixels = 12000000.0f;

bool is_empty(const RECT& rect) { return rect.right <= rect.left || rect.bottom <= rect.top; }

bool same_rect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

int QVgVentoraControl::ApplyOriginalToAllJobs(int original) {
    if (m_job_list == nullptr)
        return 1;
    const int count = m_job_list->GetCount();
    twain::CScannerSource* source = GetScannerSource();
    const bool separation_host = source != nullptr && source->GetHostKind() == twain::kHostDururazi;
    for (int i = 0; i < count; ++i) {
        CJob& job = *m_job_list->GetJob(i);
        job.SetOriginal(original);
        // One job keeps its settings; a list starts each job afresh for the
        // new original, so no job keeps levels made for the old one.
        if (count > 1) {
            const BOOL scan_to_file = job.IsScanToFile();
            job.SetDefaults(FALSE);
            if (IsFullControlMode())
                job.ApplyModelLevels();
            else if (IsIpmMode())
                m_modules->LoadIpmPreset(job, 1);
            else if (CScannerModel().GetModelId() == kModelWithUnsharpDefault)
                job.SetFilterId(kFilterUnsharpMedium);
            if (!separation_host)
                job.SetScanToFile(scan_to_file);
            job.BuildScanJob(0);
        }
        FixScanMode(job);
        FitJobFrame(job);
        if (IsFullControlMode())
            job.SetAutoAdjust(1);
    }
    if (count > 1)
        SetScaleUnit(kScaleUnitDefault);
    return 1;
}

int QVgVentoraControl::ForceTiffOutput(CJob& job) const {
    if (!IsIpmMode() || job.GetFileFormat() == kTiffFormat)
        return 0;
    // The separation program reads TIFF only: the name's extension follows.
    std::string name = job.GetJobName(TRUE);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    job.SetJobName(name + ".tif");
    job.SetFileFormat(kTiffFormat, job.GetJpegOption());
    return 1;
}

int QVgVentoraControl::ForceTiffOutputAllJobs() {
    if (m_job_list != nullptr)
        for (int i = 0; i < m_job_list->GetCount(); ++i)
            ForceTiffOutput(*m_job_list->GetJob(i));
    return 1;
}

int QVgVentoraControl::SyncPreviewRect() {
    const CJob* job = GetCurrentJob();
    if (job == nullptr)
        return 0;
    const RECT area = job->GetScanArea();
    if (GetPreviewSizeId() == kPreviewSizeMaxArea) {
        SetPreviewRect(area);
        return 1;
    }
    const RECT fitted = FitRectInArea(area, GetPreviewRect());
    if (same_rect(fitted, GetPreviewRect()))
        return 0;
    SetPreviewRect(fitted);
    return 1;
}

int QVgVentoraControl::ComputePreviewDpi() const {
    const RECT rect = GetPreviewRect();
    if (is_empty(rect))
        return 100;
    const float width = static_cast<float>(rect.right - rect.left) / 1200.0f;
    const float height = static_cast<float>(rect.bottom - rect.top) / 1200.0f;
    int dpi = static_cast<int>(std::sqrt(kPreviewPixels / width / height));
    CScannerModel model;
    const int optical_x = model.GetOpticalResolution(FALSE);
    const int optical_y = model.GetOpticalResolutionY(FALSE);
    if (dpi <= optical_x && dpi <= optical_y)
        dpi = dpi / 100 * 100;
    else
        dpi = optical_x < optical_y ? optical_x : optical_y;
    return dpi < 100 ? 100 : dpi;
}

int QVgVentoraControl::LimitPreviewDpi() {
    const int dpi = ComputePreviewDpi();
    if (dpi >= GetPreviewDpi())
        return 0;
    SetPreviewDpi(dpi);
    return 1;
}

int QVgVentoraControl::SyncScaleToFrame(CJob& job) const {
    CScaleInfo scale = job.GetScaleInfo();
    if (!scale.IsLocked())
        return 0;
    const RECT frame = job.GetScanRect();
    // An empty frame has no proportions to keep.
    if (is_empty(frame))
        return 1;
    const float frame_width = static_cast<float>(frame.right - frame.left);
    const float frame_height = static_cast<float>(frame.bottom - frame.top);
    if (scale.GetYMaster() != 0)
        scale.SetWidth(scale.GetUnit() == CScaleInfo::kUnitPercent ? scale.GetHeight()
                                                                  : scale.GetHeight() * frame_width / frame_height);
    else
        scale.SetHeight(scale.GetUnit() == CScaleInfo::kUnitPercent ? scale.GetWidth()
                                                                   : scale.GetWidth() * frame_height / frame_width);
    job.SetScale(scale);
    return 1;
}
