/*
 * Shows a summary of one job. SetJob takes the copy, and opening turns that copy into a few
 * ready-made text blocks, each put into one control. The summary is built once, so SetJob has to
 * come before the dialog runs.
 */
#include "source/dialogs/dlg_job.h"

#include "platform/ui/controls.h"
#include "source/control/control_window_calls.h"
#include "source/dialogs/job_info_text.h"
#include "source/dialogs/setting_dialog_support.h"
#include "source/twain/text/text_ids.h"

namespace {

// The brightness label is listed like the others, although opening may blank it again.
constexpr dialogs::ControlText kLabels[] = {
    {22101, text::kTextDlgJobInfoName},
    {CDlgJob::kIdStatusLabel, text::kTextDlgJobInfoStatus},
    {22103, text::kTextDlgJobInfoGroupIO},
    {22104, text::kTextDlgJobInfoGroupParam},
    {22105, text::kTextDlgJobInfoScanMode},
    {22106, text::kTextDlgJobInfoOriginal},
    {22107, text::kTextDlgJobInfoResolution},
    {22109, text::kTextDlgJobInfoScaling},
    {22110, text::kTextDlgJobInfoScanArea},
    {22111, text::kTextDlgJobInfoImageSize},
    {22112, text::kTextDlgJobInfoFileSize},
    {22062, text::kTextDlgTextAuto},
    {22055, text::kTextDlgTextHighlight},
    {22054, text::kTextDlgTextMidtone},
    {22053, text::kTextDlgTextShadow},
    {22056, text::kTextDlgTextGamma},
    {CDlgJob::kIdBrightnessLabel, text::kTextDlgJobInfoBright},
    {22116, text::kTextDlgJobInfoDescreen},
    {22117, text::kTextDlgJobInfoFilter},
    {22118, text::kTextDlgJobInfoFlip},
    {22119, text::kTextDlgJobInfoRotate},
    {22120, text::kTextDlgJobInfoInvert},
    {22123, text::kTextDlgJobInfoTonalMap},
    {22122, text::kTextDlgJobInfoColorBalance},
    {22121, text::kTextDlgJobInfoColorAdjust},
    {24501, text::kTextButtonNeutralize},
    {22124, text::kTextDlgJobInfoVentoraMatch},
    {CDlgJob::kIdOk, text::kTextDlgButtonOK},
};

}  // namespace

CDlgJob::CDlgJob(platform::CWnd* parent) : platform::CDialog(kTemplateId, parent) {}

void CDlgJob::SetJob(const CJob& job) {
    // The copy keeps a record of its own: sharing the given job's would let
    // whatever changes one reach the other.
    ScanJob* own = m_job.own_scan_job();
    // The copy's own record was fetched beforehand so that it can be put back after CopySettings,
    // whichever record the settings then point to. Only after that are the contents copied across.
    // A job without a record leaves the contents of the own record as they were.
    m_job.CopySettings(job);
    m_job.SetScanJob(own);
    if (job.GetScanJob() != nullptr)
        *own = *job.GetScanJob();
}

BOOL CDlgJob::OnInitDialog() {
    platform::CDialog::OnInitDialog();
    // Has to run before the brightness label is blanked below, or it would write the label's text
    // back.
    dialogs::set_localised_texts(*this, text::kTextDlgJobInfo, kLabels);
    const ControlWindowCallsBase* control = ControlWindowCalls();
    // Without a control window the match mode counts as off, and the summary is still built.
    const dialogs::JobInfoText info = dialogs::BuildJobInfoText(m_job, control != nullptr && control->IsVentoraMatchMode());
    const HWND self = GetSafeHwnd();
    platform::SetDlgItemTextA(self, kIdName, info.name.c_str());
    platform::SetDlgItemTextA(self, kIdInputOutput, info.input_output.c_str());
    platform::SetDlgItemTextA(self, kIdLevels, info.levels.c_str());
    platform::SetDlgItemTextA(self, kIdCorrections, info.corrections.c_str());
    // Only line art has a brightness of its own; for the others the line
    // stays empty and so does its label.
    if (!info.shows_brightness)
        platform::SetDlgItemTextA(self, kIdBrightnessLabel, "");
    return TRUE;
}

// Nothing here is editable, so ending the dialog is the one command handled; the rest goes to the
// base class.
BOOL CDlgJob::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (dialogs::end_on_ok_or_cancel(*this, wParam))
        return TRUE;
    return platform::CDialog::OnCommand(wParam, lParam);
}
