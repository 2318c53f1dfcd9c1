// The commands that change what is scanned: Preview, a new original, a new
// scan mode, a new operator mode and deleting a frame. Each keeps every job
// within the rules and brings the windows that show it up to date.
#include "source/control/ventora_control.h"

#include "source/control/control_panel.h"

#include "interfaces/image_library.h"
#include "platform/ui/input.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"
#include "platform/win/responder.h"
#include "source/control/control_panel.h"
#include "source/control/control_window_calls.h"
#include "source/control/ipm_link.h"
#include "source/jobs/scanner_model.h"
#include "source/twain/common/common_helpers.h"
#include "source/twain/shell/message_boxes.h"
#include "source/twain/text/localizer.h"
#include "source/twain/text/text_ids.h"

namespace {

constexpr int kToolFrame = 6820;

bool is_frame_holder(int original) { return original >= 32818 && original <= 32825; }
// Whatever is neither the flatbed nor the document feeder counts, so the frame holders are
// transparencies here too.
bool is_transparency(int original) { return original != job_ids::kFlatbed && original != job_ids::kDocumentFeeder; }
bool only_to_file(int mode) { return mode == job_ids::kModeLab || mode == job_ids::kMode256Colors; }

}  // namespace

BOOL QVgVentoraControl::OnPreviewCommand() {
    const CJob* job = GetCurrentJob();
    if (job == nullptr)
        return 0;
    // Ctrl+Preview over a holder keeps the preview its frames were found on.
    const bool control_down = (platform::GetKeyState(VK_CONTROL) & 0x8000) != 0;
    // Set before the test below, so it is also true when the old preview is kept.
    m_preview_made = true;
    if (control_down && is_frame_holder(job->GetOriginal()) && !m_preview_image.IsEmpty())
        return 1;
    StartPreview();
    return 1;
}

void QVgVentoraControl::FollowPreviewSize() {
    const CJob* job = GetCurrentJob();
    if (job == nullptr || GetPreviewSizeId() == kPreviewSizeCustom)
        return;
    SetPreviewRect(PreviewRectForSize(GetPreviewSizeId(), job->GetScanArea()));
    LimitPreviewDpi();
    if (PreviewViewCalls* view = m_child_windows.preview_view())
        view->Redraw();
}

// Returns 0 when there is no job or the change is refused, and 1 when it is made or was not
// needed. The refusals all come before the first change, so a refused command leaves the jobs and
// the preview rectangle as they were.
BOOL QVgVentoraControl::OnOriginalCommand(int original) {
    CJob* job = GetCurrentJob();
    if (job == nullptr || m_job_list == nullptr)
        return 0;
    if (job->GetOriginal() == original)
        return 1;
    CScannerModel model;
    if (is_transparency(original) && !model.IsTransparencyReady()) {
        ShowWarning(text::kTextMsgUTANotReady);
        return 0;
    }
    // Only a list needs the question: with more than one job, ApplyOriginalToAllJobs puts each
    // back to its defaults.
    const int count = m_job_list->GetCount();
    if (count > 1 && !ConfirmJobsReset(dialog_parent()))
        return 0;
    // A holder is previewed whole: its frames are found on that preview.
    if (is_frame_holder(original)) {
        SetPreviewRect(model.GetScanArea1200(CScannerModel::kKindTransparency, FALSE));
        // A custom size left in place would make FollowPreviewSize return at once, and the
        // resolution would not be limited for the new rectangle.
        SetPreviewSizeId(kPreviewSizeMaxArea);
    }
    // The job wears the new original just while CanColorMatchPreview runs, then takes the old one
    // back. The branches below set it for good.
    if (IsVentoraMatchMode() && is_transparency(original) != is_transparency(job->GetOriginal())) {
        const int old = job->GetOriginal();
        job->SetOriginal(original);
        CanColorMatchPreview();
        job->SetOriginal(old);
    }
    // A single job in this mode changes its original and nothing else; ApplyOriginalToAllJobs
    // would also fix its scan mode and fit its frame.
    if (count == 1 && IsIpmMode()) {
        job->SetOriginal(original);
    } else {
        ApplyOriginalToAllJobs(original);
        m_engine.ProcessImage(QV_CMD_REFRESH_PREVIEW, GetCurrentJob()->GetScanJob());
    }
    FollowPreviewSize();
    if (m_child_windows.job_list != nullptr) {
        m_child_windows.job_list->RefreshAllJobs(FALSE);
        m_child_windows.job_list->RebuildThumbnails();
    }
    return 1;
}

