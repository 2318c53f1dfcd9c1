#include "source/dialogs/dialog_setting_calls.h"

#include "source/dialogs/dlg_enhan.h"
#include "source/dialogs/dlg_prev.h"
#include "source/dialogs/file_open_dialog.h"
#include "source/dialogs/file_option_dialog.h"
#include "source/dialogs/file_save_dialog.h"

namespace {

int run_settings_file(platform::CFileDialog& dialog, SettingsFileDialogValues& values) {
    const int answer = static_cast<int>(dialog.DoModal());
    if (answer == IDOK)
        values.path = dialog.GetPathName();
    return answer;
}

}  // namespace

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

int DialogSettingCalls::RunOutputFile(platform::CWnd* parent, OutputFileDialogValues& values) {
    QFileOptionDialog dialog(values.default_extension.c_str(), values.file_name.c_str(), values.flags,
                             values.filter.c_str(), parent);
    dialog.SetJpegQuality(values.jpeg_quality);
    dialog.m_ofn.nFilterIndex = static_cast<DWORD>(values.filter_index);
    dialog.m_ofn.lpstrInitialDir = values.start_folder.c_str();
    const int answer = static_cast<int>(dialog.DoModal());
    if (answer == IDOK) {
        values.path = dialog.GetPathName();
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

int DialogSettingCalls::RunEnhancement(EnhancementDialogValues& values) {
    return RunEnhanceDialog(values.first_tab, values.apply_to_preview);
}

SettingDialogCalls& DialogSettings() {
    static DialogSettingCalls dialogs;
    return dialogs;
}
