#include "source/dialogs/dialog_setting_calls.h"

#include "source/dialogs/dlg_prev.h"

#include "source/dialogs/dlg_info.h"
#include "source/dialogs/dlg_job.h"
#include "source/dialogs/dlg_mode.h"
#include "source/dialogs/dlg_warnings.h"

int DialogSettingCalls::RunPreviewSize(platform::CWnd* parent, PreviewSizeDialogValues& values) {
    CDlgPrev dialog(parent);
    dialog.SetUnit(values.unit, values.resolution);
    dialog.SetMaximumSize(values.largest.cx, values.largest.cy);
    dialog.SetMinimumSize(values.smallest.cx, values.smallest.cy);
    dialog.SetCurrentSize(values.current.cx, values.current.cy);
    dialog.SetAlignment(values.alignment);
    const int answer = static_cast<int>(dialog.DoModal());
    if (answer == IDOK) {
        values.current = SIZE{dialog.GetWidth(), dialog.GetHeight()};
        values.alignment = dialog.GetAlignment();
    }
    return answer;
}

int DialogSettingCalls::RunJobInfo(platform::CWnd* parent, const CJob& job) {
    CDlgJob dialog(parent);
    dialog.SetJob(job);
    return static_cast<int>(dialog.DoModal());
}

int DialogSettingCalls::RunScanMode(platform::CWnd* parent, ScanModeDialogValues& values) {
    CDlgMode dialog(parent);
    // A main mode is refused, and the dialog opens on its first choice.
    dialog.SetMode(values.mode);
    dialog.SetHelpTopicId(values.help_topic);
    const int answer = static_cast<int>(dialog.DoModal());
    if (answer == IDOK)
        values.mode = dialog.GetMode();
    return answer;
}

int DialogSettingCalls::RunScannerInfo(platform::CWnd* parent, const ScannerInfoDialogValues& values) {
    CDlgInfo dialog(parent);
    dialog.SetManufacturer(values.texts[0]);
    dialog.SetModel(values.texts[1]);
    dialog.SetFirmware(values.texts[2]);
    dialog.SetDriver(values.texts[3]);
    dialog.SetSerialNumber(values.texts[4]);
    dialog.SetScanArea(values.texts[5]);
    dialog.SetMaxResolution(values.texts[6]);
    dialog.SetScanModes(values.texts[7]);
    return static_cast<int>(dialog.DoModal());
}

bool DialogSettingCalls::IsJobsResetMessageShown() { return CDlgMsg::IsShown(); }

int DialogSettingCalls::RunJobsResetMessage(platform::CWnd* parent) {
    CDlgMsg dialog(parent);
    return static_cast<int>(dialog.DoModal());
}

bool DialogSettingCalls::IsNoFrameWarningShown() { return CDlgNoFrm::IsShown(); }

int DialogSettingCalls::RunNoFrameWarning(platform::CWnd* parent, int holder_kind) {
    CDlgNoFrm dialog(parent);
    return static_cast<int>(dialog.SetDetectKind(holder_kind).DoModal());
}

SettingDialogCalls& DialogSettings() {
    static DialogSettingCalls dialogs;
    return dialogs;
}