// The last job is never removed: with fewer than two the command does nothing and still returns 1.
BOOL QVgVentoraControl::OnFrameDelete() {
    if (m_job_list == nullptr || m_job_list->GetCount() < 2)
        return 1;
    // The list window is told while the job is still in the list. After RemoveCurrent this pointer
    // is not used again, and the current job is asked for anew.
    CJob* removed = GetCurrentJob();
    if (m_child_windows.job_list != nullptr)
        m_child_windows.job_list->RemoveJob(*removed);
    m_job_list->RemoveCurrent();
    CJob* job = GetCurrentJob();
    // The job that becomes current may be line art, which gets no rotation and the frame tool, as
    // in OnScanModeCommand.
    if (job != nullptr && job->IsLineArtMode()) {
        job->SetRotation(0.0f);
        job->SetFlipRotateId(job_ids::kOrientationNormal);
        SetToolMode(kToolFrame);
        if (m_child_windows.preview_frame != nullptr)
            m_child_windows.preview_frame->SelectTool(kToolFrame);
    }
    if (m_child_windows.preview_frame != nullptr) {
        m_child_windows.preview_frame->UpdateProofButton();
        m_child_windows.preview_frame->UpdateTransformButtons();
    }
    FollowPreviewSize();
    return 1;
}

// Puts the new mode on the job first and asks the user afterwards, so a cancel from there on must
// leave through undo. The result is 0 only without a job; a cancelled change returns 1 as well.
BOOL QVgVentoraControl::OnScanModeCommand(int mode) {
    CJob* job = GetCurrentJob();
    if (job == nullptr)
        return 0;
    const int old_mode = job->GetScanMode();
    const BOOL old_to_file = job->IsScanToFile();
    if (old_mode == mode)
        return 1;
    if (mode == job_ids::kModeSrgb && !m_modules->FindSrgbProfile()) {
        ShowWarningWithText(text::kTextProfileXNotFound, "sRGB");
        return 1;
    }
    if (PreviewViewCalls* view = m_child_windows.preview_view();
        view != nullptr && IsFileFormatAllowed(mode, job->GetFileFormat(), job->IsMoreBits()))
        view->SetScanMode(IsLineArtModeId(mode) ? ViewScanMode::LineArt
                          : IsGrayModeId(mode)  ? ViewScanMode::Grey
                                                : ViewScanMode::Colour);
    job->SetScanMode(mode);
    // Puts back the mode and the file switch as they were on entry, and returns 1 so that a cancel
    // can end the command in one statement.
    auto undo = [&] {
        job->SetScanMode(old_mode);
        job->SetScanToFile(old_to_file);
        return 1;
    };
    bool switched_to_file = false;
    // These modes have no form a host could take: only a file.
    if (only_to_file(mode) && !job->IsScanToFile()) {
        CLocalizer texts;
        if (platform::MessageBoxA(platform::GetFocus(), texts.GetText(text::kTextOnlyScanToFileAndContinue).c_str(),
                                  "Ventora", MB_OKCANCEL) != IDOK)
            return undo();
        // A name is taken when the file exists or another job that scans to a file has the same
        // path, whatever its letter case.
        if (IsOutputNameTaken(*job)) {
            ShowWarning(text::kTextMsgJobNameExist);
            if (!ChooseOutputFile(dialog_parent(), *job))
                return undo();
        }
        job->SetScanToFile(1);
        switched_to_file = true;
    }
    // Covers a job switched to a file just above as well as one that was so before; in the first
    // case undo also clears the switch.
    if (job->IsScanToFile() && !IsFileFormatAllowed(mode, job->GetFileFormat(), job->IsMoreBits())) {
        ShowWarning(text::kTextMsgInvalidFileFormat);
        if (!ChooseOutputFile(dialog_parent(), *job))
            return undo();
    }
    if (job->IsLineArtMode()) {
        job->SetRotation(0.0f);
        job->SetFlipRotateId(job_ids::kOrientationNormal);
        SetToolMode(kToolFrame);
        if (m_child_windows.preview_frame != nullptr)
            m_child_windows.preview_frame->SelectTool(kToolFrame);
    } else {
        job->SetBrightness(0);
    }
    if (switched_to_file && m_child_windows.job_list != nullptr) {
        m_child_windows.job_list->SetScanToFile(1);
        m_child_windows.job_list->RefreshJob(*job, TRUE, FALSE);
    }
    ScanJob* record = job->GetScanJob();
    // The engine gets this record before BuildScanJob runs, so the image kind is written here by
    // hand. Modes other than these three leave both fields as they are.
    if (mode == job_ids::kModeRgb) {
        record->ImageKind = QV_IMAGE_COLOR;
    } else if (mode == job_ids::kModeGrey || mode == job_ids::kModeLineArt) {
        record->ImageKind = mode == job_ids::kModeGrey ? QV_IMAGE_GREY : QV_IMAGE_LINE_ART;
        record->GreyChannel = 2;
    }
    m_engine.ProcessImage(QV_CMD_REFRESH_PREVIEW, record);
    job->BuildScanJob(0);
    if (m_child_windows.info != nullptr)
        m_child_windows.info->UpdatePickerMenu();
    if (m_child_windows.job_list != nullptr)
        m_child_windows.job_list->RefreshJob(*job, TRUE, FALSE);
    return 1;
}

