// The control window's setting dialogs as the user sees them: each call of
// the table runs its dialog modally and hands the answer back. A dialog not
// built yet keeps the table's answer, IDCANCEL with nothing changed.
#pragma once

#include "source/control/setting_dialog_calls.h"

class DialogSettingCalls : public SettingDialogCalls {
public:
    int RunPreviewSize(platform::CWnd* parent, PreviewSizeDialogValues& values) override;

    // The numeric frame dialog for a new frame: the lock starts off.
    int RunNewFrame(platform::CWnd* parent, FrameDialogValues& values) override;
    // The output file and the job-list files.
    int RunOutputFile(platform::CWnd* parent, OutputFileDialogValues& values) override;
    int RunLoadSettings(platform::CWnd* parent, SettingsFileDialogValues& values) override;
    int RunSaveSettings(platform::CWnd* parent, SettingsFileDialogValues& values) override;

    int RunEnhancement(EnhancementDialogValues& values) override;
    // The unsharp mask, custom resolution and custom descreen dialogs.
    int RunUnsharpMask(platform::CWnd* parent, UnsharpMaskDialogValues& values) override;
    int RunCustomResolution(platform::CWnd* parent, ResolutionDialogValues& values) override;
    int RunCustomDescreen(platform::CWnd* parent, DescreenDialogValues& values) override;

    // The rotation and flip dialog, over the control window's current job.
    int RunRotateFlip(platform::CWnd* parent, RotateFlipDialogValues& values) override;
    // Job information, special scan mode, scanner information and the two
    // warnings with their show switches.
    int RunJobInfo(platform::CWnd* parent, const CJob& job) override;
    int RunScanMode(platform::CWnd* parent, ScanModeDialogValues& values) override;
    int RunScannerInfo(platform::CWnd* parent, const ScannerInfoDialogValues& values) override;
    bool IsJobsResetMessageShown() override;
    int RunJobsResetMessage(platform::CWnd* parent) override;
    bool IsNoFrameWarningShown() override;
    int RunNoFrameWarning(platform::CWnd* parent, int holder_kind) override;
};

// The one table of the process, installed into the control window when the
// data source loads.
SettingDialogCalls& DialogSettings();
