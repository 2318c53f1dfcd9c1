// The control window's setting dialogs as the user sees them: each call of
// the table runs its dialog modally and hands the answer back. A dialog not
// built yet keeps the table's answer, IDCANCEL with nothing changed.
#pragma once

#include "source/control/setting_dialog_calls.h"

class DialogSettingCalls : public SettingDialogCalls {
public:
    int RunPreviewSize(platform::CWnd* parent, PreviewSizeDialogValues& values) override;

    // The output file and the job-list files.
    int RunOutputFile(platform::CWnd* parent, OutputFileDialogValues& values) override;
    int RunLoadSettings(platform::CWnd* parent, SettingsFileDialogValues& values) override;
    int RunSaveSettings(platform::CWnd* parent, SettingsFileDialogValues& values) override;

    int RunEnhancement(EnhancementDialogValues& values) override;
};

// The one table of the process, installed into the control window when the
// data source loads.
SettingDialogCalls& DialogSettings();
