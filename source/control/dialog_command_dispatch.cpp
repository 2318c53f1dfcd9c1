// The dialog commands of the windows: the windows are disabled while the
// dialog runs, and what a confirmed dialog changed is shown afterwards.
#include "source/control/ventora_control.h"

#include "source/control/child_window_calls.h"
#include "source/jobs/scanner_model.h"

namespace {

constexpr UINT kPreviewSizeDialog = 32788;
constexpr UINT kNewFrameDialog = 32800;
constexpr UINT kOutputFileDialog = 32802;
constexpr UINT kJobInfoDialog = 32803;
constexpr UINT kScannerInfoDialog = 32807;
constexpr UINT kResolutionDialog = 6305;
constexpr UINT kRotateFlipDialog = 6870;
constexpr UINT kScanModeDialog = 32835;
constexpr UINT kDescreenDialog = 32840;
constexpr UINT kUnsharpMaskDialog = 32849;

// The scanner information needs an open scanner; its absence is reported as
// the device state "not connected".
constexpr int kNoScannerState = 1;

}  // namespace

// Answers -1 for an id that is no dialog command here, 0 when there is no current job or the
// dialog reports no change, and 1 otherwise. The dialogs that return nothing leave result at 1 and
// so count as handled.
int QVgVentoraControl::dispatch_dialog_command(UINT id) {
    // Handled ahead of the rest because it needs an open scanner but no job; ScannerInfoTexts
    // copes without one.
    if (id == kScannerInfoDialog) {
        if (!CScannerModel().IsOpen()) {
            ReportStatus(kNoScannerState);
            return 1;
        }
        EnableAll(FALSE);
        ShowScannerInfo(dialog_parent());
        EnableAll(TRUE);
        return 1;
    }
    CJob* job = GetCurrentJob();
    int result = 1;
    // The id and the job are checked before any window is disabled, so both early returns leave
    // the windows as they were.
    switch (id) {
    case kResolutionDialog:
    case kRotateFlipDialog:
    case kPreviewSizeDialog:
    case kNewFrameDialog:
    case kOutputFileDialog:
    case kJobInfoDialog:
    case kScanModeDialog:
    case kDescreenDialog:
    case kUnsharpMaskDialog:
        if (job == nullptr)
            return 0;
        break;
    // A new dialog needs a case here too, or it is answered with -1 before it can run.
    default:
        return -1;
    }
    platform::CWnd* parent = dialog_parent();
    EnableAll(FALSE);
    switch (id) {
    case kResolutionDialog: result = CustomResolutionDialog(parent); break;
    case kRotateFlipDialog: RotateFlipDialog(parent); break;
    case kPreviewSizeDialog: result = PreviewSizeDialog(parent); break;
    case kNewFrameDialog: NewFrameDialog(parent); break;
    case kOutputFileDialog: result = ChooseOutputFile(parent, *job); break;
    case kJobInfoDialog: JobInfoDialog(parent); break;
    case kScanModeDialog: result = SpecialScanModeDialog(parent); break;
    case kDescreenDialog: result = CustomDescreenDialog(parent); break;
    case kUnsharpMaskDialog: result = UnsharpMaskDialog(parent); break;
    default: break;
    }
    // Enabled before the result is looked at, so a cancelled dialog does not leave the windows
    // disabled.
    EnableAll(TRUE);
    if (result == 0)
        return 0;
    // Fetched again because a dialog can change which job is current, as NewFrameDialog does.
    job = GetCurrentJob();
    switch (id) {
    case kResolutionDialog:
        job->BuildScanJob(0);
        RefreshCustomResolutionItems();
        RefreshViewUnit();
        UpdateScalePanel(FALSE);
        RefreshJobInfo();
        break;
    case kPreviewSizeDialog:
        LimitPreviewDpi();
        if (PreviewViewCalls* view = m_child_windows.preview_view())
            view->Redraw();
        break;
    case kOutputFileDialog:
        if (m_child_windows.job_list != nullptr)
            m_child_windows.job_list->RefreshJob(*job, TRUE, FALSE);
        break;
    case kScanModeDialog:
        RefreshScanModeDisplay();
        if (m_child_windows.job_list != nullptr)
            m_child_windows.job_list->RefreshJob(*job, TRUE, FALSE);
        break;
    case kDescreenDialog: UpdateDescreenControl(); break;
    case kUnsharpMaskDialog: RefreshFilterPopup(); break;
    // Rotation and the new frame end here, as their methods refresh the windows themselves; the
    // job information changes nothing.
    default: break;
    }
    return 1;
}
