// Starting a job-list batch through the commands of the source's control
// window. The source's windows live in this process's window layer, on this
// thread (the one that sends the source its events), so the commands are
// sent here and run before the call returns.
#include "tools/ventora-acquire/job_list_batch.h"

#include <cstdlib>
#include <string>

#include "platform/ui/file_dialog.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"
#include "platform/win/profile.h"
#include "platform/win/responder.h"

namespace acquire {
namespace {

// The control window's commands.
constexpr WPARAM kCommandLoadSettings = 32771;
constexpr WPARAM kCommandScanTypeMultiple = 6970;
constexpr WPARAM kCommandScanTypeBatch = 6971;
constexpr WPARAM kCommandScan = 6932;
// The job list's selection, with the job's index, and the scan-to-file
// switch of the current job.
constexpr WPARAM kCommandSelectJob = 20200;
constexpr WPARAM kCommandScanToFile = 7046;
// The Load Settings dialog's choice that loads the file in place of the list.
constexpr int kChoiceOverwrite = 22320;

// The source's control window: the top-level window titled with the
// source's product name, less a "/Network" the identity may add.
HWND find_control_window(const TW_IDENTITY& source) {
    const std::string product = source.ProductName;
    for (HWND window = platform::FindWindowA(nullptr, nullptr); window != nullptr;
         window = platform::GetWindow(window, GW_HWNDNEXT)) {
        char title[sizeof source.ProductName] = {};
        const int length = platform::GetWindowTextA(window, title, sizeof title);
        if (length <= 0)
            continue;
        if (product.compare(0, static_cast<size_t>(length), title) == 0 &&
            (product.size() == static_cast<size_t>(length) || product[static_cast<size_t>(length)] == '/'))
            return window;
    }
    return nullptr;
}

}  // namespace

StepResult start_job_list_batch(HostSession& session, const BatchOptions& batch) {
    // Refused here, where the user learns why, rather than as a batch of
    // the source's current job alone.
    // the source's current job alone: a job list counts its jobs.
    const int jobs =
        static_cast<int>(platform::GetPrivateProfileIntA("JobListInfo", "JobCount", 0, batch.job_list.c_str()));
    if (jobs <= 0)
        return {StepStatus::Failed, "the job list " + batch.job_list + " holds no job"};
    for (const int number : batch.to_file)
        if (number > jobs)
            return {StepStatus::Failed, "the job list " + batch.job_list + " holds no job " + std::to_string(number)};
    // Without a display the source's windows are made headless; one that
    // shows them on a display takes the same commands.
    ::setenv("VENTORA_HEADLESS_WINDOWS", "1", 0);
    StepResult step = session.enable(ShowUi::Yes);
    if (!step.ok())
        return step;
    const HWND control = find_control_window(session.source_identity());
    if (control == nullptr)
        return {StepStatus::Failed, "the data source showed no control window to load the job list in"};
    platform::file_dialog_script_path(batch.job_list);
    platform::responder_script(platform::responder_kind::kFileDialog, IDOK);
    platform::responder_script(platform::responder_kind::kFileDialogChoice, kChoiceOverwrite);
    if (platform::SendMessageA(control, WM_COMMAND, kCommandLoadSettings, 0) == 0)
        return {StepStatus::Failed, "the data source did not load the job list " + batch.job_list};
    // Picked in the job list, then switched to its file, as a user would.
    for (const int number : batch.to_file) {
        platform::SendMessageA(control, WM_COMMAND, kCommandSelectJob, number - 1);
        platform::SendMessageA(control, WM_COMMAND, kCommandScanToFile, 0);
    }
    if (batch.scan_type_given)
        platform::SendMessageA(control, WM_COMMAND,
                               batch.scan_type == ScanType::Batch ? kCommandScanTypeBatch : kCommandScanTypeMultiple,
                               0);
    if (platform::SendMessageA(control, WM_COMMAND, kCommandScan, 0) == 0)
        return {StepStatus::Failed, "the data source did not start the batch of " + batch.job_list};
    return {};
}

}  // namespace acquire
