// The settings-file commands of the control window: a job-list file picked
// in the open-file dialog replaces the job list or is appended to it, the
// current job or every job saved into one picked in the save-file dialog,
// and the current job reloaded from the defaults file.
#include "source/control/ventora_control.h"

#include "platform/ui/file_dialog.h"
#include "platform/win/files.h"
#include "source/jobs/job_persistence.h"
#include "source/twain/shell/message_boxes.h"

namespace {

constexpr char kSettingsFilter[] = "TWAIN Setting (*.TWN)|*.twn||";
constexpr char kSettingsExtension[] = "TWN";
constexpr DWORD kSettingsDialogFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_NONETWORKBUTTON;

SettingsFileDialogValues settings_file_values() {
    SettingsFileDialogValues values;
    values.default_extension = kSettingsExtension;
    values.filter = kSettingsFilter;
    values.flags = kSettingsDialogFlags;
    return values;
}

}  // namespace

BOOL QVgVentoraControl::LoadSettingsFile() {
    SettingsFileDialogValues values = settings_file_values();
    if (m_setting_dialogs->RunLoadSettings(this, values) != IDOK)
        return 0;
    LoadJobList(values.path, values.append ? 0 : 1);
    if (m_child_windows.job_list != nullptr)
        m_child_windows.job_list->RebuildThumbnails();
    UpdateAll(TRUE);
    return 1;
}

void QVgVentoraControl::SaveSettingsFileAs() {
    if (m_job_list == nullptr || GetCurrentJob() == nullptr)
        return;
    SettingsFileDialogValues values = settings_file_values();
    if (m_setting_dialogs->RunSaveSettings(this, values) != IDOK)
        return;
    // The user chose to replace the file: sections of a longer list saved
    // there before would otherwise stay behind the new count.
    platform::DeleteFileA(values.path.c_str());
    SaveJobListFile(values.path, *m_job_list, values.all_jobs ? 1 : 0);
}

void QVgVentoraControl::LoadDefaultSettings() {
    CJob* job = GetCurrentJob();
    if (job == nullptr)
        return;
    const std::string file = GetIniPath(TRUE);
    if (CJob::IsSectionOutdated(file, JobSectionName()))
        PrepareCurrentJob();
    else if (const int warning = job->Load(file, JobSectionName(), FALSE, TRUE); warning != 0)
        ShowWarning(warning);
    FixScanMode(*job);
    job->BuildScanJob(0);
}
