// The commands of the data source's windows that change the current job,
// the preferences or the batch, without a dialog. Commands whose windows or
// dialogs do not exist yet are not handled (0), so their senders may treat
// them themselves.
#include "source/control/ventora_control.h"

#include "interfaces/image_library.h"
#include "source/control/control_window_calls.h"

namespace {

bool between(UINT id, UINT low, UINT high) { return id >= low && id <= high; }

constexpr UINT kCommandChooser = 401;
constexpr UINT kCommandHighDensity = 1042;
constexpr UINT kCommandPreview = 6930;
constexpr UINT kCommandScan = 6932;
constexpr UINT kCommandScanToFile = 7046;
constexpr UINT kCommandSettingLoad = 32771;
constexpr UINT kCommandSettingSave = 32772;
constexpr UINT kCommandSettingSaveAs = 32773;
constexpr UINT kCommandSettingDefault = 32774;
constexpr UINT kCommandSettingSaveDefault = 32775;
constexpr UINT kCommandSettingReset = 32776;
constexpr UINT kCommandPreferences = 32795;
constexpr UINT kCommandExit = 32799;
constexpr UINT kCommandFrameDelete = 32804;
constexpr UINT kResolutionCustomDialog = 6305;
constexpr UINT kDescreenCustomDialog = 32840;
constexpr UINT kFilterUnsharpDialog = 32849;
constexpr UINT kToolFirst = 6820;  // frame tool
constexpr UINT kToolLast = 6826;

}  // namespace

BOOL QVgVentoraControl::DispatchCommand(UINT id) {
    if (GetDisplayBuffer() != nullptr)
        m_preview_made = true;
    CJob* job = GetCurrentJob();
    if (id == kCommandExit) {
        OnExit();
        return 1;
    }
    if (id == kCommandPreferences)
        return OnPreferences();
    if (id == kCommandChooser) {
        RunChooserDialog();
        return 1;
    }
    if (id == kCommandSettingLoad) {
        if (LoadSettingsFile()) {
            RefreshJobListButtons();
            ReprocessPreview(FALSE);
        }
        return 1;
    }
    if (id == kCommandHighDensity) {
        ToggleHighDensity();
        return 1;
    }
    if (id == 6970 || id == 6971) {
        SetScanType(static_cast<int>(id));
        return 1;
    }
    if (between(id, 1031, 1036)) {
        // The rulers and the information window's frame lines show lengths
        // in the unit; left alone they would go on in the old one.
        SetViewUnit(static_cast<int>(id));
        RefreshViewUnit();
        if (m_child_windows.info != nullptr && GetCurrentJob() != nullptr)
            m_child_windows.info->ShowFrameInfo(*GetCurrentJob());
        return 1;
    }
    if (between(id, kToolFirst, kToolLast)) {
        // The preview's tools: the one in use is kept with the preferences
        // and its button pressed, whichever window chose it.
        SetToolMode(static_cast<int>(id));
        if (m_child_windows.preview_frame != nullptr)
            m_child_windows.preview_frame->SelectTool(static_cast<int>(id));
        return 1;
    }
    if (const int dialog = dispatch_dialog_command(id); dialog >= 0)
        return dialog;
    if (const int handled = DispatchWindowCommand(id); handled >= 0)
        return handled;
    if (job == nullptr)
        return 0;
    if (id == kCommandScan) {
        SaveSettings(*job);
        const int started = StartScan();
        if (GetCurrentJob() != nullptr && GetCurrentJob()->IsScanToFile())
            SaveSettings(*GetCurrentJob());
        return started != 0 ? 1 : 0;
    }
    if (id == kCommandPreview)
        return OnPreviewCommand();
    if (between(id, 32810, 32825))
        return OnOriginalCommand(static_cast<int>(id));
    if (between(id, 32826, 32834))
        return OnScanModeCommand(static_cast<int>(id));
    if (between(id, 6940, 6942))
        return OnOperatorModeCommand(static_cast<int>(id));
    if (between(id, kProfileCommandFirst, kProfileCommandLast))
        return OnProfileCommand(static_cast<int>(id));
    if (id == kCommandFrameDelete)
        return OnFrameDelete();
    if (id == kCommandSettingSaveAs) {
        SaveSettingsFileAs();
        return 1;
    }
    if (id == kCommandSettingDefault) {
        LoadDefaultSettings();
        m_engine.ProcessImage(QV_CMD_REFRESH_PREVIEW, job->GetScanJob());
        UpdateAll(TRUE);
        FollowPreviewSize();
        return 1;
    }
    if (id == kCommandScanToFile) {
        ToggleScanToFile();
        return 1;
    }
    if (id == kCommandSettingSave) {
        SaveSettings(*job);
        return 1;
    }
    if (id == kCommandSettingSaveDefault) {
        SaveDefaultSettings();
        return 1;
    }
    if (id == kCommandSettingReset) {
        PrepareCurrentJob();
        return 1;
    }
    if (between(id, 6290, 6346) && id != kResolutionCustomDialog) {
        job->SetResolutionId(static_cast<int>(id));
        job->BuildScanJob(0);
        return 1;
    }
    if ((between(id, 32836, 32839) || between(id, 32841, 32843)) && id != kDescreenCustomDialog) {
        job->SetDescreenId(static_cast<int>(id));
        job->BuildScanJob(0);
        return 1;
    }
    if (between(id, 32844, 32848) && id != kFilterUnsharpDialog) {
        job->SetFilterId(static_cast<int>(id));
        job->BuildScanJob(0);
        return 1;
    }
    return 0;
}