// A mode that is refused leaves the operator type alone and puts the panel back on the old one;
// the result is 1 either way.
BOOL QVgVentoraControl::OnOperatorModeCommand(int mode) {
    const int old_mode = GetOperatorType();
    if (old_mode == mode)
        return 1;
    CJob* job = GetCurrentJob();
    if (mode == kOperatorIpm && !CIpmLink::IsInstalled()) {
        // The mode stays whatever the installer does: the program can take
        // work only once its own set-up has ended.
        (void)m_modules->InstallIpmFromCd();
        if (m_panel != nullptr)
            m_panel->SetOperatorMode(old_mode);
        return 1;
    }
    // VentoraMatch cannot be used without its profiles: the buttons go back.
    if (mode == kOperatorMatch && !LoadProfileMenus()) {
        if (m_panel != nullptr)
            m_panel->SetOperatorMode(old_mode);
        return 1;
    }
    // ForceTiffOutput acts only while IsIpmMode holds, so the type is stored before the jobs are
    // gone through.
    SetOperatorType(mode);
    if (job != nullptr)
        job->GetScanJob()->ColorMatch = mode == kOperatorMatch ? 1 : 0;
    // The user learns of a missing preset as the mode is chosen, from a
    // copy, so the current job is set up only once, with the others.
    std::string told_preset;
    if (mode == kOperatorIpm && job != nullptr) {
        CJob scratch(*job);
        (void)m_modules->LoadIpmPreset(scratch, 1);
        told_preset = PresetFileOf(*job);
    }
    // The separation program is given negatives as positives: a preview of
    // a negative made for it, or for the other modes, shows the wrong film.
    if (job != nullptr && job->IsNegative() && (mode == kOperatorIpm || old_mode == kOperatorIpm)) {
        m_preview_image.Create(BufferFileHeader{});
        FreeDisplayBuffer();
    }
    if (mode == kOperatorMatch && job != nullptr)
        CanColorMatchPreview();
    if (m_child_windows.info != nullptr)
        m_child_windows.info->UpdatePickerMenu();
    if (m_job_list != nullptr)
        for (int i = 0; i < m_job_list->GetCount(); ++i) {
            FixScanMode(*m_job_list->GetJob(i));
            FixOriginal(*m_job_list->GetJob(i));
        }
    // For a job not yet in TIFF, page.one.jpg becomes page.one.tif: only the last extension is
    // replaced. A TIFF job keeps its name.
    if (mode == kOperatorIpm)
        ForceTiffOutputAllJobs();
    ApplyOperatorMode(mode, told_preset);
    if (m_child_windows.job_list != nullptr)
        m_child_windows.job_list->RebuildThumbnails();
    if (m_child_windows.preview_frame != nullptr)
        m_child_windows.preview_frame->UpdateProofButton();
    if (job != nullptr)
        m_engine.ProcessImage(QV_CMD_REFRESH_PREVIEW, GetCurrentJob()->GetScanJob());
    if (m_child_windows.job_list != nullptr)
        m_child_windows.job_list->RefreshAllJobs(FALSE);
    return 1;
}
