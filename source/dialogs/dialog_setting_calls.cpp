/*
 * Runs the setting dialogs modally: values go in through setters before DoModal, and what the user
 * chose comes back into the same struct only when the answer is IDOK. Any other answer leaves the
 * struct of a dialog built here as it was, so callers need no copy for Cancel. The Run methods
 * return the answer itself, which tells the caller whether the values are new. Callers can reach
 * them through the SettingDialogCalls reference that DialogSettings gives out.
 */
#include "source/dialogs/dialog_setting_calls.h"

#include "source/dialogs/dlg_custom_values.h"
#include "source/dialogs/dlg_enhan.h"
#include "source/dialogs/dlg_flip.h"
#include "source/dialogs/dlg_info.h"
#include "source/dialogs/dlg_job.h"
#include "source/dialogs/dlg_mode.h"
#include "source/dialogs/dlg_num.h"
#include "source/dialogs/dlg_prev.h"
#include "source/dialogs/dlg_usm.h"
#include "source/dialogs/dlg_warnings.h"
#include "source/dialogs/file_open_dialog.h"
#include "source/dialogs/file_option_dialog.h"
#include "source/dialogs/file_save_dialog.h"

int DialogSettingCalls::RunPreviewSize(platform::CWnd* parent, PreviewSizeDialogValues& values) {
    CDlgPrev dialog(parent);
    dialog.SetUnit(values.unit, values.resolution);
    dialog.SetMaximumSize(values.largest.cx, values.largest.cy);
    dialog.SetMinimumSize(values.smallest.cx, values.smallest.cy);
    dialog.SetCurrentSize(values.current.cx, values.current.cy);
    dialog.SetAlignment(values.alignment);
    const int answer = static_cast<int>(dialog.DoModal());
    // The window is gone once DoModal returns, so the getters have to work from what the dialog
    // object has kept, not from its controls.
    if (answer == IDOK) {
        values.current = SIZE{dialog.GetWidth(), dialog.GetHeight()};
        values.alignment = dialog.GetAlignment();
    }
    return answer;
}

int DialogSettingCalls::RunNewFrame(platform::CWnd* parent, FrameDialogValues& values) {
    CDlgNum dialog(parent);
    dialog.SetFrameRect(values.frame);
    // The smallest frame travels as a rectangle at 0, 0, so its right and bottom are the width and
    // height: 100 by 50 becomes {0, 0, 100, 50}.
    dialog.SetBounds(RECT{0, 0, values.min_frame.cx, values.min_frame.cy}, values.area);
    dialog.SetAngle(values.angle);
    dialog.EnableAngle(values.angle_enabled ? 1 : 0);
    dialog.SetLocked(0);
    dialog.SetUnit(values.unit);
    dialog.set_resolution(values.resolution);
    const int answer = static_cast<int>(dialog.DoModal());
    if (answer == IDOK) {
        values.frame = dialog.GetFrameRect();
        values.angle = dialog.GetAngle();
    }
    return answer;
}

int DialogSettingCalls::RunEnhancement(EnhancementDialogValues& values) {
    // Takes no parent and copies nothing back here; both members go to RunEnhanceDialog and its
    // answer is passed on.
    return RunEnhanceDialog(values.first_tab, values.apply_to_preview);
}

// The unsharp mask, custom resolution and custom descreen dialogs.
int DialogSettingCalls::RunUnsharpMask(platform::CWnd* parent, UnsharpMaskDialogValues& values) {
    CDlgUSM dialog(parent);
    dialog.SetFilterId(values.filter_id);
    dialog.SetStrength(values.strength);
    dialog.SetHelpTopicId(static_cast<UINT>(values.help_topic));
    const int answer = static_cast<int>(dialog.DoModal());
    if (answer == IDOK) {
        values.filter_id = dialog.GetFilterId();
        values.strength = dialog.GetStrength();
    }
    return answer;
}

namespace {

// Both dialogs of the custom values: opened on the slot and values, and
// only an OK hands them back.
template <typename Dialog, typename Values>
int run_custom_values(Dialog& dialog, Values& values) {
    // Works for a dialog class with these setter and getter names. The limits differ between the
    // two dialogs, so the callers set them beforehand.
    dialog.SetSelectedSlot(values.selected_slot);
    dialog.SetValues(CCustomValues(values.values[0], values.values[1], values.values[2]));
    dialog.SetHelpTopicId(static_cast<UINT>(values.help_topic));
    const int answer = static_cast<int>(dialog.DoModal());
    if (answer != IDOK)
        return answer;
    values.selected_slot = dialog.GetSelectedSlot();
    const CCustomValues chosen = dialog.GetValues();
    // All three values are handed back, not just the selected one: with the middle value edited
    // from 600 to 800, {300, 600, 1200} returns as {300, 800, 1200}.
    for (int i = 0; i < 3; ++i)
        values.values[static_cast<size_t>(i)] = *chosen.At(i);
    return answer;
}

}  // namespace

