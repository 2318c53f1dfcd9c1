// The information window's frame button: the numeric frame dialog on the
// current job's frame, and on OK the new frame and angle to the control
// window.
#include "source/views/wnd_info.h"

#include "platform/win/responder.h"
#include "source/control/control_window_calls.h"
#include "source/dialogs/dlg_num.h"
#include "source/jobs/job.h"
#include "source/twain/shell/preferences.h"
#include "source/views/info_window_rules.h"
#include "source/views/preview_readout.h"

namespace {

constexpr UINT kFrameRectCommand = 6227;
constexpr UINT kFrameAngleCommand = 6229;

}  // namespace

void CWndInfo::on_frame_button() {
    ControlWindowCallsBase* calls = ControlWindowCalls();
    CJob* job = calls != nullptr ? calls->GetCurrentJob() : nullptr;
    if (job == nullptr)
        return;
    QPreferences* prefs = calls->GetPreferences();
    const RECT area = job->GetScanArea();
    const views::NumericFrameRequest request =
        views::numeric_frame_request(job->GetScanRect(), area, job->IsLineArtMode() != 0, job->GetRotation(),
                                     prefs != nullptr ? prefs->GetViewUnit() : views::kUnitInch);
    const SIZE minimum = GetMinFrameSize();
    CDlgNum dialog(this);
    dialog.SetFrameRect(request.frame);
    dialog.SetBounds(RECT{0, 0, minimum.cx, minimum.cy}, request.bounds);
    dialog.SetAngle(request.angle);
    dialog.EnableAngle(request.angle_enabled ? 1 : 0);
    dialog.SetLocked(CDlgNum::remembered_lock() ? 1 : 0);
    dialog.SetUnit(request.unit_index);
    dialog.set_resolution(job->GetResolutionDpi());
    // The other windows wait while the dialog runs, so the frame it shows
    // cannot change under it.
    calls->EnableAll(0);
    const int answer = dialog.DoModal();
    calls->EnableAll(1);
    if (answer != IDOK)
        return;
    calls->OnFrameRectCommand(kFrameRectCommand, views::frame_on_area(dialog.GetFrameRect(), area));
    calls->OnFrameAngleCommand(kFrameAngleCommand, dialog.GetAngle());
    CDlgNum::remember_lock(dialog.GetLocked() != 0);
}
