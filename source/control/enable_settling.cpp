// The end of an enable with a user interface: the preview kept from the
// last session back in the windows, the jobs settled for the scanner and
// the operator mode, and every window brought up to date before the user
// may touch one.
#include "source/control/ventora_control.h"

#include "source/control/control_panel.h"

#include "interfaces/image_library.h"
#include "platform/ui/window.h"
#include "source/control/control_window_calls.h"
#include "source/jobs/scanner_model.h"
#include "source/twain/shell/status_window.h"
#include "source/twain/text/text_ids.h"

namespace {

bool has_processed_preview(const ScanJob& record) {
    return record.ImageKind == QV_IMAGE_COLOR && record.DataSize > 0 && record.Data != nullptr;
}

}  // namespace

void QVgVentoraControl::SettleEnabledWindows() {
    CJob* job = GetCurrentJob();
    if (job == nullptr)
        return;
    SyncPreviewRect();
    EnableAll(FALSE);
    UpdateAll(FALSE);
    if (m_preview_frame != nullptr && platform::IsWindow(m_preview_frame))
        platform::SetFocus(m_preview_frame);

    RestoreKeptPreview(*job);

    // A saved VentoraMatch needs its profiles; without them the source
    // starts in Full Control.
    if (IsVentoraMatchMode()) {
        if (LoadProfileMenus()) {
            ApplyOperatorMode(kOperatorMatch);
            job->ResetPrinterProfiles();
            CanColorMatchPreview();
            RefreshPrinterProfilePopup();
        } else {
            SetOperatorType(kOperatorFullControl);
            if (m_panel != nullptr)
                m_panel->SetOperatorMode(kOperatorFullControl);
        }
    }

    // Rules the scanner's state sets: line art is never turned, and an
    // original whose unit is not ready is scanned on the flatbed.
    if (job->IsLineArtMode()) {
        job->SetRotation(0.0f);
        job->SetFlipRotateId(job_ids::kOrientationNormal);
    }
    CScannerModel model;
    if ((job->IsTransparency() && !model.IsTransparencyReady()) || (job->IsAdf() && !model.IsAdfReady()))
        job->SetOriginal(job_ids::kFlatbed);
    if (IsIpmMode())
        ForceTiffOutputAllJobs();
    for (int i = 0; i < m_job_list->GetCount(); ++i)
        m_job_list->GetJob(i)->BuildScanJob(0);

    UpdateAll(FALSE);
    if (m_child_windows.job_list != nullptr) {
        m_child_windows.job_list->RebuildThumbnails();
        m_child_windows.job_list->RefreshAllJobs(FALSE);
    }
    EnableAll(TRUE);
    ScanJob* record = job->GetScanJob();
    if (has_processed_preview(*record) && !m_preview_image.IsEmpty())
        m_preview_image.WriteLine(0, record->Data, static_cast<int>(record->DataSize));
}

void QVgVentoraControl::RestoreKeptPreview(CJob& job) {
    ScanJob* record = job.GetScanJob();
    bool loaded = false;
    if (GetKeepPreviewImage() != 0) {
        CDlgStatu loading(this);
        loading.SetNoAbort(TRUE);
        if (loading.Create(CDlgStatu::IDD)) {
            loading.Show(TRUE);
            loading.SetMessageId(text::kTextLoadPreviewImage);
        }
        loaded = m_preview_image.LoadFile(GetPreviewTempPath().c_str(), nullptr);
        if (loading.GetSafeHwnd() != nullptr)
            loading.DestroyWindow();
    }
    if (loaded) {
        if (PreviewViewCalls* view = m_child_windows.preview_view())
            view->SetImage(&m_preview_image);
        SetPreviewDpi(m_preview_image.GetXDpi());
        if (m_child_windows.preview_frame != nullptr)
            m_child_windows.preview_frame->SetPreviewDpi(GetPreviewDpi());
        if (AllocateDisplayBuffer(m_preview_image))
            GetDisplayBuffer()->CopyPixels(m_preview_image);
    }
    m_engine.SavePreviewForEngine(loaded ? 1 : 0);
    m_engine.ProcessImage(QV_CMD_OPEN_PREVIEW, record);
    job.BuildScanJob(0);
    record->RestoreDisplay = 1;
    if (loaded)
        record->ImageKind = QV_IMAGE_COLOR;
    m_engine.ProcessImage(QV_CMD_REFRESH_PREVIEW, record);
    if (!loaded)
        return;
    if (has_processed_preview(*record))
        m_preview_image.WriteLine(0, record->Data, static_cast<int>(record->DataSize));
    job.SetScanMode(job.GetScanMode());
    m_preview_made = true;
}