int DialogSettingCalls::RunCustomResolution(platform::CWnd* parent, ResolutionDialogValues& values) {
    CDlgDpi dialog(parent);
    dialog.SetMaxResolution(values.max_resolution);
    return run_custom_values(dialog, values);
}

int DialogSettingCalls::RunCustomDescreen(platform::CWnd* parent, DescreenDialogValues& values) {
    CDlgDscn dialog(parent);
    dialog.SetMaxLpi(values.max_lpi);
    dialog.SetMinLpi(values.min_lpi);
    return run_custom_values(dialog, values);
}

// The rotation and flip dialog, over the control window's current job.
int DialogSettingCalls::RunRotateFlip(platform::CWnd* parent, RotateFlipDialogValues& values) {
    // orientation_id is only an output: it is not given to the dialog, and it keeps the caller's
    // value unless the answer is IDOK.
    CDlgFlip dialog(parent);
    dialog.SetHelpTopicId(static_cast<UINT>(values.help_topic));
    const int answer = static_cast<int>(dialog.DoModal());
    if (answer == IDOK)
        values.orientation_id = dialog.GetOrientationId();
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
    // The texts are matched by position alone, so the code that fills the array has to keep this
    // order: index 0 is the manufacturer, 4 the serial number, 7 the scan modes.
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

// RunJobsResetMessage opens its dialog without asking this, so a caller that wants to respect the
// answer has to ask first. The no-frame pair works the same way.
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

// The output file and the job-list files.
namespace {

// Handles only what loading and saving share. The append and all_jobs choices come from the
// derived dialogs, so the callers read those themselves.
int run_settings_file(platform::CFileDialog& dialog, SettingsFileDialogValues& values) {
    const int answer = static_cast<int>(dialog.DoModal());
    if (answer == IDOK)
        values.path = dialog.GetPathName();
    return answer;
}

}  // namespace

int DialogSettingCalls::RunOutputFile(platform::CWnd* parent, OutputFileDialogValues& values) {
    QFileOptionDialog dialog(values.default_extension.c_str(), values.file_name.c_str(), values.flags,
                             values.filter.c_str(), parent);
    dialog.SetJpegQuality(values.jpeg_quality);
    dialog.m_ofn.nFilterIndex = static_cast<DWORD>(values.filter_index);
    // Only the pointer is stored, so values.start_folder must stay unchanged until DoModal has
    // returned.
    dialog.m_ofn.lpstrInitialDir = values.start_folder.c_str();
    const int answer = static_cast<int>(dialog.DoModal());
    if (answer == IDOK) {
        values.path = dialog.GetPathName();
        // nFilterIndex counts from 1, and after OK it names the file type the user picked.
        values.filter_index = static_cast<int>(dialog.m_ofn.nFilterIndex);
        values.jpeg_quality = dialog.GetJpegQuality();
    }
    return answer;
}

int DialogSettingCalls::RunLoadSettings(platform::CWnd* parent, SettingsFileDialogValues& values) {
    QFileOpenDialog dialog(values.default_extension.c_str(), nullptr, values.flags, values.filter.c_str(), parent);
    const int answer = run_settings_file(dialog, values);
    if (answer == IDOK)
        values.append = dialog.GetAppend() != FALSE;
    return answer;
}

int DialogSettingCalls::RunSaveSettings(platform::CWnd* parent, SettingsFileDialogValues& values) {
    QFileSaveDialog dialog(values.default_extension.c_str(), nullptr, values.flags, values.filter.c_str(), parent);
    const int answer = run_settings_file(dialog, values);
    if (answer == IDOK)
        values.all_jobs = dialog.GetAllJobs() != FALSE;
    return answer;
}

SettingDialogCalls& DialogSettings() {
    // Built at the first call and kept until the program ends, so the reference can be held and
    // every caller shares one object.
    static DialogSettingCalls dialogs;
    return dialogs;
}
