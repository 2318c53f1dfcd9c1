// The settings-file commands of the control window: a job-list file picked
// in the open-file dialog replaces the job list or is appended to it, the
// current job or every job saved into one picked in the save-file dialog,
// and the current job reloaded from the defaults file.
#include "source/control/ventora_control.h"

#include "platform/ui/file_dialog.h"
#include "platform/win/responder.h"
#include "source/jobs/job_persistence.h"
#include "source/twain/shell/message_boxes.h"
#include "source/twain/text/localizer.h"

namespace {

constexpr char kSettingsFilter[] = "TWAIN Setting (*.TWN)|*.twn||";
constexpr char kSettingsExtension[] = "TWN";
constexpr DWORD kSettingsDialogFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_NONETWORKBUTTON;
// The dialogs' choices, by their text ids.
constexpr int kChoiceOverwrite = 22320;
constexpr int kChoiceAppend = 22321;
constexpr int kChoiceCurrentJob = 22314;
constexpr int kChoiceAllJobs = 22315;

// The file a dialog picked; false when it was cancelled. The responder
// answers an open and a save dialog alike: the picked file comes back.
bool ask_settings_file(HWND owner, std::string* path) {
    return platform::ask_open_file_name(owner, kSettingsFilter, kSettingsExtension, kSettingsDialogFlags, path);
}

// The choice of the dialog's child template; the first when nobody answers.
int ask_choice(HWND owner, const std::string& path, int first, int second) {
    CLocalizer texts;
    platform::Request choice;
    choice.kind = platform::responder_kind::kFileDialogChoice;
    choice.text = texts.GetText(first) + "|" + texts.GetText(second);
    choice.owner = owner;
    choice.detail = path;
    choice.default_answer = first;
    return platform::responder_request(choice);
}

}  // namespace

BOOL QVgVentoraControl::LoadSettingsFile() {
    std::string path;
    if (!ask_settings_file(GetSafeHwnd(), &path))
        return 0;
    // A list loaded over the one on screen is what the dialog offers first.
    const BOOL replace = ask_choice(GetSafeHwnd(), path, kChoiceOverwrite, kChoiceAppend) != kChoiceAppend ? 1 : 0;
    LoadJobList(path, replace);
    if (m_child_windows.job_list != nullptr)
        m_child_windows.job_list->RebuildThumbnails();
    UpdateAll(TRUE);
    return 1;
}

void QVgVentoraControl::SaveSettingsFileAs() {
    if (m_job_list == nullptr || GetCurrentJob() == nullptr)
        return;
    std::string path;
    if (!ask_settings_file(GetSafeHwnd(), &path))
        return;
    const BOOL all = ask_choice(GetSafeHwnd(), path, kChoiceCurrentJob, kChoiceAllJobs) == kChoiceAllJobs ? 1 : 0;
    SaveJobListFile(path, *m_job_list, all);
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
